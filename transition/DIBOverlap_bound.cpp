// Bound: the new screen swings out along a vector and back, n times, moved
// whole or pulsing in size, dying down for variants 10 and 11.

#include <cmath>

#include "graphics/image/DIBImage.h"
#include "graphics/scene/Truncate.h"
#include "transition/DIBOverlap.h"

bool CDIBOverlap::InitBound(const EffectParam& param) {
    if (!IsScreenSized()) return false;
    // Variants other than 0, 1, 10 and 11 act as 0.
    const int32_t variant = param.IntAt(4);
    mParams[0] = variant == 1 || variant == 10 || variant == 11 ? variant : 0;
    mParams[1] = param.IntAt(8);   // swing count
    mParams[2] = param.IntAt(12);  // vector x
    mParams[3] = param.IntAt(16);  // vector y
    return true;
}

void CDIBOverlap::DrawBound(CDIBImage* target) {
    CDIBImage* dst = BeginTarget(target);
    if (!dst) return;
    const double p = Phase();
    const double vx = mParams[2], vy = mParams[3], n = mParams[1];
    const double length = std::hypot(vx, vy);
    double ox = 0, oy = 0;
    // A zero vector does not move.
    if (length > 0) {
        const double s = n * length * 2.0 * p;
        const double g = std::trunc(n * 2.0 * p);
        double r = s - length * g;
        if (std::fmod(g, 2.0) != 0.0) r = length - r;
        ox = vx / length * r;
        oy = vy / length * r;
        if (mParams[0] >= 10) {
            ox *= 1.0 - p / 2.0;
            oy *= 1.0 - p / 2.0;
        }
    }
    const int64_t dx = TruncateToInt(ox), dy = TruncateToInt(oy);
    overlap::WideVertex v;
    if (mParams[0] == 0 || mParams[0] == 10) {
        // What the image leaves uncovered keeps the target's contents.
        v = overlap::RectVertex(dx, dy, kScreenWidth, kScreenHeight, 0, 0, kScreenWidth, kScreenHeight, 0xFFFFFFFFu);
    } else {
        v = overlap::RectVertex(-dx / 2, -dy / 2, kScreenWidth + dx + 1, kScreenHeight + dy + 1, 0, 0, kScreenWidth,
                                kScreenHeight, 0xFFFFFFFFu);
        v.x[1] = v.x[2] = SaturateToInt(kScreenWidth + dx / 2);
        v.y[2] = v.y[3] = SaturateToInt(kScreenHeight + dy / 2);
    }
    DIBVERTEX record;
    if (overlap::Narrow(v, record)) mpTo->StretchBltCopy(dst, record, false);
    FinishTarget(target, dst);
}

void CDIBOverlap::ReleaseBound() { ReleaseGeometric(); }
