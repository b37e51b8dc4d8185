// The main window's life: start-up in a fixed order, the frame, the close
// question and the orderly teardown.

#include "app/MainWindow_local.h"

#include <cstdio>
#include <cstring>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "base/Trace.h"
#include "flow/RootFlow.h"
#include "graphics/sprite/SpriteCache.h"
#include "input/Input.h"
#include "platform/Font.h"
#include "platform/Sjis.h"
#include "platform/System.h"
#include "platform/Text.h"
#include "present/DIBScreenBuffer.h"
#include "resources/FileJoin.h"
#include "message/DIBMesWnd.h"
#include "scenario/DIBSnrScreen.h"
#include "scenario/SetupReader.h"
#include "scenario/SnrBuffer.h"
#include "screens/conf/DIBConfScreen.h"
#include "screens/saveload/SaveLoadSetup.h"
#include "screens/title/DIBTitleScreen.h"
#include "save/SaveData.h"
#include "sound/BGMBuffer.h"
#include "sound/DSound.h"
#include "sound/SEBuffer.h"
#include "sound/VoiceBuffer.h"
#include "transition/EffectParam.h"
#include "ui/DIBBaseScreen.h"

namespace {

constexpr int32_t kClientWidth = 800;
constexpr int32_t kClientHeight = 600;
constexpr int32_t kFrameMs = 30;

}  // namespace

CMainWindowLocal::CMainWindowLocal() = default;

CMainWindowLocal::~CMainWindowLocal() {
    // OnDestroy normally ran with the window; a half-finished start-up still frees everything.
    if (HasWindow()) DestroyWnd();
    else OnDestroy();
}

namespace {

}  // namespace

bool CMainWindowLocal::Create() {
    PK_TRACE();
    platform::System* sys = platform::GetSystem();
    if (!sys) return false;

    // Position: the saved outer top-left, else centred on the desktop. A
    // value that is not two numbers counts as missing; one on no display (an
    // unplugged monitor) centres the window.
    platform::DisplayInfo desk;
    if (!sys->GetDesktop(desk)) return false;
    ReadDisplaySettings();
    sys->SetScaling(mDisplay.integerScale, static_cast<platform::ScaleFilter>(mDisplay.filter));
    int32_t clientW = kClientWidth, clientH = kClientHeight;
    GetZoomClientSize(clientW, clientH);
    int32_t x = desk.left + (desk.width - clientW) / 2;
    int32_t y = desk.top + (desk.height - clientH) / 2;
    {
        const std::string pos = mSettings.GetString("MainWindow", "Pos", "");
        int px, py;
        if (std::sscanf(pos.c_str(), "%d,%d", &px, &py) == 2 && sys->IsOnDisplay(px, py)) {
            x = px;
            y = py;
        }
    }

    for (int32_t i = 0; i < kArcCount; ++i) {
        mpFileJoin[i] = new CFileJoin;
        if (!mpFileJoin[i]->Initialize(mInstPath.c_str(), kArchives[i].name, kArchives[i].ext)) {
            // "MainWindow:FileJoin\n連結ファイル %s を読み込めません。"
            ErrorMsg("MainWindow:FileJoin\n\x98" "A\x8C\x8B\x83t\x83@\x83" "C\x83\x8B %s \x82\xF0\x93\xC7\x82\xDD\x8D\x9E"
                     "\x82\xDF\x82\xDC\x82\xB9\x82\xF1\x81" "B",
                     kArchives[i].name);
            PostClose();
            return false;
        }
    }

    mpSaveData = new CSaveData;
    mpSaveData->Initialize();
    mpSaveData->ReadConfigEx();

    // Display probe: a window fits on any desktop of at least 850 × 650; the
    // full-screen form is the desktop's own, so it is always possible.
    mWindowPossible = desk.width >= 850 && desk.height >= 650 && desk.bitsPerPixel >= 16;
    mFullScreenPossible = true;
    SaveConfigRecord& config = mpSaveData->Config();
    // The command line chooses this run's form.
    if (mOptions.fullScreen >= 0) config.fullScreen = static_cast<uint8_t>(mOptions.fullScreen);
    if (config.fullScreen && !mFullScreenPossible) config.fullScreen = 0;
    if (!config.fullScreen && !mWindowPossible) config.fullScreen = 1;
    mFullScreenNow = false;

    // The outer top-left and the zoom's client size, also for a start in full screen.
    mWindowRect[0] = x;
    mWindowRect[1] = y;
    mWindowRect[2] = x + clientW;
    mWindowRect[3] = y + clientH;
    if (!CreateWnd(GetTitle(), x, y, kClientWidth, kClientHeight)) return false;
    if (clientW != kClientWidth || clientH != kClientHeight) sys->SetClientSize(clientW, clientH);

    platform::SetFontFile(mGameConfig.fontFile);
    mpSpriteCache = new CSpriteCache;
    if (!mpSpriteCache->Initialize(mpFileJoin[kArcMGD])) return false;
    mpScreenBuffer = new CDIBScreenBuffer;
    if (!mpScreenBuffer->Initialize()) return false;
    mpInput = new CInput;
    if (!mpInput->Initialize(mpFileJoin[kArcDATA])) return false;

    // Sound: the device (without one the players stay silent), the sound
    // effects with the system sounds, then the music.
    mpDSound = new CDSound;
    if (!mpDSound->Initialize(44100, 2, 16)) {
        delete mpDSound;
        mpDSound = nullptr;
    }
    mpSEBuffer = new CSEBuffer;
    if (!mpSEBuffer->Initialize(mpDSound, mpFileJoin[kArcSE])) return false;
    mpSEBuffer->SetMute(!config.seOn);
    mpSEBuffer->SetVolume(config.seVolume);
    if (mpSaveData->ConfigExt().systemSE) {
        for (int32_t i = 0; i < 3; ++i) {
            const std::string& name = mGameConfig.systemSE[i];
            mSysSE[i] = name.empty() ? 0 : mpSEBuffer->Read(name.c_str());
        }
    }
    mpBGMBuffer = new CBGMBuffer;
    if (!mpBGMBuffer->Initialize(mpDSound, mpFileJoin[kArcBGM])) return false;
    mpBGMBuffer->SetMute(!config.bgmOn);
    mpBGMBuffer->SetVolume(config.bgmVolume);
    mpVoiceBuffer = new CVoiceBuffer;
    if (!mpVoiceBuffer->Initialize(mpFileJoin[kArcVOICE])) return false;

    // The monitor comes before the first screen, so that it also sees a
    // scenario started from the command line begin.
    mMonitor.Load(mOptions.monitor,
                  mSettings.GetInt("MainWindow", "DebugWndAttach", 0) != 0 ? sys->NativeWindow() : nullptr);

    // Every entry starts as the arrow, and entry 0 is shown.
    mCursorIndex = 0;
    for (CursorEntry& e : mCursors) e = CursorEntry{};
    mShownSystem = true;
    mShownCursor = 0;
    sys->SetSystemCursor(0);

    // Full screen before the window is first shown, so that no window flashes.
    if (config.fullScreen) SetDisplayMode(1);
    config.fullScreen = mFullScreenNow;
    StartGame();
    sys->ShowWindow();
    // A window that is shown is the active one until the desktop says otherwise.
    mWindowActive = mAppActive = mLastActivity = true;
    mDeactivated = 0;
    ApplyActivity(true);
    return true;
}

void CMainWindowLocal::ReadDisplaySettings() {
    mDisplay = DisplaySettings::Read(mSettings);
    if (!mOptions.zoom.empty()) DisplaySettings::ParseZoom(mOptions.zoom, false, mDisplay);
    if (mOptions.integerScale) mDisplay.integerScale = true;
}

void CMainWindowLocal::ApplyActivity(bool active) {
    platform::System* sys = platform::GetSystem();
    if (!sys) return;
    // No screen takes typed text, so no input method composes over the game.
    sys->SetTextInput(false);
    sys->SetScreenSaverAllowed(!active);
}

CDIBBaseScreen* CMainWindowLocal::GetStartGameScreen() {
    PK_TRACE();
    // The screens' set-up tables, once per process, before any screen exists.
    CDIBTitleScreen::SetupStatic();
    CDIBConfScreen::SetupStatic();
    SaveLoadSetupStatic();
    CDIBMesWnd::SetupStatic();
    if (mFirstScreenFactory) return mFirstScreenFactory();
    if (mOptions.scenario.empty() && mOptions.loadSlot < 0) return CreateTitleScreen(0);
    // The scenario named on the command line, started as New game starts
    // one, without music to return to; or the slot named there, loaded.
    SnrStartParam start;
    platform::SjisCopyCut(start.name, sizeof start.name, mOptions.scenario.empty() ? "START" : mOptions.scenario.c_str());
    if (mOptions.loadSlot >= 0) {
        // As a load from the save/load screen: no replay, the saved game's
        // own scenario, and the title music to return to.
        mpSaveData->ReplayFlag() = 0;
        start.load = 1;
        start.slot = mOptions.loadSlot;
        std::strcpy(start.returnMusic, "M01");
        CSetupReader title;
        if (title.Open("TITLE")) {
            if (CSnrBuffer* b = title.Rewind()) b->GetSetupParam(0, 3, "S", {start.returnMusic});
        }
    }
    auto* screen = new CDIBSnrScreen(nullptr);
    if (!screen->Initialize(start)) {
        delete screen;
        return nullptr;
    }
    return screen;
}

CDIBBaseScreen* CMainWindowLocal::CreateTitleScreen(int32_t startMode) {
    PK_TRACE();
    auto* screen = new CDIBTitleScreen(nullptr);
    if (!screen->Initialize(startMode)) {
        delete screen;
        return nullptr;
    }
    return screen;
}

void CMainWindowLocal::StartGame() {
    PK_TRACE();
    mpRootFlow = new CRootFlow;
    if (!mpRootFlow->Initialize()) {
        // A half-made flow is never moved.
        delete mpRootFlow;
        mpRootFlow = nullptr;
    }
    CDIBBaseScreen* first = mpRootFlow ? GetStartGameScreen() : nullptr;
    if (!first) {
        mCloseWithoutPrompt = true;
        PostClose();
        return;
    }
    EffectParam effect;
    first->GetCallEffectParam(&effect);
    // A loaded game comes in as a load from the save/load screen does: a 1 ms cut.
    if (effect.type == kEffectNone || mOptions.loadSlot >= 0) effect = EffectParam::Make(kEffectBlt, 1);
    mpRootFlow->ChangeScreen(effect, nullptr, nullptr, first, false);
    mRunning = true;
    mLastFrameTime = platform::GetSystem()->Milliseconds();
}

bool CMainWindowLocal::OnIdle() {
    PK_TRACE();
    if (!mpRootFlow) return false;
    platform::System* sys = platform::GetSystem();
    const bool moviePlaying = false;
    const uint32_t now = sys->Milliseconds();
    const uint32_t d = now - mLastFrameTime;
    if (d >= static_cast<uint32_t>(kFrameMs)) {
        mOverrun = static_cast<int32_t>(std::min<uint32_t>(d - kFrameMs, kFrameMs));
    } else if (!moviePlaying) {
        // Not yet time: wait for the rest of the frame (or an event), never spin.
        sys->WaitForEvents(kFrameMs - d);
        return false;
    } else {
        mOverrun = 0;
    }
    if (mOverrun > kFrameMs) mOverrun = kFrameMs;
    mLastFrameTime = now;
    ++mFrameCount;
    RunFrame(kFrameMs + mOverrun);

    if (!moviePlaying) {
        const uint32_t spent = sys->Milliseconds() - mLastFrameTime;
        if (spent < static_cast<uint32_t>(kFrameMs)) sys->WaitForEvents(kFrameMs - spent);
    }
    return true;
}

FrameRecord CMainWindowLocal::MakeFrameRecord(int32_t step) const {
    const ConfigEx& ext = mpSaveData->ConfigExt();
    return FrameRecord::Make(step, ext.frameSpeed, mpInput->CheckKeyTbl(kKeyTblTransitionSkip), ext.noneEffect);
}

void CMainWindowLocal::RunFrame(int32_t step, const FrameStage* stage) {
    PK_TRACE();
    mFrame.step = step;
    if (mPaused || !mpRootFlow) return;
    mpInput->Poll();
    // After the poll: the skip keys of this frame are known.
    mFrame = MakeFrameRecord(step);
    const bool altHeld = mpInput->GetKey(kKeyLAlt).held || mpInput->GetKey(kKeyRAlt).held;
    const bool altEnter = mpSaveData->ConfigExt().altAndEnter && altHeld && mpInput->GetKey(kKeyEnter).pressed;
    // F11 always toggles; Alt+Enter when the settings allow it. That frame draws nothing new.
    if (altEnter || mToggleRequested) {
        mToggleRequested = false;
        SetDisplayMode(mFullScreenNow ? 0 : 1);
        mpSaveData->Config().fullScreen = mFullScreenNow;
    } else {
        // A background write of CONFIG.SAV that failed is told here, on the main thread.
        mpSaveData->CheckWriteFailure();
        mpScreenBuffer->BeginFrame(mFrame.step);
        mpSEBuffer->Move(mFrame.step);
        mpBGMBuffer->SetSmallVolume(mpSaveData->ConfigExt().bgmSmallVolume);
        mpBGMBuffer->Move(mFrame);
        if (mRunning) {
            if (stage) stage->move();
            else mpRootFlow->Move();
            if (mRunning) mpScreenBuffer->MakeUpdateList();
        }
        if (stage) stage->draw(mpScreenBuffer->GetBackImage());
        else mpRootFlow->Draw(mpScreenBuffer->GetBackImage());
    }
    // A frame in which nothing changed reaches no window.
    mpScreenBuffer->Present();
}

void CMainWindowLocal::EndGame() {
    PK_TRACE();
    delete mpRootFlow;
    mpRootFlow = nullptr;
}

void CMainWindowLocal::PauseGame(bool pause) {
    PK_TRACE();
    if (pause) {
        if (++mPauseCount > 1) return;
    } else {
        if (--mPauseCount > 0) return;
    }
    if (mpSEBuffer) mpSEBuffer->SetPause(pause);
    if (mpBGMBuffer) mpBGMBuffer->SetPause(pause);
    mPaused = pause;
    if (platform::System* sys = platform::GetSystem()) mLastFrameTime = sys->Milliseconds();
}

void CMainWindowLocal::PlaySysSE(int32_t index) {
    PK_TRACE();
    if (index < 0 || index > 2) return;
    ++mSysSERequests[index];
    if (mSysSE[index] == 0 || !mpSEBuffer) return;
    mpSEBuffer->Play(mSysSE[index], 0, false);
}

void CMainWindowLocal::OnDestroy() {
    PK_TRACE();
    mMonitor.Release();
    EndGame();
    platform::System* sys = platform::GetSystem();
    if (HasWindow() && sys) {
        // The desktop as it was: the window form first, so that the place and
        // size written are the window's, then the pointer and the screen saver.
        if (mFullScreenNow) SetDisplayMode(0);
        else KeepResizedZoom();
        std::vector<std::array<std::string, 3>> keys;
        // Only a window on a desktop that lets windows be placed has a place worth finding again.
        if (sys->KeepsWindowPosition()) {
            char pos[32];
            std::snprintf(pos, sizeof pos, "%d,%d", mWindowRect[0], mWindowRect[1]);
            keys.push_back({"MainWindow", "Pos", pos});
        }
        if (mZoomResized) keys.push_back({"Display", "Zoom", mDisplay.ZoomText()});
        if (!keys.empty()) mSettings.WriteStrings(keys);
        if (mpSaveData) {
            mpSaveData->WriteConfigEx();
            // After the writer thread's last load point, the shutdown's own write.
            mpSaveData->FlushConfig();
            mpSaveData->SaveConfig();
        }
    }
    ReleaseCursors();
    if (sys) sys->SetScreenSaverAllowed(true);
    delete mpSaveData;
    mpSaveData = nullptr;
    delete mpVoiceBuffer;
    mpVoiceBuffer = nullptr;
    delete mpBGMBuffer;
    mpBGMBuffer = nullptr;
    if (mpSEBuffer) {
        for (int32_t& id : mSysSE) {
            mpSEBuffer->Free(id);
            id = 0;
        }
    }
    delete mpSEBuffer;
    mpSEBuffer = nullptr;
    delete mpDSound;
    mpDSound = nullptr;
    delete mpInput;
    mpInput = nullptr;
    delete mpScreenBuffer;
    mpScreenBuffer = nullptr;
    delete mpSpriteCache;
    mpSpriteCache = nullptr;
    for (CFileJoin*& archive : mpFileJoin) {
        delete archive;
        archive = nullptr;
    }
    PostQuit(0);
}

void CMainWindowLocal::OnClose() {
    PK_TRACE();
    platform::System* sys = platform::GetSystem();
    if (!mCloseWithoutPrompt && mpRootFlow && mpRootFlow->GetCurrentScreen() && sys) {
        PauseGame(true);
        const bool wasFull = mFullScreenNow;
        if (wasFull) ChangeActivate(false);
        // "終了しますか？"
        const platform::BoxResult r =
            sys->MessageBox("\x8FI\x97\xB9\x82\xB5\x82\xDC\x82\xB7\x82\xA9\x81H", GetTitle(), platform::BoxKind::Question);
        if (r != platform::BoxResult::Yes) {
            if (wasFull) sys->RestoreWindow();
            PauseGame(false);
            return;
        }
        EndGame();
    }
    DestroyWnd();
}

void CMainWindowLocal::OnMove(int32_t x, int32_t y) {
    PK_TRACE();
    platform::System* sys = platform::GetSystem();
    if (mFullScreenNow || !sys || sys->IsMinimized()) return;
    platform::Rect r;
    if (sys->GetWindowRect(r)) {
        mWindowRect[0] = r.left;
        mWindowRect[1] = r.top;
        mWindowRect[2] = r.right;
        mWindowRect[3] = r.bottom;
    } else {
        mWindowRect[0] = x;
        mWindowRect[1] = y;
    }
}

void CMainWindowLocal::OnActivate(bool active, bool minimized) {
    PK_TRACE();
    const bool activity = active && !minimized;
    if (activity != mLastActivity) {
        platform::System* sys = platform::GetSystem();
        if (mpInput) {
            mpInput->Clear();
            mpInput->SetActive(activity);
            if (activity && sys) mpInput->SetActivationTime(sys->Milliseconds());
        }
        if (mpScreenBuffer) mpScreenBuffer->AddDirtyAll();
        // Every player that exists pauses while the game is inactive.
        if (!mpSaveData || !mpSaveData->ConfigExt().nonePause) {
            if (mpSEBuffer) mpSEBuffer->SetPause(!activity);
            if (mpBGMBuffer) mpBGMBuffer->SetPause(!activity);
        }
        ApplyActivity(activity);
    }
    if (!active) {
        mWindowActive = false;
        if (!mAppActive) ChangeActivate(false);
    } else if (!minimized) {
        mWindowActive = true;
        if (mAppActive) ChangeActivate(true);
    }
    mLastActivity = activity;
    if (!mpSaveData || !mpSaveData->ConfigExt().nonePause) mRunning = activity;
}

void CMainWindowLocal::OnActivateApp(bool active) {
    PK_TRACE();
    mAppActive = active;
    if (mAppActive && mWindowActive) ChangeActivate(true);
    if (!mAppActive && !mWindowActive) ChangeActivate(false);
}

void CMainWindowLocal::OnEraseBkGnd() {
    PK_TRACE();
    if (mpScreenBuffer) mpScreenBuffer->AddDirtyAll();
}

void CMainWindowLocal::OnPaint() {
    PK_TRACE();
    // The erase before it marked the whole picture dirty, so this reaches the window.
    if (mpScreenBuffer) mpScreenBuffer->Present();
    else CAppBaseWindow::OnPaint();
}

void CMainWindowLocal::OnMouseWheel(uint16_t keyFlags, int16_t delta, int32_t x, int32_t y) {
    PK_TRACE();
    if (mpInput) mpInput->OnMouseWheel(keyFlags, delta, x, y);
}

void CMainWindowLocal::OnChar(uint16_t sjisChar) {
    PK_TRACE();
    if (mpInput) mpInput->OnChar(sjisChar);
}

void CMainWindowLocal::OnFullScreenChange(bool fullScreen) {
    PK_TRACE();
    // Full-screen now and the configuration's flag always mirror the window.
    mFullScreenNow = fullScreen;
    if (mpSaveData) mpSaveData->Config().fullScreen = fullScreen;
    if (mpScreenBuffer) mpScreenBuffer->AddDirtyAll();
}

void CMainWindowLocal::OnToggleFullScreen() {
    PK_TRACE();
    // Taken by the next frame, on the path of Alt+Enter.
    mToggleRequested = true;
}
