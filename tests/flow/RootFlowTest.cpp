// The root flow's changes of screen, driven frame by frame in the whole engine.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/MainWindow_local.h"
#include "flow/RootFlow.h"
#include "graphics/image/DIBImage.h"
#include "platform/headless/HeadlessSystem.h"
#include "sound/BGMBuffer.h"
#include "tests/support/EngineHarness.h"
#include "ui/DIBBaseScreen.h"

namespace {

// A screen that paints itself one colour and writes its life into a shared log.
class LogScreen : public CDIBBaseScreen {
public:
    // A screen without pictures (`withImages` false) costs almost nothing, for tests that need hundreds.
    LogScreen(std::string name, uint32_t color, std::vector<std::string>& log, bool withImages = true)
        : CDIBBaseScreen(nullptr), mName(std::move(name)), mColor(color), mLog(log) {
        // Without images Initialize is skipped, so the screen draws no picture; this keeps the
        // 257-screen stack test cheap.
        if (!withImages) return;
        CDIBBaseScreen::Initialize();
        // The back image is filled with the screen's colour, so the captured centre pixel shows
        // which screen is on display.
        mpBackImage->FillFull(mColor);
        CopyImage(mpDrawImage);
    }
    // The destructor logs as well, so tests can see when the flow deletes a screen.
    ~LogScreen() override { mLog.push_back(mName + " deleted"); }
    void OnChangeScreen1st() override { mLog.push_back(mName + " 1st"); }
    void OnChangeScreen2nd() override { mLog.push_back(mName + " 2nd"); }
    // Counts the frames in which the flow moved this screen, then runs the base behaviour.
    void Move() override {
        ++moves;
        CDIBBaseScreen::Move();
    }
    int moves = 0;

private:
    std::string mName;
    uint32_t mColor;
    // mLog is a reference, so the vector must outlive every screen that writes to it.
    std::vector<std::string>& mLog;
};

class RootFlowTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The factory lambda also stores the first screen in `first`, so tests can compare it with
        // the flow's current screen.
        ASSERT_TRUE(engine.Start([this] { return first = new LogScreen("A", 0xFFFF0000u, log); }));
        engine.RunFrames(2);  // the 1 ms cut to the first screen
        ASSERT_EQ(Flow()->GetCurrentScreen(), first);
        // The log is cleared so that each test sees only the events it causes.
        log.clear();
    }
    CRootFlow* Flow() { return engine.Window()->GetRootFlow(); }
    LogScreen* Make(const char* name, uint32_t color) { return new LogScreen(name, color, log); }
    // The capture is read row-major with a width of 800, so this is the pixel at (400, 300).
    uint32_t Pixel() { return engine.Capture()[300 * 800 + 400]; }
    static EffectParam Cut() { return EffectParam::Make(kEffectBlt, 1); }
    static EffectParam Fade(int32_t ms) { return EffectParam::Make(kEffectFade, ms); }

    // The log outlives the engine: the engine's teardown deletes screens that write to it.
    std::vector<std::string> log;
    pktest::EngineHarness engine;
    LogScreen* first = nullptr;
};

TEST_F(RootFlowTest, FirstScreenIsShownAndMoved) {
    // One frame after SetUp moves the first screen once; its colour 0xFFFF0000 is captured without
    // alpha, as 0xFF0000.
    engine.RunFrames(1);
    EXPECT_EQ(first->moves, 1);
    EXPECT_EQ(Pixel(), 0xFF0000u);
}

TEST_F(RootFlowTest, AChangeRunsItsTransitionThenTheNewScreenTakesOver) {
    LogScreen* b = Make("B", 0xFF0000FFu);
    Flow()->ChangeScreen(Fade(90), nullptr, nullptr, b, false);
    EXPECT_EQ(log, (std::vector<std::string>{"B 1st"})) << "the new screen is prepared before its picture is taken";
    engine.RunFrames(1);  // a = 30 × 255 / 90 = 85
    const uint32_t mid = Pixel();
    // Blue at alpha 85 over red: red keeps (255 × 170) >> 8 = 169 and blue gets (255 × 85) >> 8 =
    // 84, so the pixel is 0xA90054.
    EXPECT_EQ(mid, (((0xFFu * 170) >> 8) << 16) | ((0xFFu * 85) >> 8)) << std::hex << mid;
    EXPECT_EQ(first->moves, 0) << "no screen moves during a change";
    engine.RunFrames(3);  // 60, 90, then the frame after the end
    EXPECT_EQ(Flow()->GetCurrentScreen(), b);
    EXPECT_EQ(log, (std::vector<std::string>{"B 1st", "B 2nd"}));
    engine.RunFrames(1);
    EXPECT_EQ(log.back(), "A deleted") << "the old screen goes at the start of the next frame";
    EXPECT_EQ(Pixel(), 0x0000FFu);
}

TEST_F(RootFlowTest, ASecondChangeDuringAChangeIsIgnoredAndItsScreenDropped) {
    LogScreen* b = Make("B", 0xFF0000FFu);
    Flow()->ChangeScreen(Fade(300), nullptr, nullptr, b, false);
    // This request comes while the 300 ms fade is still running, so the flow refuses it and
    // deletes C.
    Flow()->ChangeScreen(Cut(), nullptr, nullptr, Make("C", 0xFF00FF00u), false);
    // At 30 ms a frame, 15 frames (450 ms) outlast the fade.
    engine.RunFrames(15);
    EXPECT_EQ(Flow()->GetCurrentScreen(), b);
    EXPECT_NE(std::find(log.begin(), log.end(), "C deleted"), log.end());
}

TEST_F(RootFlowTest, KeptScreenComesBackWithoutBeingPreparedAgain) {
    LogScreen* b = Make("B", 0xFF0000FFu);
    // Passing true keeps A on the stack under B, so the stack count becomes 1.
    Flow()->ChangeScreen(Cut(), nullptr, nullptr, b, true);
    engine.RunFrames(3);
    ASSERT_EQ(Flow()->GetCurrentScreen(), b);
    EXPECT_EQ(Flow()->GetStackCount(), 1);
    log.clear();
    // Returning one level brings back A from the stack.
    Flow()->ReturnScreen(Cut(), nullptr, nullptr, 1);
    engine.RunFrames(3);
    EXPECT_EQ(Flow()->GetCurrentScreen(), first);
    EXPECT_EQ(Flow()->GetStackCount(), 0);
    // The returning screen resumes as it was: no OnChangeScreen1st.
    EXPECT_EQ(log, (std::vector<std::string>{"A 2nd", "B deleted"}));
    EXPECT_EQ(Pixel(), 0xFF0000u);
}

TEST_F(RootFlowTest, ChangeWithoutKeepEmptiesTheStackSoReturnDoesNothing) {
    Flow()->ChangeScreen(Cut(), nullptr, nullptr, Make("B", 0xFF0000FFu), true);
    engine.RunFrames(3);
    // Changing to C without keeping empties the stack, so A is dropped and B is replaced.
    Flow()->ChangeScreen(Cut(), nullptr, nullptr, Make("C", 0xFF00FF00u), false);
    EXPECT_EQ(std::find(log.begin(), log.end(), "A deleted"), log.end())
        << "a dropped stacked screen may still be running the caller: it goes at the next frame";
    engine.RunFrames(3);
    EXPECT_NE(std::find(log.begin(), log.end(), "A deleted"), log.end());
    const CDIBBaseScreen* c = Flow()->GetCurrentScreen();
    // With the stack empty, the return leaves C in place and starts no change.
    Flow()->ReturnScreen(Cut(), nullptr, nullptr, 1);
    engine.RunFrames(3);
    EXPECT_EQ(Flow()->GetCurrentScreen(), c);
    EXPECT_FALSE(Flow()->IsChanging());
}

TEST_F(RootFlowTest, ReturnPastTheStackDropsWhatItPopped) {
    Flow()->ChangeScreen(Cut(), nullptr, nullptr, Make("B", 0xFF0000FFu), true);
    engine.RunFrames(3);
    // Asking to return two levels when only one is stacked deletes the screen it popped and leaves
    // no change running.
    Flow()->ReturnScreen(Cut(), nullptr, nullptr, 2);
    engine.RunFrames(2);
    EXPECT_EQ(Flow()->GetStackCount(), 0);
    EXPECT_NE(std::find(log.begin(), log.end(), "A deleted"), log.end());
    EXPECT_FALSE(Flow()->IsChanging());
}

TEST_F(RootFlowTest, DeferredChangeGoesThroughBlack) {
    LogScreen* b = Make("B", 0xFF0000FFu);
    const EffectParam second = Fade(60);
    // With a second effect the change runs in two halves, and B is prepared only when the second
    // half begins.
    Flow()->ChangeScreen(Fade(60), &second, nullptr, b, false);
    EXPECT_TRUE(log.empty()) << "the new screen is prepared only when the second half starts";
    std::vector<uint32_t> pixels;
    // Seven frames at 30 ms: the 60 ms fade-out makes the second captured pixel black, and the 60
    // ms fade-in ends on blue.
    for (int i = 0; i < 7; ++i) {
        engine.RunFrames(1);
        pixels.push_back(Pixel());
    }
    // Red fades to black (2 frames), the half ends, blue fades in from black.
    EXPECT_EQ(pixels[1], 0x000000u);
    EXPECT_EQ(log.front(), "B 1st");
    EXPECT_EQ(pixels.back(), 0x0000FFu);
    EXPECT_EQ(Flow()->GetCurrentScreen(), b);
}

TEST_F(RootFlowTest, HoldingCtrlFinishesATransitionInTheFrameItStarts) {
    engine.SetInput("1 key Ctrl down\n");
    // The first 17 frames run before the change, so Ctrl is already held when the change begins.
    engine.RunFrames(17);  // input counts from frame 17
    // A 10-second fade would last over 300 frames; with Ctrl held, the new screen shows after one
    // frame and the change has ended by the next.
    Flow()->ChangeScreen(Fade(10000), nullptr, nullptr, Make("B", 0xFF0000FFu), false);
    engine.RunFrames(1);
    EXPECT_EQ(Pixel(), 0x0000FFu);
    engine.RunFrames(1);
    EXPECT_FALSE(Flow()->IsChanging());
}

TEST_F(RootFlowTest, AChangeToNoScreenEndsTheGame) {
    // A change to no screen makes the engine quit once the fade is over.
    Flow()->ChangeScreen(Fade(60), nullptr, nullptr, nullptr, false);
    engine.RunFrames(10);
    EXPECT_TRUE(engine.Quit());
    EXPECT_TRUE(engine.System().Boxes().empty()) << "without a screen the window closes without the question";
}

TEST_F(RootFlowTest, StackHoldsAtMost256Screens) {
    for (int i = 0; i < 257; ++i) {
        // Each change keeps the previous screen, and two frames per loop let each cut finish
        // before the next change starts.
        Flow()->ChangeScreen(Cut(), nullptr, nullptr, new LogScreen("S" + std::to_string(i), 0, log, false), true);
        engine.RunFrames(2);
    }
    EXPECT_EQ(Flow()->GetStackCount(), 256);
    EXPECT_EQ(log.back(), "S256 deleted") << "the 257th push is refused";
}

TEST_F(RootFlowTest, UnknownTransitionKindCountsAsEnded) {
    EffectParam none;  // kind 0: no transition at all
    // Without a transition kind, one frame is enough to complete the change.
    Flow()->ChangeScreen(none, nullptr, nullptr, Make("B", 0xFF0000FFu), false);
    engine.RunFrames(1);
    EXPECT_FALSE(Flow()->IsChanging()) << "a change whose transition never started completes";
}

// The music change that may go with a change of screen.
class RootFlowMusic : public RootFlowTest {
protected:
    void SetUp() override {
        const std::string bell = pktest::ReadFile("/usr/share/sounds/freedesktop/stereo/bell.oga");
        // The test is skipped when the system bell sample is missing.
        if (bell.empty()) GTEST_SKIP() << "sound-theme-freedesktop is not installed";
        // The same sound data is registered under two names so the flow can switch between two
        // pieces. It must be added before RootFlowTest::SetUp starts the engine.
        engine.AddFile("BGM", "BELL.OGG", bell);
        engine.AddFile("BGM", "OTHER.OGG", bell);
        RootFlowTest::SetUp();
        bgm = engine.Window()->GetBGMBuffer();
    }
    // Records, frame by frame, the flow's music state, or −1 once no music is pending. The loop
    // stops when the change ends, so the length shows how many frames the change lasted.
    std::vector<int32_t> States(BGMChangeParam music, int32_t frames) {
        Flow()->ChangeScreen(Cut(), nullptr, &music, Make("B", 0xFF0000FFu), false);
        std::vector<int32_t> states;
        for (int i = 0; i < frames && Flow()->IsChanging(); ++i) {
            engine.RunFrames(1);
            states.push_back(Flow()->IsMusicPending() ? Flow()->GetMusicState() : -1);
        }
        return states;
    }
    static BGMChangeParam Music(const char* name, uint32_t flags, int32_t wait = 0, int32_t fadeOut = 0) {
        BGMChangeParam m;
        // snprintf cuts the name to the field and always terminates it.
        std::snprintf(m.name, sizeof m.name, "%s", name);
        m.flags = flags;
        m.wait = wait;
        m.fadeOut = fadeOut;
        return m;
    }
    CBGMBuffer* bgm = nullptr;
};

TEST_F(RootFlowMusic, WaitFadeOutThenPlay) {
    ASSERT_TRUE(bgm->Read("OTHER"));
    ASSERT_TRUE(bgm->Play(0, true));
    const auto states = States(Music("BELL", BGMChangeParam::kPlay | BGMChangeParam::kFadeOut, 60, 60), 20);
    // wait 60 ms (two frames), fade out over 60 ms, start the new piece, then done.
    EXPECT_EQ(states, (std::vector<int32_t>{0, 0, 10, 11, 11, 11, 20, 20, -1})) << ::testing::PrintToString(states);
    EXPECT_TRUE(bgm->CheckPlaying("bell.ogg"));
    EXPECT_FALSE(Flow()->IsChanging());
}

TEST_F(RootFlowMusic, TheSamePieceIsLeftAlone) {
    ASSERT_TRUE(bgm->Read("BELL"));
    ASSERT_TRUE(bgm->Play(0, true));
    engine.RunFrames(5);
    // BELL is already playing, and asking for it again with only kPlay leaves it playing.
    States(Music("BELL", BGMChangeParam::kPlay), 10);
    EXPECT_TRUE(bgm->CheckPlaying("BELL"));
    EXPECT_FALSE(Flow()->IsChanging());
}

TEST_F(RootFlowMusic, AMissingPieceDoesNotHoldTheChange) {
    // Whether the missing piece is asked for with or without kRestart, the change must end within
    // four frames.
    for (uint32_t flags : {uint32_t{BGMChangeParam::kPlay}, uint32_t{BGMChangeParam::kPlay | BGMChangeParam::kRestart}}) {
        const auto states = States(Music("NOWHERE", flags), 10);
        EXPECT_FALSE(Flow()->IsChanging()) << flags;
        EXPECT_LE(states.size(), 4u) << ::testing::PrintToString(states);
    }
}

}  // namespace
