// The 2DRot and Scroll kinds: a picture turned about its centre, and a
// picture moved along a straight or smooth path.

#include <cmath>
#include <numbers>

#include "base/Trace.h"
#include "graphics/image/DIBImage.h"
#include "graphics/scene/Spline.h"
#include "graphics/scene/Truncate.h"
#include "scene/DIBSnrAction.h"
#include "scene/DIBSnrLayer.h"

namespace {

constexpr float kTwoPi = 2.0f * std::numbers::pi_v<float>;

// Sums in 64 bits, so the addition itself cannot overflow int32, and hands the wide result to
// SaturateToInt.
int32_t Add(int32_t a, int64_t b) { return SaturateToInt(int64_t{a} + b); }

}  // namespace

bool CDIBSnrAction::Setup2DRot() {
    PK_TRACE();
    mRotTime = mRotTurns = 0;
    return true;
}

void CDIBSnrAction::Release2DRot() { mRotTime = mRotTurns = 0; }

void CDIBSnrAction::Move2DRot(int32_t step) {
    PK_TRACE();
    MovePrologue();
    const int32_t period = mParam.Int(SnrActionParam::kRotPeriod);
    const int32_t turns = mParam.Int(SnrActionParam::kRotTurns);
    // A finished count rests: changed stays 0 and the picture unrotated.
    if (turns > 0 && mRotTurns >= turns) return;
    mRotTime = Add(mRotTime, step);
    // A single step may pass the period, but only one period is taken off: with period 1000, time
    // 900 and step 300, the turn count goes up by one and the time becomes 200.
    if (mRotTime >= period) {
        mRotTurns = Add(mRotTurns, 1);
        mRotTime -= period;
        // At the last turn the time goes back to 0, so the resting pose is the start angle rather
        // than the leftover.
        if (turns > 0 && mRotTurns >= turns) mRotTime = 0;
    }
    mChanged = 1;
}

void CDIBSnrAction::Draw2DRot(const SnrActionDrawRequest& request) {
    PK_TRACE();
    const int32_t period = mParam.Int(SnrActionParam::kRotPeriod);
    // Elapsed part of the current turn; a period of 0 or less gives 0.
    const float fraction = period > 0 ? static_cast<float>(static_cast<double>(mRotTime) / period) : 0.0f;
    // Any direction but 1 turns as 0 does.
    const float a = mParam.Int(SnrActionParam::kRotDirection) == 1 ? (1.0f - fraction) * kTwoPi : fraction * kTwoPi;
    // Only an exact angle of 0 skips the corner math and draws the record unturned; direction 1 at
    // time 0 gives a full turn and goes through the loop.
    if (a == 0.0f) {
        DrawPlain(request, request.x, request.y, request.z);
        return;
    }
    const float w = static_cast<float>(request.width), h = static_cast<float>(request.height);
    const float hw = w / 2.0f, hh = h / 2.0f;
    const float cornerX[4] = {0.0f, w, w, 0.0f};
    const float cornerY[4] = {0.0f, 0.0f, h, h};
    SceneVertex record =
        CDIBSnrLayer::MakeRecord(request.x, request.y, request.z, request.width, request.height, request.picture,
                                 request.color);
    // Each corner is turned about the picture centre in polar form. Screen y grows downwards, so
    // dy is negated for the angle and sin is subtracted going back. Check with a = 0, w = 100, h =
    // 50: corner 0 has dx = −50, dy = −25, and 50 + r·cos b = 0, 25 − r·sin b = 0, which is the
    // corner itself.
    for (int i = 0; i < 4; ++i) {
        const float dx = cornerX[i] - hw, dy = cornerY[i] - hh;
        const float r = std::sqrt(dx * dx + dy * dy);
        float b = std::atan2(-dy, dx);
        if (b < 0.0f) b += kTwoPi;
        float c = a + b;
        if (c > kTwoPi) c -= kTwoPi;
        record.dst[i].x = Add(request.x, TruncateToInt(hw + r * std::cos(c)));
        record.dst[i].y = Add(request.y, TruncateToInt(hh - r * std::sin(c)));
        record.dst[i].z = request.z;
    }
    // A camera that rejects the record leaves nothing drawn.
    if (request.camera && !request.camera->Transform(&record, 1)) return;
    CDIBSnrLayer::DrawRecord(request.picture, request.dst, record, request.blend != 0, request.anti != 0);
}

bool CDIBSnrAction::SetupScroll() {
    PK_TRACE();
    mScrollTime = 0;
    return true;
}

void CDIBSnrAction::ReleaseScroll() { mScrollTime = 0; }

void CDIBSnrAction::MoveScroll(int32_t step) {
    PK_TRACE();
    MovePrologue();
    const int32_t period = mParam.Int(SnrActionParam::kScrollPeriod);
    const bool loop = mParam.data[SnrActionParam::kScrollLoop] != 0;
    // Without loop the picture rests at the end of its path.
    if (!loop && mScrollTime >= period) return;
    mScrollTime = Add(mScrollTime, step);
    // With loop the time wraps by one period; without it the time is held at the period, which
    // DrawScroll turns into t = 1, the path's end.
    if (mScrollTime >= period) {
        mScrollTime -= period;
        if (!loop) mScrollTime = period;
    }
    mChanged = 1;
}

void CDIBSnrAction::DrawScroll(const SnrActionDrawRequest& request) {
    PK_TRACE();
    using P = SnrActionParam;
    const int32_t period = mParam.Int(P::kScrollPeriod);
    int32_t n = mParam.Int(P::kScrollCount);
    // The key count is held to 1 … kKeys; each key's values lie 4 parameters apart from kScrollX,
    // kScrollY and kScrollZ.
    n = n < 1 ? 1 : (n > P::kKeys ? P::kKeys : n);
    const float t = period > 0 ? static_cast<float>(static_cast<double>(mScrollTime) / period) : 0.0f;
    float pts[P::kKeys][3];
    for (int32_t i = 0; i < n; ++i) {
        pts[i][0] = static_cast<float>(mParam.Int(P::kScrollX + 4 * i));
        pts[i][1] = static_cast<float>(mParam.Int(P::kScrollY + 4 * i));
        pts[i][2] = static_cast<float>(mParam.Int(P::kScrollZ + 4 * i));
    }
    float pos[3] = {pts[0][0], pts[0][1], pts[0][2]};
    if (n > 1 && mParam.data[P::kScrollSmooth] != 0) {
        CSpline path;
        for (int32_t i = 0; i < n; ++i) path.Add(pts[i][0], pts[i][1], pts[i][2]);
        path.Setup();
        for (int k = 0; k < 3; ++k) pos[k] = path.GetValue(k, t);
    } else if (n > 1) {
        float len[P::kKeys] = {};
        float total = 0.0f;
        for (int32_t i = 0; i + 1 < n; ++i) {
            const float dx = pts[i + 1][0] - pts[i][0], dy = pts[i + 1][1] - pts[i][1], dz = pts[i + 1][2] - pts[i][2];
            len[i] = std::sqrt(dx * dx + dy * dy + dz * dz);
            total += len[i];
        }
        // Straight paths move at an even speed: t is turned into a distance s along the summed
        // segment lengths. With lengths 30 and 10 and t = 0.5, s = 20 falls in segment 0, at 20/30
        // of its length.
        const float s = t * total;
        float before = 0.0f;
        int32_t seg = -1;
        for (int32_t i = 0; i + 1 < n; ++i) {
            if (before + len[i] > s) {
                seg = i;
                break;
            }
            before += len[i];
        }
        // No segment is found when s reaches the total, as at t = 1 or when all keys coincide, so
        // the last key is used.
        if (seg < 0) {
            for (int k = 0; k < 3; ++k) pos[k] = pts[n - 1][k];
        } else {
            const float along = (s - before) / len[seg];
            for (int k = 0; k < 3; ++k) pos[k] = pts[seg][k] + (pts[seg + 1][k] - pts[seg][k]) * along;
        }
    }
    // The path decides the place: the request's own x, y, z are not used.
    DrawPlain(request, TruncateToInt(pos[0]), TruncateToInt(pos[1]), TruncateToInt(pos[2]));
}
