#pragma once
// The main window's life: start-up in a fixed order, the frame, the close
// question and the orderly teardown. It sits above every subsystem; they see
// only its face (base/MainWindow.h).

#include <cstdint>
#include <functional>

#include "base/MainWindow.h"

class CDIBBaseScreen;
class CDIBImage;

class CMainWindowLocal : public CMainWindow {
public:
    CMainWindowLocal();
    ~CMainWindowLocal() override;

    // What a frame moves and draws in place of the root flow (tests and
    // benchmarks that drive one screen or compositor of their own).
    struct FrameStage {
        std::function<void()> move;
        std::function<void(CDIBImage* back)> draw;
    };

    // Creates every service in order; false aborts start-up.
    bool Create();
    // Creates the root flow and hands it the first screen.
    void StartGame();
    // One pass of the main loop: paces, and runs a frame when at least 30 ms
    // have passed. True when a frame ran.
    bool OnIdle();
    // One frame of `step` ms in the engine's order: input, the frame record,
    // music, move, update list, draw, present. `stage` replaces the root flow.
    void RunFrame(int32_t step, const FrameStage* stage = nullptr);
    // Deletes the root flow and with it every screen.
    void EndGame();

    void PauseGame(bool pause) override;
    void PlaySysSE(int32_t index) override;
    bool SetCursorList(int32_t index, const char* file) override;
    bool SetCursorList(int32_t index, int32_t number) override;
    void ChangeCursor(int32_t index) override;
    CDIBBaseScreen* CreateTitleScreen(int32_t startMode) override;

    // How often system sound `index` was asked for (loaded or not).
    int32_t GetSysSERequests(int32_t index) const { return index >= 0 && index < 3 ? mSysSERequests[index] : 0; }
    struct CursorEntry {
        uint8_t system = 1;  // 1: a standard cursor `number`; 0: the cursor file `file`
        int32_t number = 0;
        char file[64] = {};
        int32_t handle = 0;  // the file's cursor, owned by the entry; 0: it could not be made (the arrow)
    };
    const CursorEntry& GetCursorEntry(int32_t index) const { return mCursors[index & 0xFF]; }
    int32_t GetCursorIndex() const { return mCursorIndex; }
    bool IsRunning() const { return mRunning; }
    void SetRunning(bool running) { mRunning = running; }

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
    void OnFullScreenChange(bool fullScreen) override;
    void OnToggleFullScreen() override;

private:
    FrameRecord MakeFrameRecord(int32_t step) const;
    CDIBBaseScreen* GetStartGameScreen();
    // Reads a cursor file of "DATA" and makes its cursor; 0 when it cannot.
    int32_t ReadCursor(const char* file);
    // Puts `entry` at `index`, freeing the cursor it replaces.
    void ReplaceCursorEntry(int32_t index, const CursorEntry& entry);
    // Shows entry `index`'s cursor unless the pointer shows it already.
    void ShowEntryCursor(int32_t index);
    // Frees every entry's cursor and shows the arrow.
    void ReleaseCursors();
    // The display settings with the command line's over them.
    void ReadDisplaySettings();
    // The activity the window shows to the desktop: typed text, the screen saver.
    void ApplyActivity(bool active);

    int32_t mSysSE[3] = {};
    int32_t mSysSERequests[3] = {};
    int32_t mPauseCount = 0;
    bool mRunning = false;
    bool mFullScreenPossible = false;
    bool mWindowPossible = false;
    bool mWindowActive = false;
    bool mAppActive = false;
    bool mLastActivity = false;
    CursorEntry mCursors[256];
    int32_t mCursorIndex = 0;
    // What the pointer shows: a standard cursor's number, or a game cursor's handle.
    bool mShownSystem = true;
    int32_t mShownCursor = -1;
    bool mToggleRequested = false;
    std::function<CDIBBaseScreen*()> mFirstScreenFactory;
};
