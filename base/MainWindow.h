#pragma once
// The main window: the one object that owns every engine service for the
// whole run. Every part of the engine reaches the services through
// gpMainWindow.

#include <cstdint>
#include <functional>
#include <string>

#include "base/AppBaseWindow.h"
#include "base/AppOptions.h"
#include "base/DebugMonitor.h"
#include "base/GameConfig.h"
#include "base/Settings.h"

class CFileJoin;
class CSpriteCache;
class CDIBScreenBuffer;
class CInput;
class CDSound;
class CSEBuffer;
class CBGMBuffer;
class CVoiceBuffer;
class CVideoPlayer;
class CSaveData;
class CRootFlow;
class CDIBBaseScreen;

// The six joined archives, in the order they are opened.
enum EArchive : int32_t {
    kArcDATA = 0,
    kArcMGD,
    kArcMSD,
    kArcSE,
    kArcBGM,
    kArcVOICE,
    kArcCount
};

class CMainWindow : public CAppBaseWindow {
public:
    CMainWindow();
    ~CMainWindow() override;

    // Creates every service in order; false aborts start-up.
    bool Create();
    // Creates the root flow and hands it the first screen.
    void StartGame();
    // One pass of the main loop: paces, moves, draws and presents a frame
    // when at least 30 ms have passed. True when a frame ran.
    bool OnIdle();
    // Deletes the root flow and with it every screen.
    void EndGame();
    // Nested pause of sound, movie and frame clock; only the outermost call acts.
    virtual void PauseGame(bool pause);
    // Forgets the lateness of the current frame (after a long load).
    void ResetLossTime();
    // Plays system sound 0 (cancel), 1 (decide) or 2 (focus) when it is loaded.
    virtual void PlaySysSE(int32_t index);
    // How often system sound `index` was asked for (loaded or not).
    int32_t GetSysSERequests(int32_t index) const { return index >= 0 && index < 3 ? mSysSERequests[index] : 0; }

    // The error boxes. They return after the player closed the box.
    void ErrorMsg(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void ErrorRead(const char* object, const char* file);
    void ErrorMemory(const char* object, const char* name);
    void ErrorETC(const char* object, const char* name);

    // Services.
    CFileJoin* GetFileJoin(int32_t archive) const {
        return archive >= 0 && archive < kArcCount ? mpFileJoin[archive] : nullptr;
    }
    CSpriteCache* GetSpriteCache() const { return mpSpriteCache; }
    CDIBScreenBuffer* GetScreenBuffer() const { return mpScreenBuffer; }
    CInput* GetInput() const { return mpInput; }
    CDSound* GetDSound() const { return mpDSound; }
    CSEBuffer* GetSEBuffer() const { return mpSEBuffer; }
    CBGMBuffer* GetBGMBuffer() const { return mpBGMBuffer; }
    CVoiceBuffer* GetVoiceBuffer() const { return mpVoiceBuffer; }
    CVideoPlayer* GetVideoPlayer() const { return mpVideoPlayer; }
    CSaveData* GetSaveData() const { return mpSaveData; }
    CRootFlow* GetRootFlow() const { return mpRootFlow; }
    CDebugMonitor& GetMonitor() { return mMonitor; }
    const CSettings& GetSettings() const { return mSettings; }
    const CGameConfig& GetGameConfig() const { return mGameConfig; }
    const CAppOptions& GetOptions() const { return mOptions; }

    // The frame step: the milliseconds handed to every Move of this frame, 30..60.
    int32_t GetFrameStep() const { return mFrameStep; }
    // Frames run so far (also while paused).
    int64_t GetFrameCount() const { return mFrameCount; }
    bool IsPaused() const { return mPaused != 0; }
    bool IsRunning() const { return mRunning != 0; }
    void SetRunning(bool running) { mRunning = running ? 1 : 0; }
    bool IsFullScreen() const { return mFullScreenNow != 0; }
    // The title string (Shift-JIS): caption, box caption, scrambling key.
    const char* GetTitle() const { return mGameConfig.title.c_str(); }
    // The installation directory, ending in '/'.
    const std::string& GetInstPath() const { return mInstPath; }
    // Where the engine writes Novel.ini, SAVE/ and PKLog.txt, ending in '/'.
    const std::string& GetWritePath() const { return mWritePath; }

    // Makes the next close skip the "quit?" question (after a fatal script error).
    void SetCloseWithoutPrompt() { mCloseWithoutPrompt = 1; }
    bool GetCloseWithoutPrompt() const { return mCloseWithoutPrompt != 0; }

    // Leaves (false) or re-enters (true) the full-screen form around boxes and deactivation.
    void ChangeActivate(bool active);
    // 0: window, 1: full screen.
    void SetDisplayMode(int32_t mode);

    // The game's cursor list: entry `index` (0..255) becomes the cursor file
    // `file` of the "DATA" archive, or standard cursor `number` (0 arrow ...
    // 15 up arrow). False for an index outside the list.
    virtual bool SetCursorList(int32_t index, const char* file);
    virtual bool SetCursorList(int32_t index, int32_t number);
    // Shows cursor `index`; screens call it every frame with the cursor they want.
    virtual void ChangeCursor(int32_t index);
    struct CursorEntry {
        uint8_t system = 1;  // 1: a standard cursor `number`; 0: the cursor file `file`
        int32_t number = 0;
        char file[64] = {};
    };
    const CursorEntry& GetCursorEntry(int32_t index) const { return mCursors[index & 0xFF]; }
    int32_t GetCursorIndex() const { return mCursorIndex; }

    // Set before Create: builds the first screen instead of the title screen
    // (tests, and the scenario start of --scenario).
    void SetFirstScreenFactory(std::function<CDIBBaseScreen*()> factory) { mFirstScreenFactory = std::move(factory); }

    void OnDestroy() override;
    void OnClose() override;
    void OnMove(int32_t x, int32_t y) override;
    void OnActivate(bool active, bool minimized) override;
    void OnActivateApp(bool active) override;
    void OnEraseBkGnd() override;
    void OnPaint() override;
    void OnMouseWheel(uint16_t keyFlags, int16_t delta, int32_t x, int32_t y) override;
    void OnChar(uint16_t sjisChar) override;

    // Start-up paths and settings, fixed before Create.
    void SetPaths(const std::string& instPath, const std::string& writePath, const CGameConfig& config,
                  const CAppOptions& options);

private:
    void ShowBox(const char* text);
    void Present();
    CDIBBaseScreen* GetStartGameScreen();

    CFileJoin* mpFileJoin[kArcCount] = {};
    CSpriteCache* mpSpriteCache = nullptr;
    CDIBScreenBuffer* mpScreenBuffer = nullptr;
    CInput* mpInput = nullptr;
    CDSound* mpDSound = nullptr;
    CSEBuffer* mpSEBuffer = nullptr;
    CBGMBuffer* mpBGMBuffer = nullptr;
    CVoiceBuffer* mpVoiceBuffer = nullptr;
    CVideoPlayer* mpVideoPlayer = nullptr;
    CSaveData* mpSaveData = nullptr;
    CRootFlow* mpRootFlow = nullptr;
    CDebugMonitor mMonitor;
    int32_t mSysSE[3] = {};
    int32_t mSysSERequests[3] = {};

    int32_t mFrameStep = 30;
    uint32_t mLastFrameTime = 0;
    int32_t mOverrun = 0;
    uint8_t mPaused = 0;
    int32_t mPauseCount = 0;
    uint8_t mRunning = 0;
    uint8_t mCloseWithoutPrompt = 0;
    uint8_t mFullScreenNow = 0;
    uint8_t mFullScreenPossible = 0;
    uint8_t mWindowPossible = 0;
    uint8_t mWindowActive = 0;
    uint8_t mAppActive = 0;
    uint8_t mRestoreFullScreen = 0;
    uint8_t mDeactivated = 0xFF;
    uint8_t mLastActivity = 0;
    int32_t mWindowRect[4] = {};  // left, top, right, bottom
    int64_t mFrameCount = 0;
    CursorEntry mCursors[256];
    int32_t mCursorIndex = 0;

    std::string mInstPath;
    std::string mWritePath;
    CGameConfig mGameConfig;
    CAppOptions mOptions;
    CSettings mSettings;
    std::function<CDIBBaseScreen*()> mFirstScreenFactory;
};

// The main window of this process; null before start-up and after exit.
extern CMainWindow* gpMainWindow;
