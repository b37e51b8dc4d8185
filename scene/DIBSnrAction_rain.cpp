// The Rain kind: particles of a second picture falling past the layer's
// picture, some behind it and some in front, sorted by depth each frame.

#include <cmath>
#include <numbers>

#include "base/MainWindow.h"
#include "base/Random.h"
#include "base/Trace.h"
#include "graphics/image/DIBImage.h"
#include "graphics/scene/Truncate.h"
#include "graphics/sprite/DIBSprite.h"
#include "graphics/sprite/SpriteCache.h"
#include "scene/DIBSnrAction.h"
#include "scene/DIBSnrLayer.h"

namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;

// A draw of the engine generator reduced to 0 … m − 1.
int32_t RandomBelow(int32_t m) { return EngineRandom() % m; }

}  // namespace

// Loads the drop picture only when none is held, and sizes the five per-particle arrays to the
// count, so that drawing and sorting later allocate nothing; a count of 0 or less leaves them
// empty.
bool CDIBSnrAction::SetupRain() {
    PK_TRACE();
    mRainReserved = 0;
    if (!mpRainPicture && !ReadRainPicture()) return false;
    const int32_t count = mParam.Int(SnrActionParam::kRainCount);
    const size_t n = static_cast<size_t>(count > 0 ? count : 0);
    mRain.assign(n, RainParticle{});
    mRainRecords.assign(n, SceneVertex{});
    mRainDrawn.assign(n, 0);
    mRainOrder.assign(n, 0);
    mRainSortTmp.assign(n, 0);
    // The first seeding spreads start delays over a whole fall time, so the drops do not all enter
    // together.
    for (int32_t i = 0; i < count; ++i) SeedRain(i, true);
    return true;
}

void CDIBSnrAction::ReleaseRain() {
    if (mpRainPicture) {
        // The picture goes back to the sprite cache when one exists; the pointer is cleared in
        // either case.
        if (CSpriteCache* cache = gpMainWindow->GetSpriteCache()) cache->Free(mpRainPicture);
        mpRainPicture = nullptr;
    }
    mRain = {};
    mRainRecords = {};
    mRainDrawn = {};
    mRainOrder = {};
    mRainSortTmp = {};
}

const CDIBSnrAction::RainParticle* CDIBSnrAction::GetRainParticle(int32_t i) const {
    return i >= 0 && i < GetRainCount() ? &mRain[static_cast<size_t>(i)] : nullptr;
}

const SceneVertex* CDIBSnrAction::GetRainRecord(int32_t i) const {
    return i >= 0 && i < GetRainCount() ? &mRainRecords[static_cast<size_t>(i)] : nullptr;
}

void CDIBSnrAction::SeedRain(int32_t i, bool first) {
    RainParticle& p = mRain[static_cast<size_t>(i)];
    const int32_t fall = mParam.Int(SnrActionParam::kRainFall);
    // Start place: x from −100 to 899, y 1000 above the top, z from −99 to 100.
    p.x = RandomBelow(1000) - 100;
    p.y = -1000;
    p.z = 100 - RandomBelow(200);
    // A negative time is a delay: DrawRain skips the particle until its time reaches 0.
    // RandomBelow takes a modulo, so fall must be positive here.
    p.time = first ? -RandomBelow(fall) : -RandomBelow(500);
    p.angle = static_cast<float>(RandomBelow(1000) * 0.001 * kTwoPi);
    // Scale runs from 0.1 to about 1.0.
    p.scale = static_cast<float>(RandomBelow(1000) * 0.0009 + 0.1);
    // The wind blows the particles in from the side it comes from.
    const int32_t wind = mParam.Int(SnrActionParam::kRainWind);
    if (wind > 0) p.x -= 400;
    if (wind < 0) p.x += 400;
}

void CDIBSnrAction::MoveRain(int32_t step) {
    PK_TRACE();
    MovePrologue();
    const int32_t fall = mParam.Int(SnrActionParam::kRainFall);
    for (int32_t i = 0; i < GetRainCount(); ++i) {
        RainParticle& p = mRain[static_cast<size_t>(i)];
        p.time = SaturateToInt(int64_t{p.time} + step);
        const double c = static_cast<double>(p.time) / fall;
        // Below the screen: it starts again from the top.
        if (int64_t{p.y} - TruncateToInt(c * -3000.0) >= 601) SeedRain(i, false);
    }
    mChanged = 1;
}

void CDIBSnrAction::SortRain(int32_t n) {
    // A bottom-up merge sort on the arrays of the setup: stable, so that
    // particles of equal depth keep their index order, and allocation-free.
    int32_t* a = mRainOrder.data();
    int32_t* b = mRainSortTmp.data();
    // Depth is the z of corner 0 after any camera transform.
    const auto depth = [this](int32_t i) { return mRainRecords[static_cast<size_t>(i)].dst[0].z; };
    // Each pass merges neighbouring runs of length width from a into b and then swaps the two;
    // taking the right item only when its depth is strictly lower keeps equal depths in index
    // order.
    for (int32_t width = 1; width < n; width *= 2) {
        for (int32_t lo = 0; lo < n; lo += 2 * width) {
            const int32_t mid = std::min(lo + width, n), hi = std::min(lo + 2 * width, n);
            int32_t l = lo, r = mid, o = lo;
            while (l < mid && r < hi) b[o++] = depth(a[r]) < depth(a[l]) ? a[r++] : a[l++];
            while (l < mid) b[o++] = a[l++];
            while (r < hi) b[o++] = a[r++];
        }
        std::swap(a, b);
    }
    // After an odd number of passes the result sits in the scratch array: n = 5 takes passes of
    // width 1, 2 and 4, so it is copied back.
    if (a != mRainOrder.data()) std::copy(a, a + n, mRainOrder.data());
}

void CDIBSnrAction::DrawRain(const SnrActionDrawRequest& request) {
    PK_TRACE();
    using P = SnrActionParam;
    SceneVertex picture =
        CDIBSnrLayer::MakeRecord(request.x, request.y, request.z, request.width, request.height, request.picture,
                                 request.color);
    const bool pictureShown = !request.camera || request.camera->Transform(&picture, 1);
    const bool blend = request.blend != 0, anti = request.anti != 0;
    const auto drawPicture = [&] {
        if (pictureShown) CDIBSnrLayer::DrawRecord(request.picture, request.dst, picture, blend, anti);
    };
    // When not playing, or with no drop picture, only the layer's own picture is drawn.
    if (!mPlaying || !mpRainPicture) {
        drawPicture();
        return;
    }

    const int32_t fall = mParam.Int(P::kRainFall);
    const int32_t sway = mParam.Int(P::kRainSway);
    const int32_t wind = mParam.Int(P::kRainWind);
    const bool billboard = request.camera && request.camera->IsBillboard();
    const int32_t count = GetRainCount();
    const int32_t pw = mpRainPicture->GetWidth(), ph = mpRainPicture->GetHeight();
    int32_t shown = 0;
    for (int32_t i = 0; i < count; ++i) {
        const RainParticle& p = mRain[static_cast<size_t>(i)];
        SceneVertex& rec = mRainRecords[static_cast<size_t>(i)];
        mRainDrawn[static_cast<size_t>(i)] = 0;
        if (p.time < 0) continue;
        const double c = static_cast<double>(p.time) / fall;
        // The wind gives a sideways drift of 3000 per fall time in its direction. The slant shifts
        // the bottom edge by the drop height times wind/100, unless the camera billboards.
        int64_t drift = wind == 0 ? 0 : TruncateToInt(c * 3000.0);
        if (wind < 0) drift = -drift;
        const int64_t slant =
            wind == 0 || billboard ? 0 : int64_t{TruncateToInt(static_cast<double>(ph) * p.scale)} * wind / 100;
        // Sway makes two cycles per fall time, split between x and z by the particle's angle.
        const double s = std::sin(2.0 * kTwoPi * c);
        const int64_t x = int64_t{TruncateToInt(s * sway * std::sin(p.angle))} +
                          TruncateToInt(c * static_cast<double>(drift)) + p.x;
        // The first half of the particles fall at 3000 per fall time, the rest at 5000.
        const int64_t y = int64_t{p.y} + TruncateToInt(c * (i < count / 2 ? 3000.0 : 5000.0));
        const int32_t z = SaturateToInt(int64_t{p.z} + TruncateToInt(s * sway * std::cos(p.angle)));
        const int64_t w = TruncateToInt(static_cast<double>(pw) * p.scale);
        const int64_t h = TruncateToInt(static_cast<double>(ph) * p.scale);
        rec.dst[0] = {SaturateToInt(x), SaturateToInt(y), z};
        rec.dst[1] = {SaturateToInt(x + w - 1), SaturateToInt(y), z};
        rec.dst[2] = {SaturateToInt(x + w - 1 + slant), SaturateToInt(y + h - 1), z};
        rec.dst[3] = {SaturateToInt(x + slant), SaturateToInt(y + h - 1), z};
        rec.src[0] = {0, 0};
        rec.src[1] = {pw - 1, 0};
        rec.src[2] = {pw - 1, ph - 1};
        rec.src[3] = {0, ph - 1};
        const double fade = std::min(10.0 * c, 1.0);
        // Alpha rises over the first tenth of the fall and grows with depth: z = 100 at full fade
        // gives 200 · 0.005 · 128 = 128, while z = −99 gives about 0.
        const uint32_t alpha = static_cast<uint32_t>(TruncateToInt(fade * (p.z + 100) * 0.005 * 128.0)) & 0xFFu;
        rec.color = (request.color & 0x00FFFFFFu) | alpha << 24;
        mRainDrawn[static_cast<size_t>(i)] = 1;
    }
    // Only marked particles that the camera still draws are listed for sorting.
    for (int32_t i = 0; i < count; ++i) {
        if (!mRainDrawn[static_cast<size_t>(i)]) continue;
        if (request.camera) {
            uint8_t drawn = 0;
            request.camera->Transform(&mRainRecords[static_cast<size_t>(i)], 1, &drawn);
            if (!drawn) continue;
        }
        mRainOrder[static_cast<size_t>(shown++)] = i;
    }
    SortRain(shown);

    CDIBImage* drop = mpRainPicture;
    const auto drawDrops = [&](int32_t from, int32_t to) {
        for (int32_t k = from; k < to; ++k)
            CDIBSnrLayer::DrawRecord(drop, request.dst, mRainRecords[static_cast<size_t>(mRainOrder[static_cast<size_t>(k)])],
                                     true, anti);
    };
    // Drops are always drawn blended. With blend, the lower-z half of the sorted drops goes behind
    // the picture and the rest in front; without it, all drops come after the picture.
    if (!blend) {
        drawPicture();
        drawDrops(0, shown);
    } else {
        drawDrops(0, shown / 2);
        drawPicture();
        drawDrops(shown / 2, shown);
    }
}
