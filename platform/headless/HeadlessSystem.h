#pragma once
// The headless platform: no window, a virtual clock that moves 30 ms per pass
// of the main loop, input from a script (or from a test), and a window image
// in memory that Present updates exactly as a window would be updated.

#include <deque>
#include <map>
#include <string>
#include <vector>

#include "platform/Audio.h"
#include "platform/CursorFile.h"
#include "platform/System.h"
#include "platform/WindowImage.h"

namespace platform {

// One line of an input script.
struct ScriptAction {
    // FullScreenKey: F11 pressed. Focus: `x` 1 in, 0 out.
    enum class Type : uint8_t { KeyDown, KeyUp, Move, Wheel, Close, FullScreenKey, Focus, Minimize, Restore };
    int64_t frame = 0;
    Type type = Type::Move;
    Key key = Key::LButton;
    int32_t x = 0, y = 0;
    int32_t delta = 0;
};

// Parses an input script. On failure `error` says which line is wrong.
bool ParseInputScript(const std::string& text, std::vector<ScriptAction>& actions, std::string& error);

class HeadlessSystem final : public System {
public:
    explicit HeadlessSystem(const HeadlessOptions& options);

    // Scripted actions, applied at the start of their frame's pass in file order.
    void SetScript(std::vector<ScriptAction> actions);
    // Number of passes of the main loop so far (the frame number of the current pass).
    int64_t Pass() const { return mPass; }
    // Direct control for tests.
    void SetKey(Key key, bool down);
    void SetMouse(int32_t x, int32_t y) { mMouseX = x; mMouseY = y; }
    void PushEvent(const Event& event) { mEvents.push_back(event); }
    void SetButtonsSwapped(bool swapped) { mSwapped = swapped; }
    void AdvanceClock(uint32_t ms) { mClock += ms; }
    // Every box shown so far, as "caption|text" in UTF-8.
    const std::vector<std::string>& Boxes() const { return mBoxes; }
    // For each box shown so far, whether the window was in full screen or minimised while it was up.
    const std::vector<bool>& FullScreenAtBoxes() const { return mBoxFullScreen; }
    const std::vector<bool>& MinimizedAtBoxes() const { return mBoxMinimized; }
    bool WindowExists() const { return mWindow; }
    // The window's form: full screen, the client size in window mode, minimised, focus.
    bool FullScreenForm() const { return mFullScreen; }
    int32_t ClientWidth() const { return mWidth; }
    int32_t ClientHeight() const { return mHeight; }
    bool Minimized() const { return mMinimized; }
    bool HasFocus() const { return mFocus; }
    bool TextInputOn() const { return mTextInput; }
    bool ScreenSaverAllowed() const { return mScreenSaverAllowed; }
    bool IntegerScale() const { return mIntegerScale; }
    ScaleFilter Filter() const { return mFilter; }
    // The standard cursor shown (-1 hidden), valid while no game cursor is shown.
    int32_t CursorNumber() const { return mCursor; }
    // The game cursor shown (its handle), 0 for none; its image; and the
    // frame its animation shows now on the virtual clock.
    int32_t ShownCursorImage() const { return mShownImage; }
    const CursorImage* CursorImageOf(int32_t handle) const;
    int32_t ShownCursorFrame() const;
    // Game cursors made and not yet freed.
    size_t LiveCursors() const { return mCursorImages.size(); }
    // The sound device of headless runs: block F (sample frames 1323 × F
    // to 1323 × F + 1322) is mixed at the start of pass F + 1, after frame
    // F's OnIdle.
    AudioDevice& Audio() { return mAudio; }
    // Keeps every mixed frame (stereo pairs) for tests to read.
    void CaptureAudio(bool on) { mCapture = on; }
    const std::vector<int16_t>& AudioSamples() const { return mAudioSamples; }
    // Starts writing every mixed block to a WAV file; false when it cannot be created.
    bool RecordAudio(const std::string& path) { return mWav.Open(path); }
    // Mixes the next block now (tests that drive the device without the loop).
    void MixAudioBlock();
    // How many presents changed the window image (a real window would have uploaded and shown them).
    int64_t WindowUpdates() const { return mWindowUpdates; }

    bool KeepsWindowPosition() const override { return false; }
    uint32_t Milliseconds() override { return mClock; }
    void BeginLoopPass() override;
    void WaitForEvents(uint32_t) override {}
    void Delay(uint32_t) override {}

    bool GetDesktop(DisplayInfo& info) override;
    bool CreateWindow(const std::string& captionUtf8, int32_t x, int32_t y, int32_t width, int32_t height) override;
    void DestroyWindow() override;
    void ShowWindow() override { mShown = true; }
    // A restored or minimised window tells its activity, as a real one does.
    void RestoreWindow() override;
    void MinimizeWindow() override;
    void MoveWindow(int32_t x, int32_t y) override { mX = x; mY = y; }
    bool GetWindowRect(Rect& rect) override;
    bool IsMinimized() override { return mMinimized; }
    bool SetFullScreen(bool on) override;
    bool IsFullScreen() override { return mFullScreen; }
    bool IsMaximized() override { return false; }
    bool GetClientSize(int32_t& width, int32_t& height) override;
    void SetClientSize(int32_t width, int32_t height) override;
    bool GetFitClientSize(bool integerScale, int32_t& width, int32_t& height) override;
    bool IsOnDisplay(int32_t x, int32_t y) override;
    void SetScaling(bool integerScale, ScaleFilter filter) override {
        mIntegerScale = integerScale;
        mFilter = filter;
    }
    void SetTextInput(bool on) override { mTextInput = on; }
    void SetScreenSaverAllowed(bool allowed) override { mScreenSaverAllowed = allowed; }
    bool RaiseOtherInstance(const std::string&) override { return false; }
    void* NativeWindow() override { return nullptr; }

    void Present(const uint32_t* pixels, int32_t width, int32_t height, int32_t pitchBytes, const Rect* rects,
                 int32_t count) override;
    void Repaint() override {}
    void GetPresentCounts(int64_t& uploads, int64_t& presents) const override {
        uploads = mWindowUpdates;
        presents = mWindowUpdates;
    }
    void GetPresentTimes(int64_t& uploadNs, int64_t& showNs) const override {
        uploadNs = 0;
        showNs = 0;
    }
    bool CaptureWindow(std::vector<uint32_t>& pixels, int32_t& width, int32_t& height) override;

    bool PollEvent(Event& event) override;
    bool IsKeyDown(Key key) override;
    void GetMousePosition(int32_t& x, int32_t& y) override { x = mMouseX; y = mMouseY; }
    bool MouseButtonsSwapped() override { return mSwapped; }
    void SetSystemCursor(int32_t number) override {
        mCursor = number;
        mShownImage = 0;
    }
    void HideCursor() override {
        mCursor = -1;
        mShownImage = 0;
    }
    int32_t CreateCursor(const CursorImage& image) override;
    void FreeCursor(int32_t handle) override;
    void SetImageCursor(int32_t handle) override;

    BoxResult MessageBox(const std::string& textSjis, const std::string& captionSjis, BoxKind kind) override;
    int32_t ErrorBoxCount() const override { return mErrorBoxes; }

    AudioDevice* OpenAudio(const std::string&) override { return &mAudio; }
    void CloseAudio() override {}

    static constexpr int32_t kAudioBlock = 1323;

private:
    // The window gains (true) or loses the focus, and with it the application.
    void SetFocus(bool in);

    class Device final : public AudioDevice {
    public:
        const char* Kind() const override { return "headless"; }
    };
    Device mAudio;
    int64_t mAudioBlocks = 0;
    bool mCapture = false;
    std::vector<int16_t> mAudioSamples;
    WavWriter mWav;

    HeadlessOptions mOptions;
    uint32_t mClock = 0;
    int64_t mPass = 0;
    std::vector<ScriptAction> mScript;
    size_t mScriptNext = 0;
    std::deque<Event> mEvents;
    bool mKeys[static_cast<size_t>(Key::Count)] = {};
    // Pressed since the key was last asked for.
    bool mLatched[static_cast<size_t>(Key::Count)] = {};
    // Before the first scripted move the pointer is somewhere outside the window.
    int32_t mMouseX = -10000, mMouseY = -10000;
    bool mSwapped = false;
    bool mWindow = false, mShown = false, mMinimized = false, mFullScreen = false, mFocus = true;
    bool mTextInput = true, mScreenSaverAllowed = true, mIntegerScale = false;
    ScaleFilter mFilter = ScaleFilter::Auto;
    std::map<int32_t, CursorImage> mCursorImages;
    int32_t mLastCursorHandle = 0;
    int32_t mShownImage = 0;
    uint32_t mCursorStart = 0;
    int32_t mX = 0, mY = 0, mWidth = 0, mHeight = 0;
    WindowImage mImage;
    int64_t mWindowUpdates = 0;
    int32_t mCursor = 0;
    int32_t mErrorBoxes = 0;
    std::vector<std::string> mBoxes;
    std::vector<bool> mBoxFullScreen, mBoxMinimized;
};

}  // namespace platform
