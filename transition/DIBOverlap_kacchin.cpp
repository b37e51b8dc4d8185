// Kacchin: the two halves of the new screen slam together over the old one
// and bounce twice.

#include <cmath>
#include <numbers>

#include "graphics/image/DIBImage.h"
#include "graphics/scene/Truncate.h"
#include "transition/DIBOverlap.h"

bool CDIBOverlap::InitKacchin(const EffectParam& param) {
    if (!IsScreenSized()) return false;
    // Split 0: top and bottom halves; 1: left and right; others draw no halves.
    mParams[0] = param.IntAt(4);
    return true;
}

void CDIBOverlap::DrawKacchin(CDIBImage* target) {
    CDIBImage* dst = BeginTarget(target);
    if (!dst) return;
    if (mElapsed >= mDuration) {
        mpTo->Copy(dst, 0, 0, 0, 0, kScreenWidth, kScreenHeight);
        FinishTarget(target, dst);
        return;
    }
    mpFrom->Copy(dst, 0, 0, 0, 0, kScreenWidth, kScreenHeight);
    const float p = Phase();
    float f = 1.0f, h = 0.0f;
    if (p < 0.3f) {
        f = p * 3.3333333f;
    } else {
        const float e = 1.0f - (p - 0.3f) * 1.4285715f;
        float g = (1.0f - e) * 2.0f * std::numbers::pi_v<float>;
        if (g > std::numbers::pi_v<float>) g -= std::numbers::pi_v<float>;
        h = std::sin(g) * e * 100.0f;
    }
    // Each half is drawn with a plain copy in the record's form.
    DIBVERTEX record;
    if (mParams[0] == 0) {
        constexpr int32_t half = kScreenHeight / 2;
        const int32_t in = TruncateToInt(f * half - h);
        mpTo->Copy(dst, *mpTo->SetVertex(&record, 0, in - half, 0, 0, kScreenWidth, half, 0xFFFFFFFFu));
        mpTo->Copy(dst, *mpTo->SetVertex(&record, 0, kScreenHeight - in, 0, half, kScreenWidth, half, 0xFFFFFFFFu));
    } else if (mParams[0] == 1) {
        constexpr int32_t half = kScreenWidth / 2;
        const int32_t in = TruncateToInt(f * half - h);
        mpTo->Copy(dst, *mpTo->SetVertex(&record, in - half, 0, 0, 0, half, kScreenHeight, 0xFFFFFFFFu));
        mpTo->Copy(dst, *mpTo->SetVertex(&record, kScreenWidth - in, 0, half, 0, half, kScreenHeight, 0xFFFFFFFFu));
    }
    FinishTarget(target, dst);
}

void CDIBOverlap::ReleaseKacchin() { ReleaseGeometric(); }
