// The mask dissolve (Alpha) and the shape wipe (Wipe).

#include <algorithm>

#include "base/MainWindow.h"
#include "graphics/image/BlitKernels.h"
#include "graphics/image/DIBImage.h"
#include "graphics/image/PixelOps.h"
#include "graphics/sprite/DIBSprite.h"
#include "transition/DIBOverlap.h"

namespace {

// A work image of the images' size; null after the memory error box.
CDIBImage* MakeWork(int32_t width, int32_t height) {
    auto* work = new CDIBImage;
    if (work->Create(width, height)) return work;
    delete work;
    gpMainWindow->ErrorMemory("CDIBOverlap", "mpWork");
    return nullptr;
}

}  // namespace

// --- Alpha -----------------------------------------------------------------------------

bool CDIBOverlap::InitAlpha(const EffectParam& param) {
    mVariant = param.IntAt(kVariantOffset);
    mSoftWidth = std::clamp(param.IntAt(kSoftWidthOffset), 0, 255);
    if (mVariant < 0 || mVariant > 2 || (mVariant == 2 && mSoftWidth == 0)) return false;
    mpMask = LoadPicture(param);
    // Without its mask the dissolve runs its duration and draws nothing.
    if (!mpMask) return true;
    if (!Covers(mpMask)) return false;
    if (mVariant != 0) return true;
    const int32_t w = mpTo->GetWidth(), h = mpTo->GetHeight();
    mpWork = MakeWork(w, h);
    if (!mpWork) return false;
    const blit::Kernels& k = blit::Active();
    for (int32_t y = 0; y < h; ++y) k.dissolveRow(&mpWork->At(0, y), &mpFrom->At(0, y), &mpTo->At(0, y), &mpMask->At(0, y), w);
    return true;
}

void CDIBOverlap::DrawAlpha(CDIBImage* target) {
    if (!mpMask) return;
    const int32_t w = ClipWidth(target), h = ClipHeight(target);
    const blit::Kernels& k = blit::Active();
    if (mVariant == 0) {
        if (!mpWork) return;
        if (mElapsed >= mDuration) {
            CopyTo(target);
            return;
        }
        // Two fades: from the from image to the mixed one, then on to the to image.
        const int64_t c = Progress(510);
        if (c <= 254) DrawFadeOf(target, mpFrom, mpWork, static_cast<uint32_t>(c));
        else DrawFadeOf(target, mpWork, mpTo, static_cast<uint32_t>(c - 255));
    } else if (mVariant == 1) {
        // Pixels with high mask values change first.
        const uint32_t limit = static_cast<uint32_t>(255 - std::min<int64_t>(Progress(255), 255));
        for (int32_t y = 0; y < h; ++y) {
            k.thresholdRow(&target->At(0, y), &mpFrom->At(0, y), &mpTo->At(0, y), &mpMask->At(0, y), w, limit);
        }
    } else {
        const int32_t b = static_cast<int32_t>(Progress(mSoftWidth + 255));
        mWeights.resize(256);
        for (uint32_t m = 0; m < 256; ++m) mWeights[m] = pixel::SoftEdge(m, b, mSoftWidth);
        for (int32_t y = 0; y < h; ++y) {
            k.softRow(&target->At(0, y), &mpFrom->At(0, y), &mpTo->At(0, y), &mpMask->At(0, y), w, mWeights.data());
        }
    }
}

void CDIBOverlap::ReleaseAlpha() {
    FreePicture(mpMask);
    delete mpWork;
    mpWork = nullptr;
}

// --- Wipe ------------------------------------------------------------------------------

bool CDIBOverlap::InitWipe(const EffectParam& param) {
    mVariant = param.IntAt(kVariantOffset);
    if (mVariant < 0 || mVariant > 1) return false;
    mpMask = LoadPicture(param);
    if (!mpMask || !Covers(mpMask)) return false;
    mpWork = MakeWork(mpTo->GetWidth(), mpTo->GetHeight());
    return mpWork != nullptr;
}

void CDIBOverlap::DrawWipe(CDIBImage* target) {
    if (!mpWork || !mpMask) return;
    const int32_t width = mpTo->GetWidth(), height = mpTo->GetHeight();
    // The opening shape grows from nothing to one and a half times the
    // screen; the closing one shrinks back.
    const int64_t s = mVariant == 0 ? mElapsed : mDuration - mElapsed;
    const int64_t sw = s * (width + width / 2) / mDuration, sh = s * (height + height / 2) / mDuration;
    const int64_t left = (width - sw) / 2, top = (height - sh) / 2;
    // Nearest pixel: each covered pixel samples the shape at its centre.
    mColumns.assign(static_cast<size_t>(width), -1);
    for (int32_t x = 0; x < width; ++x) {
        if (x >= left && x < left + sw) mColumns[x] = static_cast<int32_t>((2 * (x - left) + 1) * width / (2 * sw));
    }
    const int32_t w = ClipWidth(target), h = ClipHeight(target);
    const blit::Kernels& k = blit::Active();
    CDIBImage* set = mVariant == 0 ? mpTo : mpFrom;
    CDIBImage* clear = mVariant == 0 ? mpFrom : mpTo;
    for (int32_t y = 0; y < h; ++y) {
        uint32_t* work = &mpWork->At(0, y);
        if (y >= top && y < top + sh) {
            const int32_t sy = static_cast<int32_t>((2 * (y - top) + 1) * height / (2 * sh));
            const uint32_t* shape = &mpMask->At(0, sy);
            for (int32_t x = 0; x < w; ++x) work[x] = mColumns[x] >= 0 ? shape[mColumns[x]] : 0;
        } else {
            std::fill(work, work + w, 0u);
        }
        k.pickRow(&target->At(0, y), &set->At(0, y), &clear->At(0, y), work, w);
    }
}

void CDIBOverlap::ReleaseWipe() {
    FreePicture(mpMask);
    delete mpWork;
    mpWork = nullptr;
}
