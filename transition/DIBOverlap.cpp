#include "transition/DIBOverlap.h"

#include <algorithm>

#include "base/Trace.h"
#include "graphics/image/DIBImage.h"

CDIBOverlap::~CDIBOverlap() { CDIBOverlap::Release(); }

void CDIBOverlap::Release() {
    PK_TRACE();
    mKind = 0;
}

void CDIBOverlap::Start(CDIBImage* from, CDIBImage* to, int32_t kind, int32_t duration) {
    mpFrom = from;
    mpTo = to;
    mKind = kind;
    mDuration = duration;
    mElapsed = 0;
    mFinishNow = false;
    mActive = true;
}

void CDIBOverlap::InitEffect(CDIBImage* from, CDIBImage* to, const EffectParam& param) {
    PK_TRACE();
    if (!from || !to) return;
    switch (param.type) {
        case kEffectBlt:
        case kEffectFade:
            Start(from, to, param.type, std::max(param.Duration(), 0));
            break;
        default:
            // The other kinds draw as a cut that ends at the next frame.
            if (param.type >= kEffectAlpha && param.type <= kEffectBlur) Start(from, to, kEffectBlt, 0);
            break;
    }
}

void CDIBOverlap::Move(int32_t effectStep) {
    PK_TRACE();
    if (!mActive) return;
    if (mElapsed < mDuration) {
        mElapsed = static_cast<int32_t>(std::min<int64_t>(static_cast<int64_t>(mElapsed) + effectStep, mDuration));
        if (mFinishNow) mElapsed = mDuration;
    } else {
        Release();
        mActive = false;
    }
}

void CDIBOverlap::Draw(CDIBImage* target) {
    PK_TRACE();
    if (!mActive || !target || !mpTo) return;
    if (mKind == kEffectFade) {
        DrawFade(target);
        return;
    }
    mpTo->Copy(target, 0, 0, 0, 0, mpTo->GetWidth(), mpTo->GetHeight());
}

void CDIBOverlap::DrawFade(CDIBImage* target) {
    const uint32_t a = mDuration > 0 ? static_cast<uint32_t>(static_cast<int64_t>(mElapsed) * 255 / mDuration) : 255;
    if (a >= 255 || !mpFrom) {
        mpTo->Copy(target, 0, 0, 0, 0, mpTo->GetWidth(), mpTo->GetHeight());
        return;
    }
    const int32_t w = std::min({target->GetWidth(), mpFrom->GetWidth(), mpTo->GetWidth()});
    const int32_t h = std::min({target->GetHeight(), mpFrom->GetHeight(), mpTo->GetHeight()});
    for (int32_t y = 0; y < h; ++y) {
        const uint32_t* f = &mpFrom->At(0, y);
        const uint32_t* t = &mpTo->At(0, y);
        uint32_t* d = &target->At(0, y);
        for (int32_t x = 0; x < w; ++x) {
            uint32_t out = 0xFF000000u;
            for (int shift = 0; shift < 24; shift += 8) {
                const uint32_t cf = (f[x] >> shift) & 0xFF, ct = (t[x] >> shift) & 0xFF;
                out |= (((cf * (255 - a) + ct * a) >> 8) & 0xFF) << shift;
            }
            d[x] = out;
        }
    }
}
