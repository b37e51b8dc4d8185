// The transition engine fed arbitrary records of the geometric kinds (5–15):
// InitEffect on two 800 × 600 pictures, then a few frames of Move and Draw
// with the steps, finish-now and FrameSpeed ≥ 3 the input chooses.
//
// Input: byte 0 picks the kind (5 + byte mod 11); byte 1 is the number of
// frames F (at most 16); the next F bytes are the frames (255: finish now,
// 254: the step of FrameSpeed 3, otherwise a step of 4 × byte ms); the rest
// is the record after the kind. The sprite cache holds "FLARE" (twelve
// cells), "FLARE3" (three) and "ODDCELLS" (cells reaching outside it);
// other names are missing.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "base/FrameRecord.h"
#include "graphics/image/DIBImage.h"
#include "graphics/sprite/DIBSprite.h"
#include "graphics/sprite/SpriteCache.h"
#include "platform/headless/HeadlessSystem.h"
#include "tests/support/FakeMainWindow.h"
#include "transition/DIBOverlap.h"

namespace {

constexpr int32_t kW = 800, kH = 600;

struct World {
    platform::HeadlessSystem sys{platform::HeadlessOptions{}};
    pktest::FakeMainWindow window;
    CSpriteCache cache;
    CDIBImage from, to, target;

    World() {
        platform::SetSystem(&sys);
        cache.Initialize(nullptr);
        window.SetSpriteCache(&cache);
        from.Create(kW, kH);
        to.Create(kW, kH);
        target.Create(kW, kH);
        for (int32_t y = 0; y < kH; ++y) {
            for (int32_t x = 0; x < kW; ++x) {
                from.At(x, y) = 0xFF000000u | uint32_t(x & 0xFF) << 8 | uint32_t(y & 0xFF);
                to.At(x, y) = 0x80000000u | uint32_t((x ^ y) & 0xFF) << 16;
            }
        }
        AddFlare("FLARE", 12, 32);
        AddFlare("FLARE3", 3, 32);
        CDIBSprite* odd = AddFlare("ODDCELLS", 12, 8);
        const int16_t cells[][4] = {{-50, -50, 200, 200}, {90, 0, 30, 8}, {3, 3, -5, 9}, {0, 0, 0, 0}};
        for (int32_t c = 0; c < 4; ++c) std::memcpy(odd->GetCell(c), cells[c], sizeof cells[c]);
    }
    CDIBSprite* AddFlare(const char* name, int32_t cells, int32_t size) {
        auto* s = new CDIBSprite;
        s->Create(cells * size, size);
        s->SetName(name);
        s->InitSprtInfo(cells, 4);
        for (int32_t c = 0; c < cells; ++c) {
            const int16_t cell[4] = {static_cast<int16_t>(c * size), 0, static_cast<int16_t>(size),
                                     static_cast<int16_t>(size)};
            std::memcpy(s->GetCell(c), cell, sizeof cell);
        }
        for (int32_t y = 0; y < size; ++y) {
            for (int32_t x = 0; x < cells * size; ++x) s->At(x, y) = 0xC0FFE0C0u;
        }
        cache.Add(s);
        return s;
    }
};

World& TheWorld() {
    static World* world = new World;
    return *world;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    World& w = TheWorld();
    EffectParam param;
    param.type = kEffectRotate + data[0] % 11;
    const size_t frames = std::min<size_t>(data[1], 16);
    if (size < 2 + frames) return 0;
    const uint8_t* script = data + 2;
    const size_t rest = size - 2 - frames;
    std::memcpy(param.data, script + frames, std::min<size_t>(rest, EffectParam::kDataSize));
    CDIBOverlap overlap;
    overlap.InitEffect(&w.from, &w.to, param);
    overlap.Draw(&w.target);
    for (size_t i = 0; i < frames && overlap.IsActive(); ++i) {
        int32_t step = script[i] * 4;
        if (script[i] == 255) overlap.SetFinishNow();
        if (script[i] == 254) step = FrameRecord::EffectStep(30, 3);
        overlap.Move(step);
        overlap.Draw(&w.target);
    }
    return 0;
}
