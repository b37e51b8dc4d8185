// The frame: its step, pausing, and what a paused frame does.

#include <gtest/gtest.h>

#include "app/MainWindow_local.h"
#include "platform/headless/HeadlessSystem.h"
#include "save/SaveData.h"
#include "tests/support/EngineHarness.h"

namespace {

class MainLoop : public ::testing::Test {
protected:
    void SetUp() override {
        engine.AddScenario("START", "*idle\nATIMES -1\nAWAIT 0, 900, 901, 902, 903, 904\nJP *idle\n");
        ASSERT_TRUE(engine.Start({}, CGameHarness::ScenarioStart()));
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

namespace {

TEST_F(MainLoop, AStillSceneReachesTheWindowNoMore) {
    // The first frames show the game; then nothing changes while the script waits.
    const int64_t shown = engine.System().WindowUpdates();
    EXPECT_GT(shown, 0);
    engine.RunFrames(5);
    const int64_t settled = engine.System().WindowUpdates();
    engine.RunFrames(30);
    EXPECT_EQ(engine.System().WindowUpdates(), settled);
}

TEST_F(MainLoop, TheFrameRecordFollowsTheEffectSettings) {
    struct Case {
        int32_t speed;
        bool effectsOff;
        int32_t effectStep;
    };
    CSaveData* save = engine.Window()->GetSaveData();
    for (const Case& c : {Case{1, false, 30}, Case{2, false, 60}, Case{0, false, 15}, Case{3, false, FrameRecord::kAtOnce},
                          Case{1, true, 30}}) {
        save->ConfigExt().frameSpeed = c.speed;
        save->ConfigExt().noneEffect = c.effectsOff;
        engine.RunFrames(1);
        const FrameRecord& f = engine.Window()->GetFrame();
        EXPECT_EQ(f.step, 30) << c.speed;
        EXPECT_EQ(f.effectStep, c.effectStep) << c.speed;
        EXPECT_EQ(f.skipEffects, c.effectsOff) << c.speed;
    }
    // The skip keys (Ctrl held) skip effects for as long as they are down,
    // once the input takes keys (half a second after the window came up).
    save->ConfigExt().frameSpeed = 1;
    save->ConfigExt().noneEffect = false;
    engine.RunFrames(20);
    engine.System().SetKey(platform::Key::Ctrl, true);
    engine.RunFrames(1);
    EXPECT_TRUE(engine.Window()->GetFrame().skipEffects);
    engine.System().SetKey(platform::Key::Ctrl, false);
    engine.RunFrames(1);
    EXPECT_FALSE(engine.Window()->GetFrame().skipEffects);
}

}  // namespace
