#pragma once
// The main window's face: what every subsystem may ask of the one object
// that owns the engine's services for the whole run — the services, the error
// boxes, the display form around them, the frame record and the few calls
// into the running game. Every part of the engine reaches it through
// gpMainWindow. The life of the window (start-up, the main loop, the
// handlers) is a class of the program on top of every subsystem.

#include <cstdint>
#include <string>

#include "base/AppBaseWindow.h"
#include "base/AppOptions.h"
#include "base/DebugMonitor.h"
#include "base/DisplaySettings.h"
#include "base/FrameRecord.h"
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

// Each archive's name in the game directory (a file or a folder, without
// extension) and the default extension of the entries inside it.
struct ArchiveRow {
    const char* name;
    const char* ext;
};
inline constexpr ArchiveRow kArchives[kArcCount] = {
    {"DATA", ".DAT"}, {"MGD", ".MGD"}, {"MSD", ".MSD"}, {"SE", ".OGG"}, {"BGM", ".OGG"}, {"VOICE", ".OGG"},
};

// Everything fixed before start-up: where the game is, where the engine
// writes, the game's configuration and the command line's options.
struct CStartup {
    std::string instPath;   // the installation directory, ending in '/'
    std::string writePath;  // where Novel.ini, SAVE/ and PKLog.txt go, ending in '/'
    CGameConfig config;
    CAppOptions options;
};

class CMainWindow : public CAppBaseWindow {
public:
    ~CMainWindow() override;

    // Fixes the paths, the game config and the options, and opens the
    // settings file; before anything reads them.
    void SetStartup(const CStartup& startup);

    // Nested pause of sound, movie and frame clock; only the outermost call acts.
    virtual void PauseGame(bool pause) = 0;
    // Plays system sound 0 (cancel), 1 (decide) or 2 (focus) when it is loaded.
    virtual void PlaySysSE(int32_t index) = 0;
    // The game's cursor list: entry `index` (0..255) becomes the cursor file
    // `file` of the "DATA" archive, or standard cursor `number` (0 arrow ...
    // 15 up arrow). False for an index outside the list.
    virtual bool SetCursorList(int32_t index, const char* file) = 0;
    virtual bool SetCursorList(int32_t index, int32_t number) = 0;
    // Shows cursor `index`; screens call it every frame with the cursor they want.
    virtual void ChangeCursor(int32_t index) = 0;
    // Makes and initialises the title screen in `startMode` (0: the opening,
    // other: the menu), or null when it cannot be made. Screens below the
    // title in the layering (a finished or failed scenario) reach it through
    // here, so that the title and the scenario screen need not link each other.
    virtual CDIBBaseScreen* CreateTitleScreen(int32_t startMode) {
        (void)startMode;
        return nullptr;
    }

    // Forgets the lateness of the current frame (after a long load).
    void ResetLossTime();

    // The error boxes. They return after the player closed the box.
    void ErrorMsg(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void ErrorRead(const char* object, const char* file);
    void ErrorMemory(const char* object, const char* name);
    void ErrorETC(const char* object, const char* name);

    // Services; each is null until the life of the window made it.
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

    // The rules of the current frame.
    const FrameRecord& GetFrame() const { return mFrame; }
    // The frame step: the milliseconds handed to every Move of this frame, 30..60.
    int32_t GetFrameStep() const { return mFrame.step; }
    // Frames run so far (also while paused).
    int64_t GetFrameCount() const { return mFrameCount; }
    bool IsPaused() const { return mPaused; }
    bool IsFullScreen() const { return mFullScreenNow; }
    // The title string (Shift-JIS): caption, box caption, scrambling key.
    const char* GetTitle() const { return mGameConfig.title.c_str(); }
    // The installation directory, ending in '/'.
    const std::string& GetInstPath() const { return mInstPath; }
    // Where the engine writes Novel.ini, SAVE/ and PKLog.txt, ending in '/'.
    const std::string& GetWritePath() const { return mWritePath; }

    // Makes the next close skip the "quit?" question (after a fatal script error).
    void SetCloseWithoutPrompt() { mCloseWithoutPrompt = true; }
    bool GetCloseWithoutPrompt() const { return mCloseWithoutPrompt; }

    // Leaves (false) or re-enters (true) the full-screen form around boxes and deactivation.
    void ChangeActivate(bool active);
    // 1: the desktop's full-screen form; any other: the window at its zoom
    // and saved place. Repaints at once.
    void SetDisplayMode(int32_t mode);
    // The display settings in force (the settings file's, over them the command line's).
    const DisplaySettings& GetDisplay() const { return mDisplay; }
    // The window's client size at the zoom in force, in desktop units.
    void GetZoomClientSize(int32_t& width, int32_t& height) const;

protected:
    CMainWindow();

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

    FrameRecord mFrame;
    uint32_t mLastFrameTime = 0;
    int32_t mOverrun = 0;
    int64_t mFrameCount = 0;
    bool mPaused = false;
    bool mCloseWithoutPrompt = false;
    bool mFullScreenNow = false;
    bool mRestoreFullScreen = false;
    uint8_t mDeactivated = 0xFF;
    int32_t mWindowRect[4] = {};  // left, top, right, bottom: outer top-left, the zoom's client size
    DisplaySettings mDisplay;
    bool mZoomResized = false;    // the player sized the window: written as "W,H" at exit

    std::string mInstPath;
    std::string mWritePath;
    CGameConfig mGameConfig;
    CAppOptions mOptions;
    CSettings mSettings;

    // Takes a client size the player made by resizing (not maximised) as the zoom.
    void KeepResizedZoom();

private:
    void ShowBox(const char* text);
};

// The main window of this process; null before start-up and after exit.
extern CMainWindow* gpMainWindow;
