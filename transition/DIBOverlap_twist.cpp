// Twist: the old screen swirls and shrinks into the centre as a grid of
// 49 × 49 cells, revealing the new one.

#include <cmath>
#include <numbers>

#include "graphics/image/DIBImage.h"
#include "graphics/scene/Truncate.h"
#include "transition/DIBOverlap.h"

namespace {
constexpr int32_t kPoints = 50;
}

bool CDIBOverlap::InitTwist(const EffectParam& param) {
    if (!IsScreenSized()) return false;
    // Switch 0 or 1 twists; other values only shrink.
    mParams[0] = param.IntAt(4);
    return true;
}

void CDIBOverlap::DrawTwist(CDIBImage* target) {
    CDIBImage* dst = BeginTarget(target);
    if (!dst) return;
    mpTo->Copy(dst, 0, 0, 0, 0, kScreenWidth, kScreenHeight);
    if (mElapsed < mDuration) {
        const float p = Phase();
        const bool twist = mParams[0] == 0 || mParams[0] == 1;
        // The grid's points, where each lands and where it samples the old image.
        int32_t px[kPoints][kPoints], py[kPoints][kPoints], sx[kPoints][kPoints], sy[kPoints][kPoints];
        for (int32_t i = 0; i < kPoints; ++i) {
            for (int32_t j = 0; j < kPoints; ++j) {
                // The centre at 25.5 puts the old image 7 pixels up and left at the start.
                const float dx = static_cast<float>(i) - 25.5f, dy = static_cast<float>(j) - 25.5f;
                const float len = std::hypot(dx, dy);
                float a = std::atan2(dy, dx);
                if (a < 0) a += 2.0f * std::numbers::pi_v<float>;
                if (twist) a += len / 35.35534f * 12.566371f * p;
                px[i][j] = TruncateToInt(len * std::cos(a) * 15.98f * (1.0f - p) + 400.0f);
                py[i][j] = TruncateToInt(std::sin(a) * len * 11.98f * (1.0f - p) + 300.0f);
                sx[i][j] = TruncateToInt(static_cast<float>(i) * 15.98f);
                sy[i][j] = TruncateToInt(static_cast<float>(j) * 11.98f);
            }
        }
        for (int32_t i = 0; i + 1 < kPoints; ++i) {
            for (int32_t j = 0; j + 1 < kPoints; ++j) {
                overlap::WideVertex v;
                const int32_t ci[4] = {i, i + 1, i + 1, i}, cj[4] = {j, j, j + 1, j + 1};
                for (int k = 0; k < 4; ++k) {
                    v.x[k] = px[ci[k]][cj[k]];
                    v.y[k] = py[ci[k]][cj[k]];
                    v.sx[k] = sx[ci[k]][cj[k]];
                    v.sy[k] = sy[ci[k]][cj[k]];
                }
                DIBVERTEX record;
                if (overlap::Narrow(v, record)) mpFrom->StretchBltCopy(dst, record, false);
            }
        }
    }
    FinishTarget(target, dst);
}

void CDIBOverlap::ReleaseTwist() { ReleaseGeometric(); }
