/*
 * Drives every change of screen in three steps. ChangeScreen or ReturnScreen snapshots the
 * outgoing screen into mpOVImage[0], StartChange puts the incoming screen (or a fill colour) into
 * mpOVImage[1] and starts the overlap effect, and Move advances the effect and the music state
 * machine each frame. When both are done, Move hands over to the next screen and either stacks the
 * old one or queues it for deletion. In a deferred change the first half runs to the fill colour
 * and Move starts the second half once the music is ready. Initialize must succeed first, because
 * changes are refused while mpOVImage[0] is null.
 */
#include "flow/RootFlow.h"

#include "base/MainWindow.h"
#include "base/Trace.h"
#include "graphics/image/DIBImage.h"
#include "present/DIBScreenBuffer.h"
#include "scenario/SnrBuffer.h"
#include "sound/BGMBuffer.h"
#include "transition/DIBOverlap.h"
#include "ui/DIBBaseScreen.h"

namespace {

constexpr int32_t kWidth = 800;
constexpr int32_t kHeight = 600;

// May return null, so every caller checks before using it.
CBGMBuffer* Music() { return gpMainWindow->GetBGMBuffer(); }

}  // namespace

// The destructor calls Release with the class qualified, so CRootFlow's own cleanup runs here.
CRootFlow::~CRootFlow() { CRootFlow::Release(); }

bool CRootFlow::Initialize() {
    PK_TRACE();
    // Releasing first lets Initialize be called again without leaking the previous images and
    // screens.
    Release();
    {
        // START is read only to prove the data is readable, and the buffer is dropped at once.
        CSnrBuffer start;
        if (!start.Read("START")) {
            // "データを読み込めませんでした。"
            gpMainWindow->ErrorMsg("%s", "\x83" "f\x81[\x83^\x82\xF0\x93\xC7\x82\xDD\x8D\x9E\x82\xDF\x82\xDC\x82\xB9"
                                         "\x82\xF1\x82\xC5\x82\xB5\x82\xBD\x81" "B");
            return false;
        }
    }
    // `failed` names the first object that could not be made. Later steps are skipped, and what
    // was already made stays until Release.
    const char* failed = nullptr;
    mpBackImage = new CDIBImage;
    if (!mpBackImage->Create(kWidth, kHeight)) failed = "mpBackImage";
    if (!failed) mpOverlap = new CDIBOverlap;
    for (CDIBImage*& image : mpOVImage) {
        if (failed) break;
        image = new CDIBImage;
        if (!image->Create(kWidth, kHeight)) failed = "mpOVImage";
    }
    if (failed) {
        gpMainWindow->ErrorMemory("CRootFlow", failed);
        return false;
    }
    return true;
}

void CRootFlow::Release() {
    PK_TRACE();
    DeleteDiscarded();
    delete mpCurrent;
    mpCurrent = nullptr;
    delete mpNext;
    mpNext = nullptr;
    for (int32_t i = 0; i < mStackCount; ++i) delete mpStack[i];
    mStackCount = 0;
    delete mpBackImage;
    mpBackImage = nullptr;
    delete mpOverlap;
    mpOverlap = nullptr;
    for (CDIBImage*& image : mpOVImage) {
        delete image;
        image = nullptr;
    }
    mChanging = false;
    mMusicPending = false;
}

bool CRootFlow::IsTransitionActive() const { return mpOverlap && mpOverlap->IsActive(); }

void CRootFlow::Discard(CDIBBaseScreen* screen) {
    if (screen) mDiscarded.push_back(screen);
}

void CRootFlow::DeleteDiscarded() {
    for (CDIBBaseScreen* s : mDiscarded) delete s;
    mDiscarded.clear();
}

// Without both images no effect starts; Move then sees no active transition and treats that half
// as ended.
void CRootFlow::StartTransition(const EffectParam& effect) {
    if (mpOverlap && mpOVImage[0] && mpOVImage[1]) mpOverlap->InitEffect(mpOVImage[0], mpOVImage[1], effect);
}

void CRootFlow::StartChange(const EffectParam& effect, const EffectParam* deferred, const BGMChangeParam* music) {
    mChanging = true;
    if (!deferred) {
        if (mpNext) {
            // A screen brought back from the stack resumes as it was.
            if (!mReturning) mpNext->OnChangeScreen1st();
            mpNext->CopyImage(mpOVImage[1]);
        } else {
            mpOVImage[1]->FillFull(0xFF000000u);
        }
        StartTransition(effect);
        mDeferred = false;
    } else {
        mpOVImage[1]->FillFull(mFillColor);
        StartTransition(effect);
        mDeferred = true;
        mDeferredEffect = *deferred;
    }
    if (music) {
        mMusic = *music;
        // Forces NUL termination of the name copied from the caller.
        mMusic.name[sizeof mMusic.name - 1] = 0;
        mMusicPending = true;
        mMusicWait = 0;
        mSkip = false;
        mMusicState = 0;
        if ((mMusic.flags & BGMChangeParam::kPlay) && Music()) Music()->Cache(mMusic.name);
    } else {
        mMusicPending = false;
    }
}

// Refuses when a change is already running, before Initialize, or when keepCurrent would push onto
// a full stack of 256.
void CRootFlow::ChangeScreen(const EffectParam& effect, const EffectParam* deferred, const BGMChangeParam* music,
                             CDIBBaseScreen* next, bool keepCurrent) {
    PK_TRACE();
    // The flow owns `next` from here on, also when it refuses the change.
    if (mChanging || !mpOVImage[0] || (keepCurrent && mpCurrent && mStackCount >= kStackSize)) {
        Discard(next);
        return;
    }
    // A change that does not keep the current screen also drops the whole stack.
    if (!keepCurrent) {
        for (int32_t i = 0; i < mStackCount; ++i) Discard(mpStack[i]);
        mStackCount = 0;
    }
    mpNext = next;
    mKeepCurrent = keepCurrent;
    mReturning = false;
    if (mpCurrent) mpCurrent->CopyImage(mpOVImage[0]);
    else mpOVImage[0]->FillFull(0xFF000000u);
    StartChange(effect, deferred, music);
}

// A count of 1 returns to the top screen, and 3 discards the top two and returns to the third. A
// count of 0 or less acts like 1. If the stack runs out first, the screens already discarded stay
// discarded and no change starts.
void CRootFlow::ReturnScreen(const EffectParam& effect, const EffectParam* deferred, const BGMChangeParam* music,
                             int32_t count) {
    PK_TRACE();
    if (mChanging || !mpOVImage[0]) return;
    for (int32_t i = 0; i < count - 1; ++i) {
        if (mStackCount == 0) return;
        Discard(mpStack[--mStackCount]);
    }
    if (mStackCount == 0) return;
    mpNext = mpStack[--mStackCount];
    mpStack[mStackCount] = nullptr;
    mKeepCurrent = false;
    mReturning = true;
    if (mpCurrent) mpCurrent->CopyImage(mpOVImage[0]);
    else mpOVImage[0]->FillFull(0xFF000000u);
    StartChange(effect, deferred, music);
}

// The states run in order. 0 counts the wait in frame steps, 10 starts any fade-out, 11 waits for
// the old music to stop, 20 starts the new music, and 21 waits for its fade-in. The final state,
// 30, resets everything and clears mMusicPending. Only states 10 and 11 hold the change back.
bool CRootFlow::MoveMusic() {
    PK_TRACE();
    CBGMBuffer* bgm = Music();
    bool ready = true;
    // A skip ends any fade at once and jumps the wait to its end.
    if (mSkip) {
        if (bgm) bgm->SetFinishFade();
        mMusicWait = mMusic.wait;
    }
    switch (mMusicState) {
        case 0:
            if (mMusicWait < mMusic.wait) {
                // With a wait of 500 and a step of 16, the 32nd call reaches 500 and the next call
                // moves on to 10.
                mMusicWait = std::min(mMusicWait + gpMainWindow->GetFrame().step, mMusic.wait);
            } else {
                mMusicState = 10;
            }
            break;
        case 10:
            if ((mMusic.flags & BGMChangeParam::kFadeOut) && bgm) {
                bgm->Stop(mMusic.fadeOut);
                mMusicState = 11;
            } else {
                mMusicState = 20;
            }
            ready = false;
            break;
        case 11:
            if (bgm && (bgm->IsPlaying() || bgm->GetFadeMode() != CBGMBuffer::kFadeNone)) ready = false;
            else mMusicState = 20;
            break;
        case 20:
            if (!(mMusic.flags & BGMChangeParam::kPlay) || !bgm) {
                mMusicState = 30;
            } else if (mMusic.flags & BGMChangeParam::kRestart) {
                // Without the piece the change must not wait for it forever.
                mMusicState = bgm->Read(mMusic.name) && bgm->Play(mMusic.fadeIn, true) ? 21 : 30;
            } else if (bgm->CheckPlaying(mMusic.name)) {
                mMusicState = 30;
            } else if (bgm->Read(mMusic.name)) {
                // The state stays at 20. A later call finishes once CheckPlaying reports the name.
                bgm->Play(mMusic.fadeIn, true);
            } else {
                mMusicState = 30;
            }
            break;
        case 21:
            // The change finishes when the fade-in is over, or when the music has stopped.
            if (bgm && bgm->IsPlaying() && bgm->GetFadeMode() == CBGMBuffer::kFadeNone) mMusicState = 30;
            else if (!bgm || !bgm->IsPlaying()) mMusicState = 30;
            break;
        default:
            break;
    }
    if (mMusicState == 30) {
        mMusicState = 0;
        mSkip = false;
        mMusicPending = false;
    }
    return ready;
}

void CRootFlow::Move() {
    PK_TRACE();
    // Deleting here, at the top of a frame, means no discarded screen's code is still running.
    DeleteDiscarded();
    if (!mChanging) {
        if (mpCurrent) {
            mpCurrent->Move();
            mpCurrent->UpdateForcus();
            mpCurrent->Update();
        }
        return;
    }
    bool ready = true;
    // MoveMusic runs before the skip flag below is set, so a skip reaches the music on the next
    // frame.
    if (mMusicPending) ready = MoveMusic();

    const FrameRecord& frame = gpMainWindow->GetFrame();
    if (frame.skipEffects) {
        if (mpOverlap) mpOverlap->SetFinishNow();
        mSkip = true;
    }
    if (mpOverlap) mpOverlap->Move(frame.effectStep);

    // A transition that never started (no kind, or an unknown one) counts as ended.
    if (!IsTransitionActive()) {
        // The first half of a deferred change has ended. The second half waits until the music no
        // longer holds it back.
        if (mDeferred && ready) {
            mpOVImage[0]->FillFull(mFillColor);
            if (mpNext) {
                if (!mReturning) mpNext->OnChangeScreen1st();
                mpNext->CopyImage(mpOVImage[1]);
            } else {
                mpOVImage[1]->FillFull(0xFF000000u);
            }
            StartTransition(mDeferredEffect);
            mDeferred = false;
        } else if (!mDeferred && !mMusicPending) {
            if (mKeepCurrent && mpCurrent) {
                // ChangeScreen already refused this change if the stack was full.
                mpStack[mStackCount++] = mpCurrent;
            } else {
                Discard(mpCurrent);
            }
            mpCurrent = nullptr;
            mChanging = false;
            mReturning = false;
            if (mpNext) {
                mpNext->OnChangeScreen2nd();
                mpCurrent = mpNext;
                mpNext = nullptr;
                mpCurrent->ResetForcusInAll();
            } else {
                // A change to no screen ends the game.
                gpMainWindow->PostClose();
            }
        }
    }
    // Every frame of a running change repaints the whole screen.
    if (CDIBScreenBuffer* screen = gpMainWindow->GetScreenBuffer()) screen->AddDirtyAll();
}

void CRootFlow::Draw(CDIBImage* target) {
    PK_TRACE();
    if (!target) return;
    // While a change is running without an active transition and the next screen is not yet
    // current, nothing is drawn.
    if (IsTransitionActive()) {
        mpOverlap->Draw(target);
    } else if (mpCurrent && !mpNext) {
        // Between a finished transition and the end of its music change the
        // screen stays black; otherwise the last transition frame stays up.
        if (mMusicPending) target->FillFull(0xFF000000u);
        else mpCurrent->Draw(target);
    }
}
