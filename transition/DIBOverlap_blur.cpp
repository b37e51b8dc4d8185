// Blur: the old screen leaves a motion trail as it shrinks, grows or slides
// away and fades, while the new screen fades in over the trail.

#include <algorithm>

#include "base/MainWindow.h"
#include "graphics/image/DIBImage.h"
#include "transition/DIBOverlap.h"

bool CDIBOverlap::InitBlur(const EffectParam& param) {
    if (!IsScreenSized()) return false;
    // Both images are made opaque in place, so the caller's images leave this init with alpha 255.
    mpFrom->FillAlpha(255);
    mpTo->FillAlpha(255);
    mParams[0] = param.IntAt(4);  // variant
    for (CDIBImage*& trail : mpTrail) {
        trail = new CDIBImage;
        // On a failed create this returns false, and InitEffect then releases and starts the cut.
        if (!trail->Create(kScreenWidth, kScreenHeight)) {
            gpMainWindow->ErrorMemory("CDIBOverlap", "mpTrail");
            return false;
        }
        // Both trails start as the old image, so the first blends have no trail to smear.
        mpFrom->Copy(trail, 0, 0, 0, 0, kScreenWidth, kScreenHeight);
    }
    mTrailCurrent = 0;
    // The new image starts invisible, so the first frame is the old one.
    mpTo->SetVertex(&mToVertex, 0, 0, 0, 0, kScreenWidth, kScreenHeight, 0x00FFFFFFu);
    return true;
}

void CDIBOverlap::MoveBlur() {
    // The trails alternate: the current trail is blended at half alpha onto the other, the old
    // image is drawn over it, and the two then swap, so Draw reads the trail just written.
    CDIBImage* current = mpTrail[mTrailCurrent];
    CDIBImage* other = mpTrail[1 - mTrailCurrent];
    if (!current || !other) return;
    DIBVERTEX record;
    current->StretchBltBlend(other, *current->SetVertex(&record, 0, 0, 0, 0, kScreenWidth, kScreenHeight, 0x80FFFFFFu),
                             false);
    // Alpha is reset after each blend so that the trail stays opaque for the next blend.
    other->FillAlpha(255);

    // The old image's place by the variant, in integers.
    const int64_t alpha = 128 - Progress(128);
    // trunc(z × W) and trunc(z × H) with z = min(duration × 0.001, 1).
    const int64_t zw = mDuration >= 1000 ? kScreenWidth : mDuration * kScreenWidth / 1000;
    const int64_t zh = mDuration >= 1000 ? kScreenHeight : mDuration * kScreenHeight / 1000;
    const int64_t slideX = Progress(kScreenWidth), slideY = Progress(kScreenHeight);
    int64_t w = kScreenWidth + Progress(zw), h = kScreenHeight + Progress(zh);  // growing
    int64_t dx = 0, dy = 0;
    // 0 shrinks, 1 grows, 2–5 slide left, right, up or down at full size, and 10–12 grow while
    // sliding left, right or up.
    switch (mParams[0]) {
        case 0:
            w = std::max<int64_t>(kScreenWidth - Progress(zw), 0);
            h = std::max<int64_t>(kScreenHeight - Progress(zh), 0);
            break;
        case 1: break;
        case 2: w = kScreenWidth, h = kScreenHeight, dx = -slideX; break;
        case 3: w = kScreenWidth, h = kScreenHeight, dx = slideX; break;
        case 4: w = kScreenWidth, h = kScreenHeight, dy = -slideY; break;
        case 5: w = kScreenWidth, h = kScreenHeight, dy = slideY; break;
        case 10: dx = -slideX; break;
        case 11: dx = slideX; break;
        case 12: dy = -slideY; break;
        default: dy = slideY; break;  // grows while moving down
    }
    if (w > 0 && h > 0 && alpha > 0) {
        const uint32_t color = static_cast<uint32_t>(alpha) << 24 | 0x00FFFFFFu;
        // The rectangle is centred and then offset; variant 0 at 400 × 300 starts at (200, 150).
        const overlap::WideVertex v = overlap::RectVertex((kScreenWidth - w) / 2 + dx, (kScreenHeight - h) / 2 + dy, w,
                                                          h, 0, 0, kScreenWidth, kScreenHeight, color);
        // The old image is drawn only when Narrow can turn the wide record into a record.
        if (overlap::Narrow(v, record)) mpFrom->StretchBltBlend(other, record, false);
    }
    other->FillAlpha(255);
    // The new image's record gains alpha with progress, reaching 255 at the end.
    mToVertex.color = static_cast<uint32_t>(std::min<int64_t>(Progress(255), 255)) << 24 | 0x00FFFFFFu;
    mTrailCurrent = 1 - mTrailCurrent;
}

void CDIBOverlap::DrawBlur(CDIBImage* target) {
    // The frame is the current trail with the new image blended over it, drawn through a work
    // image when the target has another size.
    CDIBImage* dst = BeginTarget(target);
    CDIBImage* current = mpTrail[mTrailCurrent];
    if (!dst || !current) return;
    current->Copy(dst, 0, 0, 0, 0, kScreenWidth, kScreenHeight);
    mpTo->StretchBltBlend(dst, mToVertex, false);
    FinishTarget(target, dst);
}

void CDIBOverlap::ReleaseBlur() { ReleaseGeometric(); }
