// The frame: its step, pausing, and what a paused frame does.

#include <gtest/gtest.h>

#include "app/MainWindow_local.h"
#include "platform/headless/HeadlessSystem.h"
#include "tests/support/EngineHarness.h"

namespace {

class MainLoop : public ::testing::Test {
protected:
    void SetUp() override {
        engine.AddScenario("START", "*idle\nATIMES -1\nAWAIT 0, 900, 901, 902, 903, 904\nJP *idle\n");
        ASSERT_TRUE(engine.Start());
        engine.RunFrames(3);
    }
    pktest::EngineHarness engine;
};

TEST_F(MainLoop, FrameStepIsTheElapsedTimeBetween30And60) {
    struct Case {
        uint32_t late;  // ms past the regular 30
        int32_t step;
    };
    for (const Case& c : {Case{0, 30}, Case{1, 31}, Case{29, 59}, Case{30, 60}, Case{100, 60}, Case{5000, 60}}) {
        engine.System().AdvanceClock(c.late);
        engine.RunFrames(1);
        EXPECT_EQ(engine.Window()->GetFrameStep(), c.step) << "a frame " << 30 + c.late << " ms after the last";
    }
}

TEST_F(MainLoop, PauseNestsAndPausedFramesStillCount) {
    CMainWindowLocal* w = engine.Window();
    const int64_t frames = w->GetFrameCount();
    w->PauseGame(true);
    w->PauseGame(true);
    w->PauseGame(false);
    EXPECT_TRUE(w->IsPaused()) << "only the outermost resume acts";
    engine.RunFrames(5);
    EXPECT_EQ(w->GetFrameCount(), frames + 5);
    w->PauseGame(false);
    EXPECT_FALSE(w->IsPaused());
}

TEST_F(MainLoop, AFrameEarlierThan30MsDoesNotRun) {
    CMainWindowLocal* w = engine.Window();
    const int64_t frames = w->GetFrameCount();
    // A pass of the loop without the 30 ms: the frame waits.
    w->PumpMessages();
    EXPECT_FALSE(w->OnIdle());
    EXPECT_EQ(w->GetFrameCount(), frames);
}

}  // namespace
