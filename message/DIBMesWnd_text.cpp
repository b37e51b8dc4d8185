// CDIBMesWnd: the text engine. It plays the put list from the play
// position: types runs of characters at the text speed, waits at click
// marks and page ends, scrolls full pages away and ends the message.
#include <algorithm>
#include <cstring>

#include "base/MainWindow.h"
#include "base/Trace.h"
#include "message/DIBMesWnd.h"
#include "save/SaveData.h"
#include "ui/DIBBaseCtrl.h"

namespace {

// The auto timer never runs further below zero than this, however long a
// wait lasts.
constexpr int32_t kTimerFloor = -1000000;

int32_t Step() { return gpMainWindow->GetFrameStep(); }

int32_t Clamp255(int32_t v) { return std::clamp(v, 0, 255); }

}  // namespace

bool CDIBMesWnd::IsRead() {
    CSaveData* save = gpMainWindow->GetSaveData();
    return mMessageId >= 0 && save && save->CheckKidokuFlag(mMessageId);
}

void CDIBMesWnd::MoveText() {
    PK_TRACE();
    // The wheel would open the backlog, which holds nothing yet.
    do {
        mContinue = false;
        if (mPlayPos < 0 || mPlayPos >= kPutRecords) {
            mEnd = false;
            break;
        }
        switch (mpPut[mPlayPos].kind) {
            case PUT_NULL:
                if (mMessageId >= 0) {
                    if (CSaveData* save = gpMainWindow->GetSaveData()) save->SetKidokuFlag(mMessageId);
                }
                mEnd = false;
                break;
            case PUT_PAGE: MovePutPage(); break;
            case PUT_WORD: MovePutWord(); break;
            case PUT_CLEAR: MovePutClear(); break;
            case PUT_CLICK: MovePutClick(); break;
            case PUT_LOGON:
                mLogging = true;
                ++mPlayPos;
                mContinue = true;
                break;
            case PUT_LOGOFF:
                mLogging = false;
                ++mPlayPos;
                mContinue = true;
                break;
            default:
                // Marks without a meaning (function codes 5 to 9 and 12 to
                // 99) are passed over, or the message would never end.
                ++mPlayPos;
                mContinue = true;
                break;
        }
    } while (mContinue);
    if (mAuto) mAutoTimer = std::max(mAutoTimer - Step(), kTimerFloor);
    UpdataNameVB();
}

bool CDIBMesWnd::OnClickWait() {
    CSaveData* save = gpMainWindow->GetSaveData();
    const int32_t skipMode = save ? save->Config().skipMode : 1;
    if (mSkip && (skipMode == 0 || IsRead())) return true;
    if (mCtrl) return true;
    if (mShift && IsRead()) return true;
    if (mAdvance && !IsForcusInAll()) {
        // The click is used up: it ends this wait and nothing else this frame.
        mAdvance = false;
        mClicked = true;
        return true;
    }
    return mAuto && mAutoTimer <= 0;
}

void CDIBMesWnd::MovePutWord() {
    PK_TRACE();
    CSaveData* save = gpMainWindow->GetSaveData();
    const int32_t speed = save ? Clamp255(save->Config().textSpeed) : 128;
    const int32_t s = std::max(speed * 100 / 255, 10);
    mContinue = false;
    mClicked = false;
    int32_t run = 0;
    while (mPlayPos + run < kPutRecords && mpPut[mPlayPos + run].kind == PUT_WORD) ++run;
    if (mProgress == 0) {
        mTarget = 10 * run;
        mDrawn = 0;
    }
    if (mSkip || mCtrl) {
        mProgress = mTarget;
        mContinue = true;
    } else if (mAdvance && !IsForcusInAll() && mProgress < mTarget) {
        // A click finishes the run; it is used up.
        mAdvance = false;
        mProgress = mTarget;
    }
    if (s == 100) {
        mProgress = mTarget;
        mContinue = true;
    }
    if (mDrawn > 0 || mProgress < mTarget) {
        const int32_t n = std::min(mProgress / 10, run) - mDrawn;
        if (n > 0) {
            UpdateTextImage(mPlayPos + mDrawn, n, false);
            mDrawn += n;
        }
    } else {
        UpdateTextImage(mPlayPos, run, false);
        mDrawn = run;
    }
    UpdateWndImage(false);
    if (mProgress < mTarget) {
        const int64_t next = int64_t{mProgress} + int64_t{s} * Step() / 100;
        mProgress = static_cast<int32_t>(std::min<int64_t>(next, mTarget));
        return;
    }
    PushBLBuffer(mPlayPos, mDrawn);
    mPlayPos += mDrawn;
    mProgress = 0;
}

void CDIBMesWnd::MovePutClick() {
    mWaitIconShown = true;
    mContinue = false;
    if (OnClickWait()) {
        ++mPlayPos;
        mContinue = true;
        mWaitIconShown = false;
    }
}

void CDIBMesWnd::MovePutPage() {
    PK_TRACE();
    const MesWndSetup& s = Setup();
    mContinue = false;
    switch (mPageState) {
        case 0:
            mWaitIconShown = true;
            if (OnClickWait()) {
                mWaitIconShown = false;
                mClicked = false;
                AddBLBuffer();
                UpdateEnableBLUpDownBtn();
                mPageClock = 0;
                mScrollOffset = 0;
                mPageState = 1;
            }
            break;
        case 1:
            // The scroll keeps its own time even when skipping.
            if (mPageClock < s.scrollMs) {
                mPageClock = static_cast<int32_t>(std::min<int64_t>(int64_t{mPageClock} + Step(), s.scrollMs));
                const int64_t height = mpTextImage[mCurText]->GetHeight();
                mScrollOffset = static_cast<int32_t>(height * mPageClock / s.scrollMs);
                UpdateWndImage(true);
            } else {
                mScrollOffset = 0;
                mPageState = 2;
            }
            break;
        default:
            ++mPlayPos;
            mAutoTimer = CalcAutoTime(mPlayPos);
            mPageState = 0;
            ClearText(false);
            UpdateWndImage(true);
            break;
    }
}

void CDIBMesWnd::MovePutClear() {
    PK_TRACE();
    AddBLBuffer();
    UpdateEnableBLUpDownBtn();
    // The rest of the message moves to the start of the list.
    int32_t end = mPlayPos + 1;
    while (end < kPutRecords && mpPut[end].kind != PUT_NULL) ++end;
    const bool ended = end < kPutRecords;
    const int32_t count = (ended ? end + 1 : kPutRecords) - (mPlayPos + 1);
    std::memmove(mpPut, mpPut + mPlayPos + 1, sizeof(PutRecord) * static_cast<size_t>(count));
    if (!ended) mpPut[count] = PutRecord{};
    mPlayPos = 0;
    ClearText(false);
    UpdateWndImage(true);
    mClicked = false;
    mContinue = true;
}

int32_t CDIBMesWnd::CalcAutoTime(int32_t pos) const {
    const MesWndSetup& s = Setup();
    CSaveData* save = gpMainWindow->GetSaveData();
    const int64_t speed = save ? Clamp255(save->Config().autoSpeed) : 128;
    int64_t n = 0;
    for (int32_t i = std::max(pos, 0); i < kPutRecords; ++i) {
        const int32_t kind = mpPut[i].kind;
        if (kind == PUT_PAGE || kind == PUT_CLICK || kind == PUT_NULL) break;
        ++n;
    }
    int64_t t = (255 - speed) * s.autoPerRecord * n / 255;
    if (t >= s.autoMax) t = s.autoMax;
    t = std::max<int64_t>(t, s.autoMin);
    return static_cast<int32_t>(std::clamp<int64_t>(t, INT32_MIN, INT32_MAX));
}

void CDIBMesWnd::PushBLBuffer(int32_t first, int32_t count) {
    (void)first;
    (void)count;
}

void CDIBMesWnd::AddBLBuffer() {}

void CDIBMesWnd::UpdateEnableBLUpDownBtn() {
    // An empty backlog: no page to go back to, none to go forward to.
    if (CDIBBaseCtrl* voice = GetCtrl(kMesVOICE)) voice->SetEnable(mVoiceName[0] != '\0');
    if (CDIBBaseCtrl* prev = GetCtrl(kMesBLPREV)) prev->SetEnable(false);
    if (CDIBBaseCtrl* next = GetCtrl(kMesBLNEXT)) next->SetEnable(false);
}

void CDIBMesWnd::UpdateEnableQLoadBtn() {
    // Quick load comes with the save screens.
    if (CDIBBaseCtrl* qload = GetCtrl(kMesQLOAD)) qload->SetEnable(false);
}
