/*
 * Runs a full-window movie screen with a fixed 800×600 picture. Initialize keeps a copy of the
 * opener's parameters and fills the picture. Move advances mStep once per frame and ends by
 * calling OnEnd, which sets the done step and asks the root flow to return to the previous screen
 * with fades and optional music. Because Play reports failure, the first Move goes straight to
 * OnEnd.
 */
#include "video/DIBMovieScreen.h"

#include <cstring>

#include "base/MainWindow.h"
#include "base/Trace.h"
#include "flow/RootFlow.h"
#include "graphics/image/DIBImage.h"
#include "transition/EffectParam.h"

namespace {
constexpr int32_t kWidth = 800;
constexpr int32_t kHeight = 600;
constexpr int32_t kFadeMs = 1000;
// The step after OnEnd: the screen is on its way out.
constexpr int32_t kStepDone = 4;
}  // namespace

CDIBMovieScreen::~CDIBMovieScreen() { CDIBMovieScreen::Release(); }

bool CDIBMovieScreen::Initialize(const MovieStartParam& start) {
    PK_TRACE();
    // Releasing first lets Initialize be called again without leaking the previous picture.
    Release();
    mStart = start;
    // Forces both strings to end inside their arrays whatever the opener passed.
    mStart.name[sizeof mStart.name - 1] = 0;
    mStart.returnMusic[sizeof mStart.returnMusic - 1] = 0;
    mStep = 0;
    mpImage = new CDIBImage;
    // On failure the picture stays allocated; Release frees it.
    if (!mpImage->Create(kWidth, kHeight)) return false;
    mpImage->FillFull(0xFF000000u);
    gpMainWindow->ResetLossTime();
    return true;
}

void CDIBMovieScreen::Release() {
    PK_TRACE();
    CDIBBaseScreen::Release();
    delete mpImage;
    mpImage = nullptr;
}

bool CDIBMovieScreen::Play() { return false; }

void CDIBMovieScreen::Move() {
    PK_TRACE();
    gpMainWindow->ChangeCursor(0);
    switch (mStep) {
    case 0:
        mStep = 1;
        // Play returns false, so this path ends the screen on the first frame.
        if (!Play()) {
            OnEnd();
            return;
        }
        break;
    case 1:
        // Without a player there is nothing to wait for.
        mStep = 2;
        break;
    case 2:
        mStep = 3;
        break;
    case 3:
        OnEnd();
        break;
    // The done step and any unknown step do nothing, so OnEnd is not repeated.
    default:
        break;
    }
}

void CDIBMovieScreen::Draw(CDIBImage* target) {
    if (mpImage && target) mpImage->Copy(target, 0, 0, 0, 0, kWidth, kHeight);
}

void CDIBMovieScreen::CopyImage(CDIBImage* target) {
    if (mpImage && target) mpImage->Copy(target, 0, 0, 0, 0, kWidth, kHeight);
}

void CDIBMovieScreen::OnEnd() {
    PK_TRACE();
    // The step is set before the flow lookup, so Move stops advancing even when no flow exists.
    mStep = kStepDone;
    CRootFlow* flow = gpMainWindow->GetRootFlow();
    if (!flow) return;
    const EffectParam fade = EffectParam::Make(kEffectFade, kFadeMs);
    BGMChangeParam music;
    music.flags = BGMChangeParam::kPlay;
    music.wait = 0;
    music.fadeIn = kFadeMs;
    music.fadeOut = 0;
    std::memcpy(music.name, mStart.returnMusic, sizeof mStart.returnMusic);
    // Music is passed only when a return name was given. Otherwise null keeps the current music.
    flow->ReturnScreen(fade, &fade, mStart.returnMusic[0] ? &music : nullptr, 1);
}
