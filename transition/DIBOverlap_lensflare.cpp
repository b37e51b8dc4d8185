// LensFlare: a chain of flare discs sweeps from a top corner across the
// screen during a window of the transition, with a flash of the glow in its
// middle part, over an exact cross-fade.

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

#include "graphics/image/DIBImage.h"
#include "graphics/scene/Truncate.h"
#include "graphics/sprite/DIBSprite.h"
#include "transition/DIBOverlap.h"

namespace {

// Record layout after the kind: duration, file, window start, window end, side.
constexpr int32_t kFlareFileOffset = 4;
constexpr int32_t kWindowOffset = kFlareFileOffset + EffectParam::kNameSize;
constexpr int32_t kDiscs = 11;
constexpr float kDiscDistance[kDiscs] = {0, 14, 25, 77, 125, 196, 231, 240, 246, 291, 297};

// A cell of the picture cut to the picture; false when nothing of it is left.
bool CellRect(const CDIBSprite& picture, int32_t cell, int32_t& x, int32_t& y, int32_t& w, int32_t& h) {
    const int16_t* c = picture.GetCell(cell);
    if (!c) return false;
    const int32_t x0 = std::clamp<int32_t>(c[0], 0, picture.GetWidth());
    const int32_t y0 = std::clamp<int32_t>(c[1], 0, picture.GetHeight());
    const int32_t x1 = std::clamp<int32_t>(c[0] + c[2], 0, picture.GetWidth());
    const int32_t y1 = std::clamp<int32_t>(c[1] + c[3], 0, picture.GetHeight());
    x = x0;
    y = y0;
    w = x1 - x0;
    h = y1 - y0;
    return w > 0 && h > 0;
}

// The blue, green and red bytes of a pixel spread into 16-bit lanes.
inline uint64_t Spread(uint32_t p) {
    return (p & 0xFFu) | (uint64_t{p} & 0xFF00u) << 8 | (uint64_t{p} & 0xFF0000u) << 16;
}

// The exact cross-fade (old × (255 − f) + new × f) / 255 per channel, alpha
// 255. floor(x / 255) is (x + 1 + (x >> 8)) >> 8 for every x up to 255 × 255,
// which lets 16-bit lanes do the division: eight pixels at a time, then the
// rest with the three channels of a pixel in one 64-bit word. The function
// is built for AVX2 as well, chosen when the processor has it.
__attribute__((target_clones("avx2", "default"))) void CrossFadeRow(uint32_t* dst, const uint32_t* from,
                                                                      const uint32_t* to, int32_t n, uint32_t f) {
    using Bytes = uint8_t __attribute__((vector_size(32)));
    using Words = uint16_t __attribute__((vector_size(64)));
    const Words keep = Words{} + static_cast<uint16_t>(255 - f), take = Words{} + static_cast<uint16_t>(f);
    Bytes opaque = {};
    for (int k = 3; k < 32; k += 4) opaque[k] = 255;
    int32_t i = 0;
    for (; i + 8 <= n; i += 8) {
        Bytes a, b;
        std::memcpy(&a, from + i, sizeof a);
        std::memcpy(&b, to + i, sizeof b);
        const Words x = __builtin_convertvector(a, Words) * keep + __builtin_convertvector(b, Words) * take;
        const Bytes q = __builtin_convertvector((x + 1 + (x >> 8)) >> 8, Bytes) | opaque;
        std::memcpy(dst + i, &q, sizeof q);
    }
    constexpr uint64_t kLanes = 0x00FF00FF00FFull, kOnes = 0x000100010001ull;
    for (; i < n; ++i) {
        const uint64_t x = Spread(from[i]) * (255 - f) + Spread(to[i]) * f;
        const uint64_t q = ((x + kOnes + ((x >> 8) & kLanes)) >> 8) & kLanes;
        dst[i] = 0xFF000000u | static_cast<uint32_t>(q & 0xFF) | static_cast<uint32_t>(q >> 8 & 0xFF00) |
                 static_cast<uint32_t>(q >> 16 & 0xFF0000);
    }
}

// The pixel mixed ÷ 255 with the glow colour at weight t, alpha 255.
inline uint32_t Flash(uint32_t p, uint32_t glow, uint32_t t) {
    uint32_t out = 0xFF000000u;
    for (int s = 0; s < 24; s += 8) out |= ((p >> s & 0xFF) * (255 - t) + (glow >> s & 0xFF) * t) / 255 << s;
    return out;
}

}  // namespace

bool CDIBOverlap::InitLensFlare(const EffectParam& param) {
    if (!IsScreenSized()) return false;
    mParams[0] = param.IntAt(kWindowOffset);
    mParams[1] = param.IntAt(kWindowOffset + 4);
    mParams[2] = param.IntAt(kWindowOffset + 8) == 1 ? 1 : 0;
    // Without its picture the transition is a plain cross-fade.
    mpFlare = LoadPicture(param, kFlareFileOffset);
    return true;
}

void CDIBOverlap::DrawLensFlare(CDIBImage* target) {
    CDIBImage* dst = BeginTarget(target);
    if (!dst) return;
    // The window phase; a window of no length has none.
    const int64_t start = mParams[0], end = mParams[1];
    float c = 0.0f;
    if (end > start && mElapsed >= start && mElapsed <= end) {
        c = static_cast<float>(static_cast<double>(mElapsed - start) / static_cast<double>(end - start));
    }
    const uint32_t f = static_cast<uint32_t>(std::min<int64_t>(Progress(255), 255));
    int32_t gx = 0, gy = 0, gw = 0, gh = 0;
    uint32_t k = 0;
    const bool flash = mpFlare && c > 0.3f && c < 0.6f && CellRect(*mpFlare, 0, gx, gy, gw, gh);
    if (flash) {
        const float b = (c - 0.3f) * 3.3333333f;
        const float bright = b < 0.5f ? b * 510.0f : 255.0f - (b - 0.5f) * 510.0f;
        k = static_cast<uint32_t>(std::clamp(TruncateToInt(bright), 0, 255));
    }
    for (int32_t y = 0; y < kScreenHeight; ++y) {
        uint32_t* row = &dst->At(0, y);
        CrossFadeRow(row, &mpFrom->At(0, y), &mpTo->At(0, y), kScreenWidth, f);
        if (!flash || y >= gh) continue;
        // Only the pixels the glow cell covers flash.
        const uint32_t* glow = &mpFlare->At(gx, gy + y);
        for (int32_t x = 0; x < std::min(gw, kScreenWidth); ++x) {
            const uint32_t t = ((glow[x] >> 24) + k) >> 1;
            row[x] = Flash(row[x], glow[x], t);
        }
    }
    if (mpFlare && c > 0.0f) {
        const float base = c * 0.7853982f + 0.03141593f;
        const float angle = mParams[2] == 1 ? base + std::numbers::pi_v<float> : 2.0f * std::numbers::pi_v<float> - base;
        const float vx = std::cos(angle), vy = -std::sin(angle);
        uint32_t color = 0xFFFFFFFFu;
        if (c > 0.8f) {
            const int32_t alpha = std::clamp(TruncateToInt((1.0f - (c - 0.8f) * 5.0f) * 255.0f), 0, 255);
            color = static_cast<uint32_t>(alpha) << 24 | 0x00FFFFFFu;
        }
        for (int32_t i = 0; i < kDiscs; ++i) {
            int32_t sx = 0, sy = 0, w = 0, h = 0;
            if (!CellRect(*mpFlare, i + 1, sx, sy, w, h)) continue;
            const float dist = kDiscDistance[i] * ((static_cast<float>(i) * 0.01f + 1.5f) * c + 0.5f) + 200.0f;
            const float cx = vx * dist + (mParams[2] == 1 ? static_cast<float>(kScreenWidth) : 0.0f), cy = vy * dist;
            const float scale = (static_cast<float>(i) * 0.03f + 0.5f) * c + 1.0f;
            const int32_t dw = TruncateToInt(scale * static_cast<float>(w)), dh = TruncateToInt(scale * static_cast<float>(h));
            if (dw <= 0 || dh <= 0) continue;
            const int32_t left = TruncateToInt(cx - scale * static_cast<float>(w) / 2.0f);
            const int32_t top = TruncateToInt(cy - scale * static_cast<float>(h) / 2.0f);
            DIBVERTEX record;
            if (overlap::Narrow(overlap::RectVertex(left, top, dw, dh, sx, sy, w, h, color), record)) {
                mpFlare->StretchBltAddBlend(dst, record);
            }
        }
    }
    FinishTarget(target, dst);
}

void CDIBOverlap::ReleaseLensFlare() { ReleaseGeometric(); }
