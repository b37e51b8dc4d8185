// A small screen of controls driven by scripted input through the whole
// engine: hover, click, key navigation, a check and a slider, as a player
// would work them, checked on the control states and on the window's picture.

#include <gtest/gtest.h>

#include <vector>

#include "app/MainWindow_local.h"
#include "base/Record.h"
#include "graphics/image/DIBImage.h"
#include "input/Input.h"
#include "platform/headless/HeadlessSystem.h"
#include "tests/support/EngineHarness.h"
#include "ui/DIBBaseScreen.h"
#include "ui/DIBButtonCtrl.h"
#include "ui/DIBCheckCtrl.h"
#include "ui/DIBImageCtrl.h"
#include "ui/DIBScrollCtrl.h"

namespace {

// Parts image cells: 0-4 button states, 5-14 check states, 15-19 slider
// bars, 20-24 slider knobs, 25 a picture. Every cell has its own colour.
constexpr int32_t kCells = 26;
// Builds a screen of two buttons, a check, a slider and an image control from one parts picture
// and one hit map, both registered with the engine harness. It then feeds scripted mouse and key
// events frame by frame and checks control states, requested sounds and captured window pixels.
// Every parts cell has its own colour at the place CellRect gives, so comparing a captured pixel
// with Drawn tells which cell a control shows. ControlScreen::Move records each control that
// reports a decision in a frame. Later tests call controls directly to check state rules, slider
// arithmetic, and the byte layout and refusal rules of saved state records.
uint32_t CellColor(int32_t c) { return 0xFF000000u | static_cast<uint32_t>(20 + 9 * c) << 16 | 0x80u << 8 | (255u - 9u * c); }
// Returns {x, y, width, height} in the 400 × 100 parts picture. For example, bar cell 17 is {0,
// 60, 200, 10} and knob cell 22 is {220, 40, 10, 10}.
std::array<int32_t, 4> CellRect(int32_t c) {
    if (c < 5) return {c * 40, 0, 40, 20};
    if (c < 15) return {(c - 5) * 40, 20, 40, 20};
    if (c < 20) return {0, 40 + 10 * (c - 15), 200, 10};
    if (c < 25) return {200 + 10 * (c - 20), 40, 10, 10};
    return {0, 90, 30, 10};
}

// What a cell's colour looks like once a control has blended it onto the
// screen over `under` (the colour scales the source's alpha to 254, so a
// little of what is under it shows through).
uint32_t Drawn(int32_t c, uint32_t under = 0x202020u) {
    // One source pixel and one destination pixel go through the same blend the controls use, so
    // the expected colour follows the engine's rounding rather than a formula of the test's own.
    CDIBImage src, dst;
    src.Create(1, 1);
    dst.Create(1, 1);
    src.At(0, 0) = CellColor(c);
    dst.At(0, 0) = 0xFF000000u | under;
    DIBVERTEX v;
    src.SetVertex(&v, 0, 0, 0, 0, 1, 1, 0xFFFFFFFFu);
    src.StretchBltBlend(&dst, v, false);
    // The alpha is masked off so the result compares with captured pixels, which the checks treat
    // as RGB only.
    return dst.At(0, 0) & 0xFFFFFFu;
}

// Screen places: two buttons, a check, a slider, a picture.
constexpr int32_t kButton0X = 100, kButton0Y = 100, kButton1Y = 150, kCheckY = 200, kBarX = 300, kBarY = 300;

class ControlScreen : public CDIBBaseScreen {
public:
    ControlScreen() : CDIBBaseScreen(nullptr) {}
    bool Build() {
        // The base Initialize must succeed first, since it creates the back image that is filled
        // here.
        if (!CDIBBaseScreen::Initialize()) return false;
        mpBackImage->FillFull(0xFF202020u);
        CtrlInfo info;
        // Each control starts from SetCtrlTemplate for its type, then gets the shared parts and
        // hit pictures, its id, the value it has in the hit map, and its place.
        auto common = [&info](int32_t type, int32_t id, int32_t hit, int32_t x, int32_t y) {
            SetCtrlTemplate(info, type);
            std::snprintf(info.partsName, sizeof info.partsName, "TEST_P");
            std::snprintf(info.hitName, sizeof info.hitName, "TEST_C.BMP");
            info.id = id;
            info.hitNo = hit;
            info.x = x;
            info.y = y;
        };
        common(kCtrlButton, 0, 1, kButton0X, kButton0Y);
        for (int32_t s = 0; s < 5; ++s) info.cells[s] = s;
        // The Down key moves the focus from button 0 to control 1.
        info.jump[0][kJumpDown] = 1;
        if (!MakeControl(kCtrlButton, &info)) return false;
        common(kCtrlButton, 1, 2, kButton0X, kButton1Y);
        for (int32_t s = 0; s < 5; ++s) info.cells[s] = s;
        // cancel makes button 1 request sound 0 instead of the decide sound, which the keyboard
        // test counts.
        info.cancel = 1;
        info.jump[0][kJumpUp] = 0;
        info.jump[0][kJumpDown] = 2;
        if (!MakeControl(kCtrlButton, &info)) return false;
        common(kCtrlCheck, 2, 3, kButton0X, kCheckY);
        // The check's ten cells are 5 to 14, indexed by its state; for example, state 6 shows cell
        // 11.
        for (int32_t s = 0; s < 10; ++s) info.cells[s] = 5 + s;
        info.jump[0][kJumpUp] = 1;
        info.jump[0][kJumpDown] = 3;
        if (!MakeControl(kCtrlCheck, &info)) return false;
        common(kCtrlScroll, 3, 4, kBarX, kBarY);
        // Cells 0 to 4 are the bar states (parts cells 15 to 19) and cells 5 to 9 are the knob
        // states (parts cells 20 to 24).
        for (int32_t s = 0; s < 5; ++s) info.cells[s] = 15 + s, info.cells[5 + s] = 20 + s;
        info.maximum = 100;
        info.enterSE = 0;
        info.jump[0][kJumpUp] = 2;
        if (!MakeControl(kCtrlScroll, &info)) return false;
        // Hit number 0 is the hit map's value everywhere outside the other four controls.
        common(kCtrlImage, 4, 0, 600, 500);
        info.cells[0] = 25;
        if (!MakeControl(kCtrlImage, &info)) return false;
        CopyImage(mpDrawImage);
        return true;
    }
    void Move() override {
        // The base Move processes this frame's input first, so a decision it raises is seen here
        // in the same frame.
        CDIBBaseScreen::Move();
        for (int32_t id = 0; id < 4; ++id) {
            if (GetCtrl(id)->IsDecide()) decided.push_back(id);
        }
    }
    std::vector<int32_t> decided;
};

class Controls : public ::testing::Test {
protected:
    void SetUp() override {
        // One row-major 400 × 100 buffer of zeros; each cell's rectangle is painted with its own
        // colour.
        std::vector<uint32_t> pixels(400 * 100, 0);
        for (int32_t c = 0; c < kCells; ++c) {
            const auto r = CellRect(c);
            for (int32_t y = r[1]; y < r[1] + r[3]; ++y)
                for (int32_t x = r[0]; x < r[0] + r[2]; ++x) pixels[static_cast<size_t>(y) * 400 + x] = CellColor(c);
        }
        std::vector<std::array<int32_t, 4>> cells;
        for (int32_t c = 0; c < kCells; ++c) cells.push_back(CellRect(c));
        engine.AddPicture("TEST_P", 400, 100, pixels, cells);
        // Hit numbers 1 to 4 match the rectangles of the buttons, the check and the bar; 0
        // elsewhere.
        engine.AddHitMap("TEST_C.BMP", [](int32_t x, int32_t y) -> uint8_t {
            if (x >= kButton0X && x < kButton0X + 40 && y >= kButton0Y && y < kButton0Y + 20) return 1;
            if (x >= kButton0X && x < kButton0X + 40 && y >= kButton1Y && y < kButton1Y + 20) return 2;
            if (x >= kButton0X && x < kButton0X + 40 && y >= kCheckY && y < kCheckY + 20) return 3;
            if (x >= kBarX && x < kBarX + 200 && y >= kBarY && y < kBarY + 10) return 4;
            return 0;
        });
        ASSERT_TRUE(engine.Start([this] {
            screen = new ControlScreen;
            // ADD_FAILURE is used instead of ASSERT because an ASSERT cannot return from a lambda
            // that returns a pointer.
            if (!screen->Build()) ADD_FAILURE() << "the test screen could not be built";
            return screen;
        }));
    }
    // The colour the window shows at (x, y).
    uint32_t Shown(int32_t x, int32_t y) { return engine.Capture()[static_cast<size_t>(y) * 800 + x]; }
    CDIBButtonCtrl* Button(int32_t id) { return static_cast<CDIBButtonCtrl*>(screen->GetCtrl(id)); }
    CDIBCheckCtrl* Check() { return static_cast<CDIBCheckCtrl*>(screen->GetCtrl(2)); }
    CDIBScrollCtrl* Scroll() { return static_cast<CDIBScrollCtrl*>(screen->GetCtrl(3)); }
    // Counts requests for system sound i. The tests use 0 for cancel, 1 for decide and 2 for
    // focus.
    int32_t Sounds(int32_t i) { return engine.Window()->GetSysSERequests(i); }

    pktest::EngineHarness engine;
    ControlScreen* screen = nullptr;
};

TEST_F(Controls, HoverShowsTheFocusCellAndAClickIsDecidedInTheFollowingFrame) {
    engine.SetInput("20 move 110 105\n"
                    "24 key LButton down\n"
                    "26 key LButton up\n");
    // After the move at frame 20, button 0 must hold the focus and show cell 1.
    engine.RunFrames(20);
    EXPECT_EQ(Button(0)->GetState(), CDIBButtonCtrl::kFocused);
    EXPECT_EQ(Sounds(2), 1) << "the focus sound is asked for";
    EXPECT_EQ(Shown(110, 105), Drawn(1));
    EXPECT_EQ(Shown(110, 155), Drawn(0)) << "the other button stays normal";
    engine.RunFrames(4);
    EXPECT_EQ(Button(0)->GetState(), CDIBButtonCtrl::kPressed);
    EXPECT_EQ(Shown(110, 105), Drawn(2));
    // Frame 26 releases the button over it, but no decision is recorded yet.
    engine.RunFrames(2);  // frame 26: released over the button
    EXPECT_TRUE(screen->decided.empty());
    // The decision appears in the following frame.
    engine.RunFrames(1);
    EXPECT_EQ(screen->decided, std::vector<int32_t>{0}) << "decided in the frame after the release";
    EXPECT_EQ(Sounds(1), 1) << "the decide sound";
    EXPECT_EQ(Sounds(2), 1) << "regaining the focus after its own click makes no focus sound";
    engine.RunFrames(1);
    EXPECT_EQ(screen->decided, std::vector<int32_t>{0}) << "and only for one frame";
    EXPECT_EQ(Button(0)->GetState(), CDIBButtonCtrl::kFocused);
}

TEST_F(Controls, PressDragOffAndReleaseIsNoClick) {
    engine.SetInput("20 move 110 105\n22 key LButton down\n24 move 300 500\n26 key LButton up\n27 move 301 500\n");
    // The button was pressed at 22 and dragged off at 24; at frame 25 it is back to normal while
    // the button is still held.
    engine.RunFrames(25);
    EXPECT_EQ(Button(0)->GetState(), CDIBButtonCtrl::kNormal) << "dragged off: normal while held";
    // The release at 26 happens off the control, so nothing is decided, the capture ends, and the
    // button has no focus.
    engine.RunFrames(5);
    EXPECT_TRUE(screen->decided.empty());
    EXPECT_FALSE(screen->IsCapture());
    EXPECT_FALSE(Button(0)->IsForcus());
}

TEST_F(Controls, KeyboardNavigatesAndEnterActivates) {
    // Focus the first button with the mouse, then work with the keyboard only.
    engine.SetInput("20 move 110 105\n"
                    "22 key Down down\n23 key Down up\n"
                    "25 key Enter down\n26 key Enter up\n"
                    "28 key Down down\n29 key Down up\n"
                    "31 key Enter down\n32 key Enter up\n");
    // The Down key pressed at 22 follows button 0's jump table to button 1.
    engine.RunFrames(24);
    EXPECT_TRUE(Button(1)->IsForcus());
    EXPECT_FALSE(Button(0)->IsForcus());
    // Enter at 25 decides button 1.
    engine.RunFrames(4);
    EXPECT_EQ(screen->decided, std::vector<int32_t>{1});
    EXPECT_EQ(Sounds(0), 1) << "the cancel button plays the cancel sound";
    // Down moves the focus to the check, and Enter at 31 turns it on.
    engine.RunFrames(6);
    EXPECT_TRUE(Check()->IsCheck()) << "Enter on the check inverts it";
    EXPECT_EQ(Check()->GetState(), 6);
    EXPECT_EQ(Shown(110, 205), Drawn(5 + 6));
}

TEST_F(Controls, SliderFollowsADragAndStepsWithTheArrowKeys) {
    engine.SetInput("20 move 350 305\n"
                    "22 key LButton down\n"
                    "24 move 450 305\n"
                    "26 move 799 305\n"  // past the bar's end
                    "28 move 490 305\n"
                    "29 key LButton up\n"
                    "32 key Left down\n33 key Left up\n");
    engine.RunFrames(22);
    // At 350, (350 − 300) × 100 / 200 = 25.
    EXPECT_EQ(Scroll()->GetScrollPos(), 25) << "(350 - 300) × 100 / 200";
    engine.RunFrames(3);
    // At 450, 150 × 100 / 200 = 75. The drag also reports a decision for the slider.
    EXPECT_EQ(Scroll()->GetScrollPos(), 75);
    EXPECT_NE(std::find(screen->decided.begin(), screen->decided.end(), 3), screen->decided.end());
    engine.RunFrames(2);
    // 799 would give 249, which is clamped to 100.
    EXPECT_EQ(Scroll()->GetScrollPos(), 100) << "clamped to the range";
    // The knob is drawn at its value: its centre at the bar's end.
    EXPECT_EQ(Shown(497, 302), Drawn(20 + Scroll()->GetState(), Drawn(15 + Scroll()->GetState())));
    engine.RunFrames(3);
    // At 490, 190 × 100 / 200 = 95.
    EXPECT_EQ(Scroll()->GetScrollPos(), 95);
    EXPECT_TRUE(Scroll()->IsForcus()) << "released over the bar, the slider keeps the focus";
    engine.RunFrames(4);
    EXPECT_EQ(Scroll()->GetScrollPos(), 94) << "Left steps one toward the minimum";
}

TEST_F(Controls, ImageControlNeverTakesTheFocus) {
    engine.SetInput("20 move 610 505\n21 move 611 505\n");
    engine.RunFrames(22);
    // Hovering over the picture gives it no focus, and it keeps showing cell 25.
    EXPECT_FALSE(screen->GetCtrl(4)->IsForcus());
    EXPECT_EQ(Shown(610, 505), Drawn(25));
}

}  // namespace

namespace {

TEST_F(Controls, CheckStateFollowsOnEnableAndFocus) {
    // A few frames run so the screen has been built and drawn before the direct calls.
    engine.RunFrames(3);
    CDIBCheckCtrl* check = Check();
    check->SetCheck(true);
    check->SetEnable(false);
    // The focus request takes effect only through UpdateForcus.
    screen->SetReqForcus(2);
    screen->UpdateForcus();
    // The state combines on, enabled and focused; these cases show 9 for on, disabled and focused,
    // and 6 once enabled again.
    EXPECT_EQ(check->GetState(), 9) << "on, disabled, focused";
    check->SetEnable(true);
    EXPECT_EQ(check->GetState(), 6);
    check->SetCheck(false);
    EXPECT_EQ(check->GetState(), 0) << "SetCheck shows the resting state";
}

TEST_F(Controls, ScrollPositionsComeFromTheBarInExactIntegers) {
    engine.RunFrames(3);
    CtrlInfo info;
    SetCtrlTemplate(info, kCtrlScroll);
    std::snprintf(info.partsName, sizeof info.partsName, "TEST_P");
    info.id = 9;
    info.hitNo = -1;
    info.x = 100;
    info.y = 400;
    for (int32_t s = 0; s < 5; ++s) info.cells[s] = 15 + s, info.cells[5 + s] = 20 + s;
    info.maximum = 255;
    info.startInset = 10;
    // The bar is 200 wide with 10 inset at each end, which leaves 180 pixels of travel.
    info.endInset = 10;  // a 200-wide bar: 180 pixels of travel
    auto* scroll = static_cast<CDIBScrollCtrl*>(screen->MakeControl(kCtrlScroll, &info));
    ASSERT_NE(scroll, nullptr);
    struct Case {
        int32_t dx, value;
    } cases[] = {{0, 0}, {10, 0}, {100, 127}, {190, 255}, {199, 255}, {-50, 0}};
    // For dx 100: (100 − 10) × 255 / 180 = 127.5, truncated to 127. Points inside the insets or
    // past the ends clamp to 0 or 255.
    for (const Case& c : cases) EXPECT_EQ(scroll->CalcScrollPos(100 + c.dx, 405), c.value) << c.dx;
    // A value out of range is clamped to the nearest end and still counts as a decision.
    scroll->SetScrollPos(300);
    EXPECT_EQ(scroll->GetScrollPos(), 255) << "the nearest end";
    EXPECT_TRUE(scroll->IsDecide());
    scroll->SetScrollPos(-4);
    EXPECT_EQ(scroll->GetScrollPos(), 0);

    // A reversed range, and a range of one value.
    info.id = 10;
    info.minimum = 100;
    info.maximum = 0;
    auto* reversed = static_cast<CDIBScrollCtrl*>(screen->MakeControl(kCtrlScroll, &info));
    // With the range reversed, the left end gives the minimum field, 100, and the right end gives
    // 0.
    EXPECT_EQ(reversed->CalcScrollPos(100 + 10, 405), 100);
    EXPECT_EQ(reversed->CalcScrollPos(100 + 190, 405), 0);
    info.id = 11;
    info.minimum = info.maximum = 7;
    auto* flat = static_cast<CDIBScrollCtrl*>(screen->MakeControl(kCtrlScroll, &info));
    EXPECT_EQ(flat->CalcScrollPos(150, 405), 7);
    flat->UpdateVertex();  // no division by an empty range
}

TEST_F(Controls, PartsImageWithTooFewCellsDrawsNothing) {
    engine.RunFrames(3);
    CtrlInfo info;
    SetCtrlTemplate(info, kCtrlButton);
    std::snprintf(info.partsName, sizeof info.partsName, "TEST_P");
    info.id = 12;
    info.x = 700;
    info.y = 550;
    // These cells lie far past the picture's 26, so the button must draw nothing rather than read
    // outside the picture.
    for (int32_t s = 0; s < 5; ++s) info.cells[s] = 1000 + s;  // cells the image does not have
    CDIBBaseCtrl* button = screen->MakeControl(kCtrlButton, &info);
    ASSERT_NE(button, nullptr);
    engine.RunFrames(2);
    EXPECT_EQ(Shown(705, 555), 0x202020u) << "the background stays";
}

// The state records of the four control types.
std::vector<uint8_t> Saved(const CDIBBaseCtrl* ctrl) {
    // The buffer is exactly RecordSize, and Save must return the pointer just past the last byte
    // it wrote.
    std::vector<uint8_t> out(ctrl->RecordSize());
    EXPECT_EQ(ctrl->Save(out.data(), out.size()), out.data() + out.size());
    return out;
}

TEST_F(Controls, StateRecordsKeepTheirLayoutAndComeBackWhole) {
    engine.RunFrames(3);
    Check()->SetCheck(true);
    Scroll()->SetScrollPos(42);
    Button(0)->SetPos(123, -4);
    // Names, type at 512, then the fields in their order; each type's own fields after the base's 5666 bytes.
    struct Layout {
        int32_t id;
        int32_t type;
        size_t size;
    } layouts[] = {{0, kCtrlButton, 5666 + 20 + 4 + 1},
                   {2, kCtrlCheck, 5666 + 40 + 4 + 1},
                   {3, kCtrlScroll, 5666 + 40 + 7 * 4},
                   {4, kCtrlImage, 5666 + 4}};
    for (const Layout& l : layouts) {
        SCOPED_TRACE(l.id);
        CDIBBaseCtrl* ctrl = screen->GetCtrl(l.id);
        ASSERT_EQ(ctrl->RecordSize(), l.size);
        // Eight spare bytes filled with 0xEE show any write past the record.
        std::vector<uint8_t> buf(l.size + 8, 0xEE);
        ASSERT_EQ(ctrl->Save(buf.data(), buf.size()), buf.data() + l.size);
        EXPECT_STREQ(reinterpret_cast<const char*>(buf.data()), "TEST_P");
        EXPECT_STREQ(reinterpret_cast<const char*>(buf.data() + 256), "TEST_C.BMP");
        // Fields are little-endian: type at 512, id at 516, x at 526, y at 530.
        EXPECT_EQ(ReadLE32(buf.data() + 512), static_cast<uint32_t>(l.type));
        EXPECT_EQ(ReadLE32(buf.data() + 516), static_cast<uint32_t>(l.id));
        int32_t x, y;
        ctrl->GetPos(x, y);
        EXPECT_EQ(static_cast<int32_t>(ReadLE32(buf.data() + 526)), x);
        EXPECT_EQ(static_cast<int32_t>(ReadLE32(buf.data() + 530)), y);
        for (size_t i = l.size; i < buf.size(); ++i) ASSERT_EQ(buf[i], 0xEE) << "written past the record at " << i;
        // A buffer one byte short must make Save return nullptr.
        std::vector<uint8_t> tight(l.size - 1, 0xEE);
        EXPECT_EQ(ctrl->Save(tight.data(), tight.size()), nullptr) << "one byte short";

        // Read back unchanged, it writes the same bytes again.
        const std::vector<uint8_t> before = Saved(ctrl);
        // Load returns the pointer just past what it read, and saving again must give the same
        // bytes.
        ASSERT_EQ(ctrl->Load(before.data(), before.size()), before.data() + before.size());
        EXPECT_EQ(Saved(ctrl), before);
    }
    // The scroll value sits 4 bytes into the scroll control's own fields, after its 40-byte block.
    EXPECT_EQ(static_cast<int32_t>(ReadLE32(Saved(Scroll()).data() + 5666 + 40 + 4)), 42) << "the scroll value";

    // One button's record makes the other button its copy.
    const std::vector<uint8_t> first = Saved(Button(0));
    CDIBButtonCtrl* second = Button(1);
    // A record loads into another control of the same type, carrying over the position and id.
    ASSERT_EQ(second->Load(first.data(), first.size()), first.data() + first.size());
    int32_t x, y;
    second->GetPos(x, y);
    EXPECT_EQ(x, 123);
    EXPECT_EQ(y, -4);
    EXPECT_EQ(second->GetCtrlID(), 0) << "its id too";
    EXPECT_EQ(Saved(second), first);
}

TEST_F(Controls, ShortOrForeignStateRecordsAreRefusedAndChangeNothing) {
    engine.RunFrames(3);
    Check()->SetCheck(true);
    Scroll()->SetScrollPos(42);
    // Cuts inside the names, at and inside the type, inside the jump table,
    // at the base's end, and one byte short of each whole record.
    const size_t cuts[] = {0, 1, 255, 256, 511, 512, 515, 516, 600, 5665, 5666, 5667};
    for (int32_t id : {0, 2, 3, 4}) {
        CDIBBaseCtrl* ctrl = screen->GetCtrl(id);
        const std::vector<uint8_t> before = Saved(ctrl);
        std::vector<size_t> all(std::begin(cuts), std::end(cuts));
        all.push_back(before.size() - 1);
        for (size_t cut : all) {
            // A cut at or past the record's length is not a short record, so it is skipped.
            if (cut >= before.size()) continue;
            SCOPED_TRACE(testing::Message() << "control " << id << ", " << cut << " bytes");
            // A record of a save file shorter than the control's, in a buffer of exactly its size.
            std::vector<uint8_t> part(before.begin(), before.begin() + static_cast<std::ptrdiff_t>(cut));
            // The same names and type, but fields that would change the control if they were read.
            for (size_t i = 516; i < part.size(); ++i) part[i] ^= 0x5A;
            EXPECT_EQ(ctrl->Load(part.data(), part.size()), nullptr);
            EXPECT_EQ(Saved(ctrl), before) << "the control is unchanged";
        }
        // A null buffer is refused even with a full length.
        EXPECT_EQ(ctrl->Load(nullptr, before.size()), nullptr);
    }

    // A record of another control type is refused, even when it is long enough.
    const std::vector<uint8_t> check = Saved(Check());
    const std::vector<uint8_t> button = Saved(Button(0));
    // A check record is long enough for a button, but its type field differs, so it is refused and
    // the button is unchanged.
    EXPECT_EQ(Button(0)->Load(check.data(), check.size()), nullptr);
    EXPECT_EQ(Saved(Button(0)), button);
    const std::vector<uint8_t> scroll = Saved(Scroll());
    EXPECT_EQ(Check()->Load(scroll.data(), scroll.size()), nullptr);
    EXPECT_EQ(Saved(Check()), check);
}

}  // namespace
