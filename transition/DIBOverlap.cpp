// The transition engine: the dispatch on the kind, the timing, and the cut
// and the fade.

#include "transition/DIBOverlap.h"

#include <algorithm>
#include <cstring>

#include "base/MainWindow.h"
#include "base/Trace.h"
#include "graphics/image/BlitKernels.h"
#include "graphics/image/DIBImage.h"
#include "graphics/sprite/DIBSprite.h"
#include "graphics/sprite/SpriteCache.h"

CDIBOverlap::~CDIBOverlap() { CDIBOverlap::Release(); }

// Entries are indexed by kind − kEffectBlt, so their order must follow the kind numbers, and the
// static_assert ties the count to kEffectBlur. There is no range check here, so each caller checks
// the kind first.
const CDIBOverlap::KindOps& CDIBOverlap::Ops(int32_t kind) {
    static const KindOps kOps[] = {
        {&CDIBOverlap::InitBlt, &CDIBOverlap::DrawBlt, &CDIBOverlap::ReleaseBlt},
        {&CDIBOverlap::InitFade, &CDIBOverlap::DrawFade, &CDIBOverlap::ReleaseFade},
        {&CDIBOverlap::InitAlpha, &CDIBOverlap::DrawAlpha, &CDIBOverlap::ReleaseAlpha},
        {&CDIBOverlap::InitWipe, &CDIBOverlap::DrawWipe, &CDIBOverlap::ReleaseWipe},
        {&CDIBOverlap::InitRotate, &CDIBOverlap::DrawRotate, &CDIBOverlap::ReleaseRotate},
        {&CDIBOverlap::InitLensFlare, &CDIBOverlap::DrawLensFlare, &CDIBOverlap::ReleaseLensFlare},
        {&CDIBOverlap::InitTwist, &CDIBOverlap::DrawTwist, &CDIBOverlap::ReleaseTwist},
        {&CDIBOverlap::InitBound, &CDIBOverlap::DrawBound, &CDIBOverlap::ReleaseBound},
        {&CDIBOverlap::InitKacchin, &CDIBOverlap::DrawKacchin, &CDIBOverlap::ReleaseKacchin},
        {&CDIBOverlap::InitGlass, &CDIBOverlap::DrawGlass, &CDIBOverlap::ReleaseGlass},
        {&CDIBOverlap::InitFire, &CDIBOverlap::DrawFire, &CDIBOverlap::ReleaseFire},
        {&CDIBOverlap::InitWater, &CDIBOverlap::DrawWater, &CDIBOverlap::ReleaseWater},
        {&CDIBOverlap::InitFilm, &CDIBOverlap::DrawFilm, &CDIBOverlap::ReleaseFilm},
        {&CDIBOverlap::InitRotDoor, &CDIBOverlap::DrawRotDoor, &CDIBOverlap::ReleaseRotDoor},
        {&CDIBOverlap::InitBlur, &CDIBOverlap::DrawBlur, &CDIBOverlap::ReleaseBlur},
    };
    static_assert(std::size(kOps) == kEffectBlur);
    return kOps[kind - kEffectBlt];
}

void CDIBOverlap::Release() {
    PK_TRACE();
    // Only a kind in range has its release run; the images, the elapsed time and the duration are
    // left as they were.
    if (mKind >= kEffectBlt && mKind <= kEffectBlur) (this->*Ops(mKind).release)();
    mVariant = 0;
    mSoftWidth = 0;
    mWeights.clear();
    mColumns.clear();
    mKind = 0;
    mActive = false;
}

// Only records the run; the kind's init is called separately, after this, so that it can read the
// images and the duration.
void CDIBOverlap::Start(CDIBImage* from, CDIBImage* to, int32_t kind, int32_t duration) {
    mpFrom = from;
    mpTo = to;
    mKind = kind;
    mDuration = duration;
    mElapsed = 0;
    mFinishNow = false;
    mActive = true;
}

// Trace of the cut: elapsed 0 is not below duration 0, so the next Move releases, and until then
// DrawBlt copies the to image.
void CDIBOverlap::Refuse(CDIBImage* from, CDIBImage* to) { Start(from, to, kEffectBlt, 0); }

void CDIBOverlap::InitEffect(CDIBImage* from, CDIBImage* to, const EffectParam& param) {
    PK_TRACE();
    // Null images or an unknown kind return here before Release, so a running transition keeps
    // running.
    if (!from || !to || param.type < kEffectBlt || param.type > kEffectBlur) return;
    Release();
    // A duration of 0 or less would divide by zero in every kind's progress,
    // and every kind reads both images at the same places.
    const bool sameSize = from->GetWidth() == to->GetWidth() && from->GetHeight() == to->GetHeight();
    if (param.Duration() <= 0 || !sameSize || !from->IsCreated() || !to->IsCreated()) {
        Refuse(from, to);
        return;
    }
    Start(from, to, param.type, param.Duration());
    // If the kind's init fails, its partial data is freed first, and then the cut stands in for
    // it.
    if (!(this->*Ops(mKind).init)(param)) {
        Release();
        Refuse(from, to);
    }
}

void CDIBOverlap::Move(int32_t effectStep) {
    PK_TRACE();
    if (!mActive) return;
    if (mElapsed < mDuration) {
        // Elapsed is summed in 64 bits and clamped to the duration. For example, 950 + 100 with a
        // duration of 1000 gives 1000; that frame still draws, and the following Move ends the
        // transition. The kinds with their own state then move after elapsed.
        mElapsed = static_cast<int32_t>(std::min<int64_t>(static_cast<int64_t>(mElapsed) + effectStep, mDuration));
        if (mFinishNow) mElapsed = mDuration;
        if (mKind == kEffectGlass) MoveGlass();
        if (mKind == kEffectRotDoor) MoveRotDoor();
        if (mKind == kEffectBlur) MoveBlur();
        if (mKind == kEffectFire) MoveFire(effectStep);
        if (mKind == kEffectWater) MoveWater(effectStep);
    } else {
        Release();
        mActive = false;
    }
}

void CDIBOverlap::Draw(CDIBImage* target) {
    PK_TRACE();
    if (!mActive || !target || !target->IsCreated() || mKind < kEffectBlt || mKind > kEffectBlur) return;
    (this->*Ops(mKind).draw)(target);
}

CDIBSprite* CDIBOverlap::LoadPicture(const EffectParam& param, int32_t offset) {
    // The name field may be full without a terminator.
    char name[EffectParam::kNameSize + 1] = {};
    // The buffer is one byte longer than the field and zeroed, so the copied name is always
    // terminated.
    std::memcpy(name, param.data + offset, EffectParam::kNameSize);
    CSpriteCache* cache = gpMainWindow->GetSpriteCache();
    CDIBSprite* picture = cache ? cache->Read(name) : nullptr;
    // A picture returned but not created goes back to the cache before the error is reported.
    if (!picture || !picture->IsCreated()) {
        if (picture) cache->Free(picture);
        gpMainWindow->ErrorRead("CDIBOverlap", name);
        return nullptr;
    }
    return picture;
}

void CDIBOverlap::FreePicture(CDIBSprite*& picture) {
    if (!picture) return;
    if (CSpriteCache* cache = gpMainWindow->GetSpriteCache()) cache->Free(picture);
    // The caller's pointer is cleared even when there is no cache to return the picture to.
    picture = nullptr;
}

bool CDIBOverlap::Covers(const CDIBImage* picture) const {
    // Only the to image is measured; InitEffect already required both images to have the same
    // size.
    return picture->GetWidth() >= mpTo->GetWidth() && picture->GetHeight() >= mpTo->GetHeight();
}

int32_t CDIBOverlap::ClipWidth(const CDIBImage* target) const {
    return std::min(target->GetWidth(), mpTo->GetWidth());
}

int32_t CDIBOverlap::ClipHeight(const CDIBImage* target) const {
    return std::min(target->GetHeight(), mpTo->GetHeight());
}

int64_t CDIBOverlap::Progress(int64_t scale) const {
    // Example: elapsed 250 of 1000 at scale 255 gives 63. A duration of 0 or less counts as done.
    return mDuration > 0 ? static_cast<int64_t>(mElapsed) * scale / mDuration : scale;
}

void CDIBOverlap::CopyTo(CDIBImage* target) { mpTo->Copy(target, 0, 0, 0, 0, ClipWidth(target), ClipHeight(target)); }

void CDIBOverlap::DrawFadeOf(CDIBImage* target, CDIBImage* from, CDIBImage* to, uint32_t a) {
    const int32_t w = ClipWidth(target), h = ClipHeight(target);
    if (a >= 255) {
        // From full weight on, the to image as it is (alpha included).
        to->Copy(target, 0, 0, 0, 0, w, h);
        return;
    }
    const blit::Kernels& k = blit::Active();
    // Below full weight, each row of the common area is mixed by the active blit kernels' fade
    // routine.
    for (int32_t y = 0; y < h; ++y) k.fadeRow(&target->At(0, y), &from->At(0, y), &to->At(0, y), w, a);
}

// --- Blt: a cut that lasts the duration ---------------------------------------------

bool CDIBOverlap::InitBlt(const EffectParam&) { return true; }
// The cut shows the to image for the whole duration.
void CDIBOverlap::DrawBlt(CDIBImage* target) { CopyTo(target); }
void CDIBOverlap::ReleaseBlt() {}

// --- Fade ------------------------------------------------------------------------------

bool CDIBOverlap::InitFade(const EffectParam&) { return true; }

void CDIBOverlap::DrawFade(CDIBImage* target) {
    // When elapsed reaches the duration the weight is 255, so the last frame is an exact copy of
    // the to image.
    DrawFadeOf(target, mpFrom, mpTo, static_cast<uint32_t>(std::min<int64_t>(Progress(255), 255)));
}

void CDIBOverlap::ReleaseFade() {}
