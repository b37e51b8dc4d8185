// A white-to-black fade through the whole engine: the scenario's OVERLAP on
// the compositor, and a change of screen in the root flow, read from the
// window frame by frame.

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "app/MainWindow_local.h"
#include "flow/RootFlow.h"
#include "graphics/image/DIBImage.h"
#include "interpreter/DIBSnrBaseScreen.h"
#include "platform/headless/HeadlessSystem.h"
#include "scene/DIBSnrVVram.h"
#include "tests/support/EngineHarness.h"
#include "transition/DIBOverlap.h"
#include "ui/DIBBaseScreen.h"

namespace {

constexpr int32_t kW = 800, kH = 600;

// The red channel in the middle of the window (the three channels stay equal).
uint32_t Red(const pktest::EngineHarness& engine) { return engine.Capture()[300 * kW + 400] >> 16 & 0xFF; }

struct FadeRun {
    std::map<int32_t, uint32_t> red;  // frame (1: OVERLAP starts the fade) → red
    int32_t overFrame = 0;            // the first frame with the transition over
    int32_t swapFrame = 0;            // the frame in which the page on display changed
    int32_t monitorFrame = 0;         // the frame in which the monitor heard of the end
};

// Shows a white page with a cut, then fades to a black one with `overlap`
// (the script's OVERLAP line), recording each frame.
FadeRun RunFade(const std::string& overlap) {
    FadeRun run;
    void* monitor = dlopen(PK_TEST_MONITOR, RTLD_NOW);
    auto log = monitor ? reinterpret_cast<const char* (*)()>(dlsym(monitor, "TestMonitorLog")) : nullptr;
    {
        pktest::EngineHarness engine;
        engine.AddPicture("WHITE", kW, kH, std::vector<uint32_t>(kW * kH, 0xFFFFFFFFu));
        engine.AddPicture("BLACK", kW, kH, std::vector<uint32_t>(kW * kH, 0xFF000000u));
        engine.AddScenario("START",
                           "LYIMAGE 0, \"WHITE\"\nLYBLEND 0, 0\nOVERLAP 0, 0\n"
                           "LYIMAGE 0, \"BLACK\"\nLYBLEND 0, 0\n" +
                               overlap +
                               "\nATIMES -1\nAWAIT 0, 900, 901, 902, 903, 904\n");
        CAppOptions options = CGameHarness::ScenarioStart();
        options.monitor = PK_TEST_MONITOR;
        EXPECT_TRUE(engine.Start({}, options));
        int32_t frame = 0;  // 0 until the fade has started
        for (int32_t pass = 0; pass < 200 && frame < 40; ++pass) {
            auto* screen = dynamic_cast<CDIBSnrBaseScreen*>(engine.Window()->GetRootFlow()->GetCurrentScreen());
            const CDIBImage* shown = screen ? screen->GetVVram()->GetImage() : nullptr;
            const std::string before = log ? log() : "";
            engine.RunFrames(1);
            if (!screen) continue;
            const CDIBOverlap* o = screen->GetVVram()->GetOverlap();
            if (frame == 0 && !(o->IsActive() && o->GetKind() == kEffectFade)) continue;
            ++frame;
            run.red[frame] = Red(engine);
            if (!o->IsActive() && run.overFrame == 0) run.overFrame = frame;
            if (screen->GetVVram()->GetImage() != shown && run.swapFrame == 0) run.swapFrame = frame;
            const std::string after = log ? log() : "";
            if (after.size() > before.size() && after.find("LayOverlap", before.size()) != std::string::npos &&
                run.monitorFrame == 0) {
                run.monitorFrame = frame;
            }
        }
        EXPECT_TRUE(engine.System().Boxes().empty());
    }
    if (monitor) dlclose(monitor);
    return run;
}

TEST(FadeScene, WhiteToBlackFollowsTheFadeFrameByFrame) {
    // OVERLAP 1, 999 keeps 1000 ms: a = 30 f × 255 / 1000 at frame f.
    const FadeRun run = RunFade("OVERLAP 1, 999");
    const std::map<int32_t, uint32_t> want = {{1, 247}, {2, 239}, {3, 232}, {16, 132},
                                              {32, 10}, {33, 2},   {34, 0}};
    for (const auto& [frame, red] : want) {
        ASSERT_TRUE(run.red.count(frame)) << frame;
        EXPECT_EQ(run.red.at(frame), red) << "frame " << frame;
    }
    EXPECT_EQ(run.overFrame, 35);
    EXPECT_EQ(run.swapFrame, 35);
    EXPECT_EQ(run.monitorFrame, 35);
    EXPECT_EQ(run.red.at(35), 0u);

    // OVERLAP 1, 1000 keeps 1001 ms and reads one more where 30 f × 255 / 1001 falls below a whole number.
    const FadeRun longer = RunFade("OVERLAP 1, 1000");
    for (int32_t frame = 1; frame <= 33; ++frame) {
        const bool more = frame == 14 || frame == 17 || frame == 20 || frame == 28 || frame == 31;
        EXPECT_EQ(longer.red.at(frame), run.red.at(frame) + (more ? 1 : 0)) << "frame " << frame;
    }
    EXPECT_EQ(longer.red.at(14), 148u);
    EXPECT_EQ(longer.red.at(17), 125u);
    EXPECT_EQ(longer.red.at(20), 102u);
    EXPECT_EQ(longer.red.at(28), 41u);
    EXPECT_EQ(longer.red.at(31), 18u);
    EXPECT_EQ(longer.overFrame, 35) << "frame 34 already reaches 1001 ms";
}

// A screen of one colour that, on its first Move, changes to `next` with a fade.
class ChangingScreen : public CDIBBaseScreen {
public:
    ChangingScreen(uint32_t color, CDIBBaseScreen* next) : CDIBBaseScreen(nullptr), mNext(next) {
        CDIBBaseScreen::Initialize();
        mpBackImage->FillFull(color);
        CopyImage(mpDrawImage);
    }
    ~ChangingScreen() override { delete mNext; }
    void Move() override {
        CDIBBaseScreen::Move();
        if (!mNext) return;
        gpMainWindow->GetRootFlow()->ChangeScreen(EffectParam::Make(kEffectFade, 1000), nullptr, nullptr, mNext,
                                                  false);
        mNext = nullptr;
    }

private:
    CDIBBaseScreen* mNext;
};

TEST(FadeScene, AChangeStartedInAScreensMoveDrawsItsFirstFrameAtElapsedZero) {
    pktest::EngineHarness engine;
    ASSERT_TRUE(engine.Start([] { return new ChangingScreen(0xFFFFFFFFu, new ChangingScreen(0xFF000000u, nullptr)); }));
    engine.RunFrames(2);  // the 1 ms cut to the first screen
    ASSERT_EQ(Red(engine), 255u);
    engine.RunFrames(1);  // the white screen's Move starts the change
    EXPECT_EQ(Red(engine), 254u) << "elapsed 0: white through the fade's shift";
    engine.RunFrames(1);
    EXPECT_EQ(Red(engine), 247u);
}

}  // namespace
