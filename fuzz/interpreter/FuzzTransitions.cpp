/*
 * Builds the transition pictures for the interpreter fuzz game: an opaque 800×600 grey ramp under
 * three mask names, a white disc on black under two shape names, and a 2×2 "TINY". Every picture
 * is attempted; the result is false if any failed.
 */
#include "fuzz/interpreter/FuzzTransitions.h"

#include <cstdint>
#include <vector>

#include "harness/GameHarness.h"

bool AddTransitionPictures(CGameHarness& game) {
    constexpr int32_t kW = 800, kH = 600;
    std::vector<uint32_t> ramp(kW * kH), disc(kW * kH);
    for (int32_t y = 0; y < kH; ++y) {
        for (int32_t x = 0; x < kW; ++x) {
            // Grey rises with x: x = 0 gives 0xFF000000, x = 400 gives 0xFF7F7F7F, x = 799 gives
            // 0xFFFFFFFF.
            ramp[y * kW + x] = 0xFF000000u | static_cast<uint32_t>(x * 255 / (kW - 1)) * 0x010101u;
            const int32_t dx = x - kW / 2, dy = y - kH / 2;
            disc[y * kW + x] = dx * dx + dy * dy < 200 * 200 ? 0xFFFFFFFFu : 0xFF000000u;
        }
    }
    bool ok = true;
    // The call comes before `&& ok`, so a failed picture does not skip the rest.
    for (const char* name : {"MASK_LR", "MASK_RADIAL", "MASK_CLOUD"}) ok = game.AddPicture(name, kW, kH, ramp) && ok;
    for (const char* name : {"SHAPE_CIRCLE", "SHAPE_STAR"}) ok = game.AddPicture(name, kW, kH, disc) && ok;
    return game.AddPicture("TINY", 2, 2, {0xFFFFFFFFu, 0, 0, 0xFF808080u}) && ok;
}
