// The scenario screen's life: the window beside the interpreter, the
// cursor, the frame's order, the resume of a saved game and the way out.
// The message and text commands are in DIBSnrScreen_message.cpp, the
// snapshot in DIBSnrScreen_snapshot.cpp.

#include "scenario/DIBSnrScreen.h"

#include <cstring>
#include <memory>

#include "base/MainWindow.h"
#include "base/Trace.h"
#include "flow/RootFlow.h"
#include "message/DIBMesWnd.h"
#include "platform/Sjis.h"
#include "save/SaveData.h"
#include "scenario/SnrBuffer.h"
#include "screens/select/DIBSelectScreen.h"
#include "sound/BGMBuffer.h"
#include "transition/EffectParam.h"

namespace {

// "セーブデータの読み込みに失敗しました。"
constexpr const char kTextLoadFailed[] =
    "\x83Z\x81[\x83u\x83" "f\x81[\x83^\x82\xCC\x93\xC7\x82\xDD\x8D\x9E\x82\xDD\x82\xC9\x8E\xB8\x94s\x82\xB5\x82\xDC"
    "\x82\xB5\x82\xBD\x81" "B";

// The window's cursor list entries.
constexpr int32_t kCursorNormal = 0;
constexpr int32_t kCursorHidden = 1;
constexpr int32_t kCursorWait = 2;

}  // namespace

CDIBSnrScreen::CDIBSnrScreen(CBaseGame* parent) : CDIBSnrBaseScreen(parent) {}

CDIBSnrScreen::~CDIBSnrScreen() { CDIBSnrScreen::Release(); }

bool CDIBSnrScreen::Initialize(const SnrStartParam& start) {
    PK_TRACE();
    if (!CDIBSnrBaseScreen::Initialize(start)) {
        gpMainWindow->ErrorETC("CDIBSnrScreen", "CDIBSnrBaseScreen::Initialize()");
        return false;
    }
    CSaveData* save = gpMainWindow->GetSaveData();
    if (save) save->ConfigExt().currentCharacter = 0;
    mpMesWnd = new CDIBMesWnd(this);
    if (!mpMesWnd->Initialize()) {
        gpMainWindow->ErrorETC("CDIBSnrScreen", "mpMesWnd");
        return false;
    }
    mpMesWnd->Close(false);
    mpMesWnd->SetButtonsLive(true);
    mVoiceWait = 0;
    if (mStart.load) {
        // A slot below 0 has no file; the resume then fails as a missing one would.
        mLoadSlot = mStart.slot;
        mLoadPending = true;
    } else {
        // A new game must not keep the previous game's snapshot: a save made
        // before its first load point would resume the old game with the new
        // game's variables. An empty snapshot loads through the failure path.
        if (save) save->StateSize() = 0;
        if (!StartScenario()) return false;
        mLoadSlot = -1;
        mLoadPending = false;
    }
    gpMainWindow->ResetLossTime();
    return true;
}

void CDIBSnrScreen::Release() {
    PK_TRACE();
    CDIBSnrBaseScreen::Release();
    delete mpMesWnd;
    mpMesWnd = nullptr;
    mLoadPending = false;
    mLoadFailed = false;
    mLoadSlot = -1;
}

void CDIBSnrScreen::Move() {
    PK_TRACE();
    if (mLoadFailed) {
        mLoadFailed = false;
        LeaveFailedLoad();
        return;
    }
    if (mpMesWnd) {
        int32_t cursor = kCursorNormal;
        if (!mpMesWnd->IsShown()) cursor = kCursorHidden;
        else if (mpMesWnd->IsWaitIconShown()) cursor = kCursorWait;
        gpMainWindow->ChangeCursor(cursor);
        SetCompositorSkip(mpMesWnd->IsSkip());
    }
    CDIBSnrBaseScreen::Move();
    if (mpMesWnd) mpMesWnd->Move();
}

void CDIBSnrScreen::Draw(CDIBImage* target) {
    CDIBSnrBaseScreen::Draw(target);
    if (mpMesWnd) mpMesWnd->Draw(target);
}

void CDIBSnrScreen::CopyImage(CDIBImage* target) {
    CDIBSnrBaseScreen::CopyImage(target);
    if (mpMesWnd) mpMesWnd->Blt(target);
}

void CDIBSnrScreen::OnChangeScreen1st() {
    PK_TRACE();
    CSaveData* save = gpMainWindow->GetSaveData();
    if (mLoadPending) {
        mLoadPending = false;
        const bool loaded = save && mpBuffer && save->LoadGame(mLoadSlot) &&
                            Load(save->StateBuffer(), save->StateSize());
        mLoadSlot = -1;
        if (!loaded) FailLoad();
    }
    if (save) {
        for (int32_t i = 0; i < CSaveData::kVarCount; ++i) gpMainWindow->GetMonitor().OnUpdateValue(i, save->GetVar(i));
    }
    if (mpBuffer) gpMainWindow->GetMonitor().OnSnrFileChange(mpBuffer->GetName());
}

void CDIBSnrScreen::FailLoad() {
    PK_TRACE();
    // Nothing may run without a script: the screen waits for its first Move
    // to say so and leave. The slot file stays as it is.
    mLoadFailed = true;
    mHalted = true;
    mContinue = 0;
}

void CDIBSnrScreen::LeaveFailedLoad() {
    PK_TRACE();
    gpMainWindow->ErrorMsg("%s", kTextLoadFailed);
    GoToTitle();
}

void CDIBSnrScreen::GoToTitle() {
    PK_TRACE();
    CRootFlow* flow = gpMainWindow->GetRootFlow();
    CDIBBaseScreen* title = flow ? gpMainWindow->CreateTitleScreen(1) : nullptr;
    if (!title) {
        // Without a title to go back to, the game ends as it would without a screen.
        CDIBSnrBaseScreen::MoveCmdEND();
        return;
    }
    const EffectParam effect = EffectParam::Make(kEffectFade, 1000);
    BGMChangeParam music;
    music.flags = BGMChangeParam::kFadeOut | BGMChangeParam::kPlay;
    music.wait = 0;
    music.fadeIn = 1000;
    music.fadeOut = 1000;
    std::memcpy(music.name, mStart.returnMusic, sizeof mStart.returnMusic);
    flow->ChangeScreen(effect, &effect, &music, title, false);
    mHalted = true;
    mContinue = 0;
}

void CDIBSnrScreen::MoveCmdEND() {
    PK_TRACE();
    CSaveData* save = gpMainWindow->GetSaveData();
    CRootFlow* flow = gpMainWindow->GetRootFlow();
    if (!flow) {
        CDIBSnrBaseScreen::MoveCmdEND();
        return;
    }
    if (!save || !save->ReplayFlag()) {
        // The story is over: the title's menu, with the music it was started with.
        GoToTitle();
        return;
    }
    // A scene replay goes back to the screen that started it, with its music.
    const EffectParam effect = EffectParam::Make(kEffectFade, 1000);
    BGMChangeParam music;
    music.wait = 0;
    music.fadeIn = 1000;
    music.fadeOut = 1000;
    const CBGMBuffer* bgm = gpMainWindow->GetBGMBuffer();
    if (!mStart.returnMusic[0]) {
        music.flags = BGMChangeParam::kFadeOut;
    } else if (!bgm || !bgm->CheckPlaying(mStart.returnMusic)) {
        music.flags = BGMChangeParam::kFadeOut | BGMChangeParam::kPlay;
        std::memcpy(music.name, mStart.returnMusic, sizeof mStart.returnMusic);
    }
    flow->ReturnScreen(effect, &effect, &music, 1);
    // The screen is on its way out: nothing more runs on it.
    mHalted = true;
    mContinue = 0;
}

void CDIBSnrScreen::MoveCmdSELECT() {
    PK_TRACE();
    if (!CheckParams()) return;
    auto param = std::make_unique<SelectParam>();
    std::memset(param.get(), 0, sizeof *param);
    if (!VarParam("SELECT", 0, param->resultVar)) return;
    platform::SjisCopyCut(param->overlay, sizeof param->overlay, mpBuffer->GetStringParam(Param(1)));
    param->count = IntParam(2);
    if (param->count > NumParams() - 3) {
        ErrorNumParam("SELECT", NumParams());
        return;
    }
    for (int32_t k = 0; k < param->count; ++k) {
        param->items[k] = IntParam(3 + k);
        if (param->items[k] < 0 || param->items[k] >= CSaveData::kSlotCount) {
            ErrorParam("SELECT", 4 + k);
            return;
        }
    }
    // A count below 1 is the selection screen's to refuse, with its own box.
    auto* select = new CDIBSelectScreen(this);
    CRootFlow* flow = gpMainWindow->GetRootFlow();
    if (!flow || !select->Initialize(*param)) {
        delete select;
        CDIBSnrBaseScreen::MoveCmdEND();
        return;
    }
    flow->ChangeScreen(EffectParam::Make(kEffectFade, 300), nullptr, nullptr, select, true);
    mpBuffer->NextCommand();
    mContinue = 0;
}

void CDIBSnrScreen::MoveCmdLPT() {
    PK_TRACE();
    if (!CheckParams()) return;
    // CONFIG.SAV is written by the save data's writer thread: a load point never holds the frame.
    if (CSaveData* save = gpMainWindow->GetSaveData()) save->PostConfig();
    Save(IntParam(0));
    mpBuffer->NextCommand();
    mContinue = 1;
}
