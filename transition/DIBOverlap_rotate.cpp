// Rotate: the new screen grows out of the centre while making one full turn.

#include <cmath>
#include <numbers>

#include "graphics/image/DIBImage.h"
#include "graphics/scene/Truncate.h"
#include "transition/DIBOverlap.h"

namespace {
// Copies the old screen into the target, then stretches the new screen onto a quad whose corners
// lie on a circle about the centre. The circle's radius is half the diagonal of the
// progress-scaled size, and each corner's angle is its stored corner angle plus a turn of Phase ×
// 2π. Init refuses images that are not screen-sized and stores the four corner angles once; Draw
// reads them every frame.
constexpr float kTurn = 2.0f * std::numbers::pi_v<float>;
}

bool CDIBOverlap::InitRotate(const EffectParam& param) {
    if (!IsScreenSized()) return false;
    // Direction 1 turns clockwise; every other value as 0.
    mParams[0] = param.IntAt(4) == 1 ? 1 : 0;
    const float cx = kScreenWidth / 2.0f, cy = kScreenHeight / 2.0f;
    const float xs[4] = {0, kScreenWidth, kScreenWidth, 0}, ys[4] = {0, 0, kScreenHeight, kScreenHeight};
    for (int k = 0; k < 4; ++k) {
        // The y difference is negated so that angles run counter-clockwise on screen; negative
        // results are wrapped into 0 to 2π.
        float a = std::atan2(-(ys[k] - cy), xs[k] - cx);
        if (a < 0) a += kTurn;
        mCornerAngles[k] = a;
    }
    return true;
}

void CDIBOverlap::DrawRotate(CDIBImage* target) {
    CDIBImage* dst = BeginTarget(target);
    if (!dst) return;
    mpFrom->Copy(dst, 0, 0, 0, 0, kScreenWidth, kScreenHeight);
    const int64_t w = Progress(kScreenWidth), h = Progress(kScreenHeight);
    const float p = Phase();
    // Direction 1 runs theta from 2π down to 0.
    const float theta = (mParams[0] == 1 ? 1.0f - p : p) * kTurn;
    const float r = std::hypot(static_cast<float>(w) / 2.0f, static_cast<float>(h) / 2.0f);
    overlap::WideVertex v = overlap::RectVertex(0, 0, kScreenWidth, kScreenHeight, 0, 0, kScreenWidth, kScreenHeight,
                                                0xFFFFFFFFu);
    for (int k = 0; k < 4; ++k) {
        float a = theta + mCornerAngles[k];
        // At the last frame theta is 2π, so a wraps back to the corner's own angle. With w and h
        // at full screen size, r is then half the diagonal and each corner lands on its screen
        // corner.
        if (a > kTurn) a -= kTurn;
        v.x[k] = SaturateToInt(w / 2 + TruncateToInt(std::cos(a) * r) + (kScreenWidth - w) / 2);
        v.y[k] = SaturateToInt(h / 2 + (kScreenHeight - h) / 2 - TruncateToInt(std::sin(a) * r));
    }
    DIBVERTEX record;
    if (overlap::Narrow(v, record)) mpTo->StretchBltCopy(dst, record, false);
    FinishTarget(target, dst);
}

void CDIBOverlap::ReleaseRotate() { ReleaseGeometric(); }
