// The window base's open/close motion on the default 30 ms frame step, with
// a window that records what it asks of its controls.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "message/DIBBaseWnd.h"
#include "tests/support/FakeMainWindow.h"

namespace {

// Checks how CDIBBaseWnd opens and closes over time, using a fake main window that sets the frame
// step at 30 ms. RecordingWnd passes every call on to the base class and also records the
// arguments of SetAllCtrlInput and counts MoveOpenClose steps. Each test creates a fresh window,
// calls Initialize, starts a motion with Open or Close, and then steps it with Move, either
// directly or through FramesToEnd. A motion started with animation off jumps to its full duration
// but still takes one Move to finish. A closing motion never turns control input back on.
class RecordingWnd : public CDIBBaseWnd {
public:
    RecordingWnd() : CDIBBaseWnd(nullptr) {}
    // Records each enable value in call order and then calls the base version, so the base
    // behaviour being tested is unchanged.
    void SetAllCtrlInput(bool enable) override {
        inputCalls.push_back(enable);
        CDIBBaseWnd::SetAllCtrlInput(enable);
    }
    void MoveOpenClose() override {
        ++motionSteps;
        CDIBBaseWnd::MoveOpenClose();
    }
    std::vector<bool> inputCalls;
    int motionSteps = 0;
};

// The window base reads the frame step from the main window's face.
class FaceEnvironment : public ::testing::Environment {
public:
    // The fake main window exists for the whole test program: it is built before the first test
    // and destroyed after the last one.
    void SetUp() override { mFace = std::make_unique<pktest::FakeMainWindow>(); }
    void TearDown() override { mFace.reset(); }

private:
    std::unique_ptr<pktest::FakeMainWindow> mFace;
};
// Registering at namespace scope lets gtest take ownership of the environment; the pointer is kept
// only so that the call runs during static initialisation.
const ::testing::Environment* const kFace = ::testing::AddGlobalTestEnvironment(new FaceEnvironment);

// Frames until the motion has ended (IsMoving false), at most `limit`.
int FramesToEnd(RecordingWnd& w, int limit = 1000) {
    // The limit stops a motion that never ends from hanging the test; in that case the returned
    // count equals the limit.
    int frames = 0;
    while (w.IsMoving() && frames < limit) {
        w.Move();
        ++frames;
    }
    return frames;
}

TEST(DIBBaseWnd, StartsClosedAndStill) {
    RecordingWnd w;
    ASSERT_TRUE(w.Initialize());
    EXPECT_FALSE(w.IsOpen());
    EXPECT_FALSE(w.IsMoving());
    EXPECT_EQ(w.GetElapsed(), 0);
    EXPECT_EQ(w.GetDuration(), 0);
    w.Move();  // nothing to do
    EXPECT_TRUE(w.inputCalls.empty());
}

TEST(DIBBaseWnd, MotionWithoutAnimationEndsOnTheNextFrame) {
    const struct {
        bool open;
        std::vector<bool> calls;  // SetAllCtrlInput calls, start and end
    } table[] = {{true, {false, true}}, {false, {false}}};
    for (const auto& t : table) {
        RecordingWnd w;
        ASSERT_TRUE(w.Initialize());
        w.SetDuration(500);
        // With animation off, the clock jumps straight to the full 500 ms, yet IsMoving stays true
        // until the next Move.
        t.open ? w.Open(false) : w.Close(false);
        EXPECT_EQ(w.IsOpen(), t.open);
        EXPECT_TRUE(w.IsMoving());
        EXPECT_EQ(w.GetElapsed(), 500);
        EXPECT_EQ(w.inputCalls, std::vector<bool>{false});
        w.Move();
        EXPECT_EQ(w.motionSteps, 1);
        EXPECT_FALSE(w.IsMoving());
        EXPECT_EQ(w.inputCalls, t.calls) << t.open;
    }
}

// At 30 ms a frame, a 30 ms motion is full after 1 frame and ends on the 2nd. Durations of 0 and
// -5 are full from the start and end on the first frame.
TEST(DIBBaseWnd, AnimatedMotionEndsOneFrameAfterTheClock) {
    const struct {
        bool open;
        int32_t duration, framesToFull, framesToEnd;
    } table[] = {
        {true, 500, 17, 18},  // 16 frames reach 480, the 17th 500, the 18th ends it
        {false, 500, 17, 18},
        {true, 30, 1, 2},
        {true, 0, 0, 1},
        {true, -5, 0, 1},
    };
    for (const auto& t : table) {
        SCOPED_TRACE(t.duration);
        RecordingWnd w;
        ASSERT_TRUE(w.Initialize());
        w.SetDuration(t.duration);
        t.open ? w.Open(true) : w.Close(true);
        EXPECT_EQ(w.GetElapsed(), 0);
        for (int f = 0; f < t.framesToFull; ++f) {
            EXPECT_TRUE(w.IsMoving());
            w.Move();
        }
        // A duration of zero or less skips the elapsed check, since the clock is never expected to
        // reach a negative value.
        if (t.duration > 0) {
            EXPECT_EQ(w.GetElapsed(), t.duration);
        }
        EXPECT_EQ(FramesToEnd(w), t.framesToEnd - t.framesToFull);
        EXPECT_EQ(w.IsOpen(), t.open);
        // Input comes back only after an opening.
        EXPECT_EQ(w.inputCalls, (t.open ? std::vector<bool>{false, true} : std::vector<bool>{false}));
    }
}

TEST(DIBBaseWnd, CloseDuringAnOpeningRestartsTheClock) {
    RecordingWnd w;
    ASSERT_TRUE(w.Initialize());
    w.SetDuration(500);
    w.Open(true);
    // Five frames of 30 ms bring the clock to 150 of 500.
    for (int f = 0; f < 5; ++f) w.Move();
    EXPECT_EQ(w.GetElapsed(), 150);
    w.Close(true);
    EXPECT_EQ(w.GetElapsed(), 0);
    EXPECT_FALSE(w.IsOpen());
    EXPECT_TRUE(w.IsMoving());
    EXPECT_EQ(FramesToEnd(w), 18);
    // One false comes from the opening and one from the closing; no true appears because the
    // opening never finished.
    EXPECT_EQ(w.inputCalls, (std::vector<bool>{false, false}));
    // Opening again after the closing gives the input back.
    w.Open(true);
    EXPECT_EQ(FramesToEnd(w), 18);
    EXPECT_EQ(w.inputCalls, (std::vector<bool>{false, false, false, true}));
}

TEST(DIBBaseWnd, ReleaseLeavesItClosed) {
    RecordingWnd w;
    ASSERT_TRUE(w.Initialize());
    w.SetDuration(100);
    w.Open(true);
    w.Release();
    // Calling Release a second time shows a repeated call leaves the closed, still state
    // unchanged.
    w.Release();
    EXPECT_FALSE(w.IsOpen());
    EXPECT_FALSE(w.IsMoving());
    EXPECT_EQ(w.GetElapsed(), 0);
    // After Release, drawing to a null target only needs to return.
    w.Draw(nullptr);
    w.Blt(nullptr);
}

}  // namespace
