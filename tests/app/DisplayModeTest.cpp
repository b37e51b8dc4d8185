// The window's forms, activation and the game's cursors, played headless on
// a copy of the demo game: F11, the window manager's focus and minimise,
// boxes in full screen, and the demo's cursors stepping on the virtual clock.

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/MainWindow_local.h"
#include "input/Input.h"
#include "message/DIBMesWnd.h"
#include "platform/CursorFile.h"
#include "platform/Files.h"
#include "platform/headless/HeadlessSystem.h"
#include "save/SaveData.h"
#include "scenario/DIBSnrScreen.h"
#include "tests/app/DemoSession.h"
#include "tests/support/EngineHarness.h"
#include "tests/support/TestSupport.h"

namespace {

// Each test copies the demo game, starts its START scenario and then drives the engine through the
// headless system's keys, pointer and window events.
class DisplayMode : public ::testing::Test, protected pktest::DemoSession {
protected:
    // Starts the demo's first scenario; `novelIni` is written as the game's settings file first.
    void Start(const std::string& novelIni = "", CAppOptions options = {}) {
        // The copy, with any settings text, comes before StartScenario, so the engine finds the
        // settings file already in place when it starts.
        CopyGame(novelIni);
        StartScenario("START", options);
    }
    platform::HeadlessSystem& sys() { return engine.System(); }
    CMainWindowLocal& win() { return *engine.Window(); }
    // One scripted line, run at the next frame.
    void Do(const std::string& action) {
        // The line is stamped with the next pass number, so the one frame run just after consumes
        // it. For example, with Pass() at 40 the script line is "41 focus out".
        engine.SetInput(std::to_string(sys().Pass() + 1) + " " + action + "\n");
        engine.RunFrames(1);
    }
};

// Reads and parses a cursor file straight from the built game's DATA folder, as the reference for
// what the window shows. A failed read or parse is recorded as a test failure, and whatever
// `image` then holds is still returned.
platform::CursorImage DemoCursor(const char* name) {
    std::vector<uint8_t> bytes;
    platform::CursorImage image;
    EXPECT_TRUE(platform::ReadWholeFile(std::string(PK_GAME_DIR) + "/DATA/" + name, bytes)) << name;
    EXPECT_TRUE(platform::ParseCursorFile(bytes.data(), bytes.size(), image)) << name;
    return image;
}

TEST_F(DisplayMode, TheDemosCursorsShowAndStepOnTheClock) {
    Start();
    engine.RunFrames(3);
    const platform::CursorImage pointer = DemoCursor("POINTER.CUR");
    const platform::CursorImage wait = DemoCursor("WAIT.ANI");
    // Handle 0 is what a missing cursor file gives (see the next test), so a non-zero handle means
    // the pointer file was loaded.
    ASSERT_NE(sys().ShownCursorImage(), 0) << "entry 0 is the pointer file";
    const platform::CursorImage* shown = sys().CursorImageOf(sys().ShownCursorImage());
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->frames[0].pixels, pointer.frames[0].pixels);
    const int32_t pointerHandle = sys().ShownCursorImage();

    // The wait cursor goes with the message window's wait icon; the extra frame lets the change
    // reach the system before its handle is read.
    ASSERT_TRUE(RunUntil([&] { return screen->GetMesWnd()->IsWaitIconShown(); }, 600));
    engine.RunFrames(1);
    const int32_t waitHandle = sys().ShownCursorImage();
    ASSERT_NE(waitHandle, pointerHandle);
    shown = sys().CursorImageOf(waitHandle);
    ASSERT_NE(shown, nullptr);
    ASSERT_EQ(shown->frames.size(), wait.frames.size());
    ASSERT_EQ(shown->steps.size(), wait.steps.size());
    // Frame by frame the animation follows its steps: the frames seen in
    // order are the sequence's, each for about its duration.
    std::vector<int32_t> seen;
    // Repeats of the same frame index are collapsed, so `seen` lists each change once. For steps
    // showing frames 0, 1, 2, 1, the first four entries of `seen` must be 0, 1, 2, 1, whatever
    // each step's length.
    for (int i = 0; i < 40; ++i) {
        const int32_t f = sys().ShownCursorFrame();
        if (seen.empty() || seen.back() != f) seen.push_back(f);
        engine.RunFrames(1);
        // The same handle on every frame shows that the animation only moves the frame index of
        // one cursor that was created once.
        ASSERT_EQ(sys().ShownCursorImage(), waitHandle) << "the cursor is not made or set again while it shows";
    }
    std::vector<int32_t> sequence;
    for (const auto& s : wait.steps) sequence.push_back(s.frame);
    ASSERT_GE(seen.size(), sequence.size());
    for (size_t i = 0; i < sequence.size(); ++i) EXPECT_EQ(seen[i], sequence[i]) << i;

    // A click goes on: the pointer again. In the bars (outside the picture) the index is kept.
    sys().SetKey(platform::Key::LButton, true);
    engine.RunFrames(1);
    sys().SetKey(platform::Key::LButton, false);
    ASSERT_TRUE(RunUntil([&] { return sys().ShownCursorImage() == pointerHandle; }, 20));
    // At x = -5 the pointer is left of the picture, in the bars. There the wait icon coming back
    // changes neither the shown image nor the cursor index.
    sys().SetMouse(-5, 300);
    ASSERT_TRUE(RunUntil([&] { return screen->GetMesWnd()->IsWaitIconShown(); }, 600));
    engine.RunFrames(2);
    EXPECT_EQ(sys().ShownCursorImage(), pointerHandle);
    EXPECT_EQ(win().GetCursorIndex(), 0);
}

// Two cursors are live after the start. Redefining entry 0 frees the old cursor. A missing file
// leaves one live cursor, handle 0 and system cursor 0. A number selects a system cursor instead
// of a file.
TEST_F(DisplayMode, EntriesOwnTheirCursorsAndAMissingFileGivesTheArrow) {
    Start();
    engine.RunFrames(3);
    ASSERT_EQ(sys().LiveCursors(), 2u) << "the pointer and the animated cursor";
    ASSERT_EQ(win().GetCursorIndex(), 0);
    const int32_t pointer = sys().ShownCursorImage();
    ASSERT_NE(pointer, 0);
    // Redefined while current: shown at once, and the old cursor is freed.
    ASSERT_TRUE(win().SetCursorList(0, "WAIT.ANI"));
    EXPECT_EQ(sys().LiveCursors(), 2u);
    EXPECT_NE(sys().ShownCursorImage(), pointer);
    // A null lookup for the old handle is how the test sees that the replaced cursor was freed.
    EXPECT_EQ(sys().CursorImageOf(pointer), nullptr);
    ASSERT_TRUE(win().SetCursorList(0, "NOSUCH.CUR"));
    EXPECT_EQ(sys().LiveCursors(), 1u);
    EXPECT_EQ(sys().ShownCursorImage(), 0);
    EXPECT_EQ(sys().CursorNumber(), 0) << "the system arrow, never a hidden pointer";
    // The two frames afterwards check that the per-frame cursor update keeps the chosen system
    // cursor number.
    ASSERT_TRUE(win().SetCursorList(0, 4));
    EXPECT_EQ(sys().CursorNumber(), 4);
    engine.RunFrames(2);
    EXPECT_EQ(sys().CursorNumber(), 4);
}

TEST_F(DisplayMode, FocusOutStopsTheStoryAndTheMusicUntilFocusIn) {
    Start();
    sys().CaptureAudio(true);
    engine.RunFrames(60);  // the music has faded in, the first message types
    ASSERT_TRUE(win().IsRunning());
    // Two frames let the window stop running. While stopped, the screen saver is allowed again.
    Do("focus out");
    engine.RunFrames(2);
    EXPECT_FALSE(win().IsRunning());
    EXPECT_TRUE(sys().ScreenSaverAllowed());
    // The picture is captured before 30 stopped frames and must be unchanged after them. Every
    // audio sample appended after `samplesBefore` must be zero.
    const std::vector<uint32_t> before = engine.Capture();
    const size_t samplesBefore = sys().AudioSamples().size();
    engine.RunFrames(30);
    EXPECT_EQ(engine.Capture(), before) << "a typing message does not advance";
    const std::vector<int16_t>& samples = sys().AudioSamples();
    bool silent = true;
    for (size_t i = samplesBefore; i < samples.size(); ++i) silent = silent && samples[i] == 0;
    EXPECT_TRUE(silent) << "the music is paused";

    Do("focus in");
    EXPECT_TRUE(win().IsRunning());
    EXPECT_FALSE(sys().ScreenSaverAllowed());
    EXPECT_FALSE(sys().TextInputOn());
    // Input is ignored for 500 ms after the activation.
    const uint32_t activated = sys().Milliseconds();
    CInput& input = *win().GetInput();
    bool pressedEarly = false;
    while (sys().Milliseconds() - activated < 450) {
        sys().SetKey(platform::Key::LButton, true);
        engine.RunFrames(1);
        pressedEarly = pressedEarly || input.GetKey(kKeyLButton).held;
        sys().SetKey(platform::Key::LButton, false);
        engine.RunFrames(1);
    }
    EXPECT_FALSE(pressedEarly);
    engine.RunFrames(3);
    sys().SetKey(platform::Key::LButton, true);
    engine.RunFrames(1);
    EXPECT_TRUE(input.GetKey(kKeyLButton).held);
    sys().SetKey(platform::Key::LButton, false);
    // After the ignore window, at least one non-zero sample in the next 10 frames shows the music
    // resumed. The picture must also have moved on from the frozen one.
    const size_t samplesAfter = sys().AudioSamples().size();
    engine.RunFrames(10);
    bool sound = false;
    for (size_t i = samplesAfter; i < sys().AudioSamples().size(); ++i) sound = sound || sys().AudioSamples()[i] != 0;
    EXPECT_TRUE(sound) << "the music plays on";
    EXPECT_NE(engine.Capture(), before);
}

TEST_F(DisplayMode, WithNonePauseTheGameRunsOn) {
    // With NonePause=1 under [ConfigEx] the window keeps running after focus out, so the picture
    // changes over 30 frames.
    Start("[ConfigEx]\nNonePause=1\n");
    engine.RunFrames(40);
    Do("focus out");
    engine.RunFrames(2);
    EXPECT_TRUE(win().IsRunning());
    const std::vector<uint32_t> before = engine.Capture();
    engine.RunFrames(30);
    EXPECT_NE(engine.Capture(), before);
}

TEST_F(DisplayMode, F11TogglesFullScreenAndTheFlag) {
    Start();
    engine.RunFrames(5);
    ASSERT_FALSE(sys().FullScreenForm());
    // Two "key F11 down" lines with no key up between them still toggle twice. Each toggle flips
    // both the system's form and the saved fullScreen value, and window mode is back at 800×600.
    Do("key F11 down");
    engine.RunFrames(1);
    EXPECT_TRUE(sys().FullScreenForm());
    EXPECT_TRUE(win().IsFullScreen());
    EXPECT_EQ(win().GetSaveData()->Config().fullScreen, 1);
    Do("key F11 down");
    engine.RunFrames(1);
    EXPECT_FALSE(sys().FullScreenForm());
    EXPECT_EQ(win().GetSaveData()->Config().fullScreen, 0);
    EXPECT_EQ(sys().ClientWidth(), 800);
    EXPECT_EQ(sys().ClientHeight(), 600);
}

TEST_F(DisplayMode, AWindowManagersChangeIsFollowed) {
    Start();
    engine.RunFrames(2);
    // A FullScreen event with `active` set reports that the window manager put the window in full
    // screen. The window follows it and records 1 in the saved config.
    platform::Event e;
    e.type = platform::EventType::FullScreen;
    e.active = true;
    sys().PushEvent(e);
    engine.RunFrames(1);
    EXPECT_TRUE(win().IsFullScreen());
    EXPECT_EQ(win().GetSaveData()->Config().fullScreen, 1);
}

TEST_F(DisplayMode, FocusOutInFullScreenMinimisesAndFocusInReturns) {
    CAppOptions options;
    options.fullScreen = 1;
    Start("", options);
    engine.RunFrames(3);
    ASSERT_TRUE(sys().FullScreenForm()) << "--fullscreen starts in full screen";
    // In full screen, focus out leaves full screen and minimises the window, while the saved
    // setting stays 1. Focus in restores both.
    Do("focus out");
    engine.RunFrames(1);
    EXPECT_FALSE(sys().FullScreenForm());
    EXPECT_TRUE(sys().Minimized());
    EXPECT_EQ(win().GetSaveData()->Config().fullScreen, 1) << "the player's choice stays";
    Do("focus in");
    engine.RunFrames(1);
    EXPECT_TRUE(sys().FullScreenForm());
    EXPECT_FALSE(sys().Minimized());
}

TEST_F(DisplayMode, AnErrorBoxInFullScreenLeavesItAndComesBack) {
    CAppOptions options;
    options.fullScreen = 1;
    Start("", options);
    engine.RunFrames(3);
    ASSERT_TRUE(sys().FullScreenForm());
    // FullScreenAtBoxes records, for each box, whether full screen was on when it showed. The box
    // must show windowed, and full screen returns within two frames.
    win().ErrorMsg("test");
    ASSERT_FALSE(sys().FullScreenAtBoxes().empty());
    EXPECT_FALSE(sys().FullScreenAtBoxes().back()) << "the box is shown on the desktop";
    engine.RunFrames(2);
    EXPECT_TRUE(sys().FullScreenForm());
    EXPECT_FALSE(sys().Minimized());
}

TEST_F(DisplayMode, ZoomAndIntegerScaleFromTheSettingsAndTheCommandLine) {
    // All three [Display] keys are read from the settings file: zoom fit, whole-number scaling and
    // the linear filter.
    Start("[Display]\nZoom=fit\nIntegerScale=1\nFilter=linear\n");
    // The headless desktop is 1920 × 1080 without panels: fit at whole multiples is 1×.
    EXPECT_EQ(sys().ClientWidth(), 800);
    EXPECT_TRUE(sys().IntegerScale());
    EXPECT_EQ(sys().Filter(), platform::ScaleFilter::Linear);
}

TEST_F(DisplayMode, CommandLineZoomTwo) {
    CAppOptions options;
    options.zoom = "2";
    // The command line's zoom 2 wins over an unreadable Zoom value in the settings. After F11
    // twice, the window comes back at 1600 wide.
    Start("[Display]\nZoom=garbage\n", options);
    EXPECT_EQ(sys().ClientWidth(), 1600);
    EXPECT_EQ(sys().ClientHeight(), 1200);
    Do("key F11 down");
    engine.RunFrames(1);
    Do("key F11 down");
    engine.RunFrames(1);
    EXPECT_EQ(sys().ClientWidth(), 1600) << "window mode comes back at its zoom";
}

}  // namespace
