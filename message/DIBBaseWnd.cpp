#include "message/DIBBaseWnd.h"

#include "base/MainWindow.h"
#include "base/Trace.h"

CDIBBaseWnd::CDIBBaseWnd(CBaseGame* parent) : CBaseGame(parent) {}

CDIBBaseWnd::~CDIBBaseWnd() { CDIBBaseWnd::Release(); }

bool CDIBBaseWnd::Initialize() {
    PK_TRACE();
    return CBaseGame::Initialize();
}

void CDIBBaseWnd::Release() {
    PK_TRACE();
    CBaseGame::Release();
    mMoving = false;
    mElapsed = 0;
    mOpen = false;
}

void CDIBBaseWnd::Move() {
    PK_TRACE();
    MoveOpenClose();
}

void CDIBBaseWnd::Draw(CDIBImage* target) { (void)target; }

void CDIBBaseWnd::Blt(CDIBImage* target) { (void)target; }

void CDIBBaseWnd::StartMotion(bool open, bool animate) {
    mOpen = open;
    // Without motion the clock stands at its end, and the next frame ends
    // the motion like any other, so a caller waiting on IsMoving sees it end.
    mMoving = true;
    mElapsed = animate ? 0 : mDuration;
    SetAllCtrlInput(false);
}

void CDIBBaseWnd::Open(bool animate) {
    PK_TRACE();
    StartMotion(true, animate);
}

void CDIBBaseWnd::Close(bool animate) {
    PK_TRACE();
    StartMotion(false, animate);
}

void CDIBBaseWnd::MoveOpenClose() {
    PK_TRACE();
    if (!mMoving) return;
    if (mElapsed < mDuration) {
        // The main loop's own step: a window's motion does not follow the speed setting.
        const int64_t step = gpMainWindow->GetFrameStep();
        const int64_t next = int64_t{mElapsed} + step;
        mElapsed = next < mDuration ? static_cast<int32_t>(next) : mDuration;
        return;
    }
    if (mOpen) SetAllCtrlInput(true);
    mMoving = false;
}
