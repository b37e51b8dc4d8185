// The headless platform is what tests see the engine through: its script
// and its window image must behave exactly as documented.

#include <gtest/gtest.h>

#include "platform/headless/HeadlessSystem.h"

using platform::Key;
using platform::ScriptAction;

namespace {

TEST(InputScript, ParsesEveryActionAndKeepsFileOrderWithinAFrame) {
    std::vector<ScriptAction> a;
    std::string error;
    ASSERT_TRUE(platform::ParseInputScript("# comment\n"
                                           "20 move 400 300\n"
                                           "17 key LButton down  # click\n"
                                           "20 key LButton up\n"
                                           "21 wheel -120\n"
                                           "\n"
                                           "22 close\n",
                                           a, error))
        << error;
    // Five actions come from seven lines, because the comment line and the blank line yield none
    // and "# click" is stripped from the end of its line.
    ASSERT_EQ(a.size(), 5u);
    // The actions are ordered by frame: key down at frame 17 comes first although it is the second
    // action in the file, and the two frame-20 lines keep their file order.
    EXPECT_EQ(a[0].frame, 17);
    EXPECT_EQ(a[0].type, ScriptAction::Type::KeyDown);
    EXPECT_EQ(a[1].type, ScriptAction::Type::Move);  // frame 20, first in the file
    EXPECT_EQ(a[2].type, ScriptAction::Type::KeyUp);
    EXPECT_EQ(a[3].delta, -120);
    EXPECT_EQ(a[4].type, ScriptAction::Type::Close);
}

TEST(InputScript, RejectsMistakesWithTheLineNumber) {
    // In order: a frame that is not a number, frame 0, an unknown key name, an unknown key state,
    // a move with one coordinate, an unknown action, and close with an extra word.
    const char* bad[] = {"x key Enter down", "0 key Enter down", "5 key Meta down", "5 key Enter sideways",
                         "5 move 1", "5 jump", "5 close now"};
    for (const char* line : bad) {
        std::vector<ScriptAction> a;
        std::string error;
        EXPECT_FALSE(platform::ParseInputScript(std::string("\n") + line, a, error)) << line;
        EXPECT_NE(error.find("line 2"), std::string::npos) << error;
    }
}

TEST(HeadlessSystem, ScriptStateHoldsUntilChangedAndMouseStartsOutside) {
    platform::HeadlessSystem sys({});
    std::vector<ScriptAction> a;
    std::string error;
    ASSERT_TRUE(platform::ParseInputScript("2 key Enter down\n3 move 10 20\n4 key Enter up\n4 wheel 240\n", a, error));
    sys.SetScript(a);
    int32_t x, y;
    sys.GetMousePosition(x, y);
    // The window is 800 × 600, and before the script moves the mouse the reported position lies
    // outside it.
    EXPECT_TRUE(x < 0 || x >= 800 || y < 0 || y >= 600);
    // Each BeginLoopPass advances one frame and 30 ms of clock, so the pass for frame 4 reads 4 ×
    // 30 = 120.
    sys.BeginLoopPass();  // frame 1, clock 30
    EXPECT_EQ(sys.Milliseconds(), 30u);
    EXPECT_FALSE(sys.IsKeyDown(Key::Enter));
    sys.BeginLoopPass();  // frame 2
    EXPECT_TRUE(sys.IsKeyDown(Key::Enter));
    sys.BeginLoopPass();  // frame 3
    EXPECT_TRUE(sys.IsKeyDown(Key::Enter));
    sys.GetMousePosition(x, y);
    EXPECT_EQ(x, 10);
    EXPECT_EQ(y, 20);
    platform::Event e;
    // A wheel action arrives as an event rather than as held state, so nothing is queued until
    // frame 4.
    EXPECT_FALSE(sys.PollEvent(e));
    sys.BeginLoopPass();  // frame 4
    EXPECT_FALSE(sys.IsKeyDown(Key::Enter));
    ASSERT_TRUE(sys.PollEvent(e));
    EXPECT_EQ(e.type, platform::EventType::Wheel);
    EXPECT_EQ(e.delta, 240);
    // The wheel event carries the last scripted mouse position, here the move to (10, 20) made at
    // frame 3.
    EXPECT_EQ(e.x, 10);
    EXPECT_EQ(sys.Milliseconds(), 120u);
}

TEST(HeadlessSystem, APressBetweenTwoQueriesReadsAsDownOnce) {
    platform::HeadlessSystem sys({});
    std::vector<ScriptAction> a;
    std::string error;
    ASSERT_TRUE(platform::ParseInputScript("2 key Enter down\n2 key Enter up\n", a, error));
    sys.SetScript(a);
    sys.BeginLoopPass();
    // After frame 1 no action has run yet.
    EXPECT_FALSE(sys.IsKeyDown(Key::Enter));
    sys.BeginLoopPass();
    // Both actions ran in the same pass, yet the first query still reports the key as down.
    EXPECT_TRUE(sys.IsKeyDown(Key::Enter)) << "pressed and released within frame 2";
    EXPECT_FALSE(sys.IsKeyDown(Key::Enter)) << "the latch is taken by the query";
    sys.BeginLoopPass();
    EXPECT_FALSE(sys.IsKeyDown(Key::Enter));
}

TEST(HeadlessSystem, PresentChangesOnlyTheGivenRectangles) {
    platform::HeadlessSystem sys({});
    ASSERT_TRUE(sys.CreateWindow("t", 0, 0, 4, 3));
    std::vector<uint32_t> back(12, 0xFFFFFFFFu);
    // On a 4 × 3 window this rectangle covers x = 1..2 on row 1, which are indices 5 and 6 of the
    // row-major image.
    const platform::Rect r{1, 1, 3, 2};  // right and bottom exclusive
    // The pitch is given in bytes: 16 bytes is four 32-bit pixels per row.
    sys.Present(back.data(), 4, 3, 16, &r, 1);
    std::vector<uint32_t> shown;
    int32_t w, h;
    ASSERT_TRUE(sys.CaptureWindow(shown, w, h));
    // The capture has no alpha byte, so the white source reads as 0xFFFFFF, and every pixel
    // outside the rectangle stays 0.
    const std::vector<uint32_t> expected = {0, 0, 0, 0, 0, 0xFFFFFF, 0xFFFFFF, 0, 0, 0, 0, 0};
    EXPECT_EQ(shown, expected);
}

TEST(HeadlessSystem, BoxesAreAnsweredAndCounted) {
    platform::HeadlessSystem sys({});
    // With no one to answer, a question box returns Yes; only error boxes raise the count.
    EXPECT_EQ(sys.MessageBox("a\nb", "cap", platform::BoxKind::Question), platform::BoxResult::Yes);
    EXPECT_EQ(sys.ErrorBoxCount(), 0);
    EXPECT_EQ(sys.MessageBox("\x83G\x83\x89\x81[", "cap", platform::BoxKind::Error), platform::BoxResult::Ok);
    EXPECT_EQ(sys.ErrorBoxCount(), 1);
    // Boxes() keeps one string per box shown, and the last entry is compared in full.
    EXPECT_EQ(sys.Boxes().back(), "cap|エラー");
}

}  // namespace
