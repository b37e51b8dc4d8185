// What the geometric kinds share: the size they assume, the phase, drawing
// into targets of another size, and the release of their data.

#include <algorithm>

#include "graphics/image/DIBImage.h"
#include "transition/DIBOverlap.h"

bool CDIBOverlap::IsScreenSized() const {
    return mpFrom->GetWidth() == kScreenWidth && mpFrom->GetHeight() == kScreenHeight &&
           mpTo->GetWidth() == kScreenWidth && mpTo->GetHeight() == kScreenHeight;
}

float CDIBOverlap::Phase() const {
    return mDuration > 0 ? static_cast<float>(mElapsed) / static_cast<float>(mDuration) : 1.0f;
}

CDIBImage* CDIBOverlap::BeginTarget(CDIBImage* target) {
    const int32_t w = mpTo->GetWidth(), h = mpTo->GetHeight();
    if (target->GetWidth() == w && target->GetHeight() == h) return target;
    // The kinds draw shapes that may reach past the common area; they draw
    // into an image of their own size that starts with the target's contents.
    if (!mpClipped) {
        mpClipped = new CDIBImage;
        if (!mpClipped->Create(w, h)) {
            delete mpClipped;
            mpClipped = nullptr;
            return nullptr;
        }
    }
    target->Copy(mpClipped, 0, 0, 0, 0, ClipWidth(target), ClipHeight(target));
    return mpClipped;
}

void CDIBOverlap::FinishTarget(CDIBImage* target, CDIBImage* drawn) {
    if (drawn && drawn != target) drawn->Copy(target, 0, 0, 0, 0, ClipWidth(target), ClipHeight(target));
}

void CDIBOverlap::ReleaseGeometric() {
    std::fill(std::begin(mParams), std::end(mParams), 0);
    std::fill(std::begin(mCornerAngles), std::end(mCornerAngles), 0.0f);
    FreePicture(mpFlare);
    mPieces.clear();
    mPieces.shrink_to_fit();
    mFace = {};
    mFaceShown = false;
    mpFace = nullptr;
    for (CDIBImage*& trail : mpTrail) {
        delete trail;
        trail = nullptr;
    }
    mTrailCurrent = 0;
    mToVertex = {};
    delete mpClipped;
    mpClipped = nullptr;
}
