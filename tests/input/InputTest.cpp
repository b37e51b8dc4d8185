// The key state machine and hit maps, driven by the headless platform's clock and keys.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>

#include "input/Input.h"
#include "platform/headless/HeadlessSystem.h"
#include "resources/FileJoin.h"
#include "tests/support/TestSupport.h"

namespace {

using platform::Key;

// Installs the headless system as the platform before Initialize and removes it in TearDown. Each
// Frame advances the clock 30 ms and then polls, so every time seen by a test is a multiple of 30
// ms past the 500 ms guard that SetUp has already passed.
class InputTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::SetSystem(&sys);
        ASSERT_TRUE(input.Initialize(nullptr));
        // Past the first 500 ms after activation.
        sys.AdvanceClock(500);
    }
    // Clears the platform pointer before sys is destroyed with the fixture, so nothing after the
    // test can reach it.
    void TearDown() override { platform::SetSystem(nullptr); }
    // One 30 ms frame.
    void Frame() {
        sys.AdvanceClock(30);
        input.Poll();
    }
    platform::HeadlessSystem sys{platform::HeadlessOptions{}};
    CInput input;
};

// Repeats are timed from the previous pulse, not from fixed points: the first falls at the first
// frame at or after 500 ms (510), the next at or after 610 (630), then 730 (750) and 850 (870).
// The repeat flag is also set on the frame of the first press, hence the leading 0.
TEST_F(InputTest, HeldKeyIsPressedOnceAndRepeatsAfter500ThenEvery100) {
    sys.SetKey(Key::Up, true);
    // Frame advances the clock before it polls, so the first poll happens at the current time plus
    // 30; t0 is that first poll's time.
    const uint32_t t0 = sys.Milliseconds() + 30;
    std::vector<uint32_t> pressed, repeats;
    for (int i = 0; i < 30; ++i) {
        Frame();
        const KeyRecord& k = input.GetKey(kKeyUp);
        EXPECT_TRUE(k.held);
        if (k.pressed) pressed.push_back(sys.Milliseconds() - t0);
        if (k.repeat) repeats.push_back(sys.Milliseconds() - t0);
    }
    EXPECT_EQ(pressed, std::vector<uint32_t>({0}));
    // With 30 ms frames the pulses fall at 510, 630 and 750 ms.
    EXPECT_EQ(repeats, std::vector<uint32_t>({0, 510, 630, 750, 870}));
}

TEST_F(InputTest, EdgesLastOneFrame) {
    struct Step {
        bool down;
        uint8_t held, pressed, downEdge, upEdge;
    };
    // Each row gives the key state set before the frame and the held, pressed, down-edge and
    // up-edge values expected after its poll; pressed and the down edge last one frame, and the up
    // edge comes only on the frame after the release.
    const Step steps[] = {
        {false, 0, 0, 0, 0}, {true, 1, 1, 1, 0}, {true, 1, 0, 0, 0}, {false, 0, 0, 0, 1}, {false, 0, 0, 0, 0},
    };
    for (const Step& s : steps) {
        sys.SetKey(Key::Enter, s.down);
        Frame();
        const KeyRecord& k = input.GetKey(kKeyEnter);
        EXPECT_EQ(k.held, s.held);
        EXPECT_EQ(k.pressed, s.pressed);
        EXPECT_EQ(k.downEdge, s.downEdge);
        EXPECT_EQ(k.upEdge, s.upEdge);
    }
}

// Presses shorter than a frame, as a tap on a touchpad or a scripted
// down and up on one frame give them: each is seen once, its release a frame later.
TEST_F(InputTest, PressesBetweenTwoPollsAreSeenOnceThroughTheScript) {
    struct Case {
        const char* script;
        uint8_t code;
        // held, pressed, down edge, up edge in frames 1..4
        uint8_t frames[4][4];
    };
    const Case cases[] = {
        {"2 key Enter down\n2 key Enter up\n", kKeyEnter,
         {{0, 0, 0, 0}, {1, 1, 1, 0}, {0, 0, 0, 1}, {0, 0, 0, 0}}},
        {"2 move 10 10\n2 key LButton down\n2 key LButton up\n", kKeyLButton,
         {{0, 0, 0, 0}, {1, 1, 1, 0}, {0, 0, 0, 1}, {0, 0, 0, 0}}},
        {"2 key Enter down\n3 key Enter up\n", kKeyEnter,
         {{0, 0, 0, 0}, {1, 1, 1, 0}, {0, 0, 0, 1}, {0, 0, 0, 0}}},
        // Down, up and down again: still held, pressed only once.
        {"2 key Space down\n2 key Space up\n2 key Space down\n", kKeySpace,
         {{0, 0, 0, 0}, {1, 1, 1, 0}, {1, 0, 0, 0}, {1, 0, 0, 0}}},
    };
    for (const Case& c : cases) {
        // Each case gets its own headless system and CInput, so one script's keys and times cannot
        // leak into the next; the fixture's sys is put back once the case ends.
        platform::HeadlessSystem script{platform::HeadlessOptions{}};
        platform::SetSystem(&script);
        CInput fresh;
        ASSERT_TRUE(fresh.Initialize(nullptr));
        // The clock passes the 500 ms guard once; after that it is never advanced, so only the
        // script changes the keys.
        script.AdvanceClock(500);
        std::vector<platform::ScriptAction> actions;
        std::string error;
        ASSERT_TRUE(platform::ParseInputScript(c.script, actions, error)) << error;
        script.SetScript(actions);
        for (int f = 0; f < 4; ++f) {
            // Each pass moves the script on by one frame, so actions numbered 2 are seen by the
            // second poll. The third case shows that a release on the following frame reads the
            // same as a release within the same frame.
            script.BeginLoopPass();
            fresh.Poll();
            const KeyRecord& k = fresh.GetKey(c.code);
            const uint8_t got[4] = {k.held, k.pressed, k.downEdge, k.upEdge};
            for (int i = 0; i < 4; ++i) EXPECT_EQ(got[i], c.frames[f][i]) << c.script << "frame " << f + 1 << " field " << i;
        }
        platform::SetSystem(&sys);
    }
}

// The guard runs from the activation time: the loop polls at 30 to 480 ms and sees nothing, and
// the poll at 510 ms is the first past 500, where the held button reads as a new press.
TEST_F(InputTest, InputIsIgnoredFor500MsAfterActivation) {
    sys.SetMouse(100, 100);
    sys.SetKey(Key::LButton, true);
    input.SetActivationTime(sys.Milliseconds());
    for (int elapsed = 30; elapsed < 500; elapsed += 30) {
        Frame();
        EXPECT_FALSE(input.GetKey(kKeyLButton).held) << elapsed;
    }
    Frame();  // 510 ms
    EXPECT_TRUE(input.GetKey(kKeyLButton).pressed);
    // A tap while the input is ignored is dropped, not kept for later.
    sys.SetKey(Key::Enter, true);
    sys.SetKey(Key::Enter, false);
    input.SetActivationTime(sys.Milliseconds());
    Frame();
    EXPECT_FALSE(input.GetKey(kKeyEnter).held);
    // This poll lands 530 ms after the new activation, past the guard, but the dropped tap is not
    // reported.
    sys.AdvanceClock(500);
    Frame();
    EXPECT_FALSE(input.GetKey(kKeyEnter).pressed) << "a tap during the guard time is not replayed";
    input.SetActive(false);
    Frame();
    EXPECT_FALSE(input.GetKey(kKeyLButton).held) << "an inactive window has no input";
}

TEST_F(InputTest, ClickOutsideTheWindowCountsAsNothing) {
    // The window is 800 × 600, so x runs from 0 to 799 and y from 0 to 599; each point lies just
    // outside one edge. A release frame follows each press so that the next click is a fresh
    // press.
    for (const auto& [x, y] : std::vector<std::pair<int, int>>{{-1, 10}, {800, 10}, {10, 600}, {10, -5}}) {
        sys.SetMouse(x, y);
        sys.SetKey(Key::LButton, true);
        Frame();
        EXPECT_FALSE(input.GetKey(kKeyLButton).held) << x << "," << y;
        sys.SetKey(Key::LButton, false);
        Frame();
    }
    // The last pixel inside both edges counts as a press.
    sys.SetMouse(799, 599);
    sys.SetKey(Key::LButton, true);
    Frame();
    EXPECT_TRUE(input.GetKey(kKeyLButton).pressed);
}

TEST_F(InputTest, SwappedButtonsFillTheOtherRecord) {
    // Input is initialized again after the swap is set, and the clock is advanced 500 ms again, as
    // in SetUp.
    sys.SetButtonsSwapped(true);
    ASSERT_TRUE(input.Initialize(nullptr));
    sys.AdvanceClock(500);
    sys.SetMouse(10, 10);
    sys.SetKey(Key::LButton, true);  // the physical left button
    Frame();
    EXPECT_TRUE(input.GetKey(kKeyRButton).pressed);
    EXPECT_FALSE(input.GetKey(kKeyLButton).held);
    sys.SetKey(Key::LButton, false);
    Frame();
    EXPECT_TRUE(input.GetKey(kKeyRButton).upEdge);
}

TEST_F(InputTest, UntrackedKeysAreNeverTrueAndShiftIsTracked) {
    // Each table ends with a {0, 0} entry; 0x70 is not among the keys the input tracks, so its
    // condition is false even when asked only whether it is held.
    const KeyCondition f1[] = {{0x70, kKeyHeld}, {0, 0}};
    const KeyCondition shift[] = {{kKeyShift, kKeyHeld}, {0, 0}};
    sys.SetKey(Key::Shift, true);
    Frame();
    EXPECT_FALSE(input.CheckKeyTbl(f1));
    EXPECT_TRUE(input.CheckKeyTbl(shift));
}

// Ctrl satisfies both skip tables but not cancel; Escape satisfies cancel but not the transition
// skip.
TEST_F(InputTest, ConditionTablesAreTrueWhenAnyEntryIs) {
    sys.SetKey(Key::Ctrl, true);
    Frame();
    EXPECT_TRUE(input.CheckKeyTbl(kKeyTblTransitionSkip));
    EXPECT_TRUE(input.CheckKeyTbl(kKeyTblSkipHeld));
    EXPECT_FALSE(input.CheckKeyTbl(kKeyTblCancel));
    sys.SetKey(Key::Ctrl, false);
    sys.SetKey(Key::Escape, true);
    Frame();
    EXPECT_TRUE(input.CheckKeyTbl(kKeyTblCancel));
    EXPECT_FALSE(input.CheckKeyTbl(kKeyTblTransitionSkip));
}

// The mode reads 0 after keys and 1 after the pointer or wheel, and it changes only at a poll.
// IsMouseActive is true only on the frame in which the pointer moved.
TEST_F(InputTest, InputModeFollowsTheLastDeviceOncePerFrame) {
    EXPECT_EQ(input.GetInputType(), 0);
    sys.SetMouse(50, 50);
    Frame();
    EXPECT_EQ(input.GetInputType(), 1) << "the pointer moved";
    EXPECT_TRUE(input.IsMouseActive());
    Frame();
    EXPECT_FALSE(input.IsMouseActive());
    sys.SetKey(Key::Down, true);
    Frame();
    EXPECT_EQ(input.GetInputType(), 0);
    EXPECT_TRUE(input.IsAnyKey());
}

TEST_F(InputTest, WheelArrivesAtTheNextPollOnly) {
    // The wheel event is stored and applied only at the next Poll, and the delta reads 0 again at
    // the poll after that.
    input.OnMouseWheel(0, 120, 5, 6);
    EXPECT_EQ(input.GetWheel().delta, 0);
    Frame();
    EXPECT_EQ(input.GetWheel().delta, 120);
    EXPECT_EQ(input.GetInputType(), 1);
    Frame();
    EXPECT_EQ(input.GetWheel().delta, 0);
}

// An 8-bit 800 × 600 bitmap whose pixel at (x, y) is (x / 100) + 10 × (y / 100).
std::string HitMapBmp(bool topDown, uint32_t pixelOffset = 1078, uint16_t bits = 8, uint32_t compression = 0,
                      int32_t width = 800) {
    // 1078 is the 14-byte file header, the 40-byte info header and a 256-entry palette of 4 bytes
    // each (14 + 40 + 1024). Rows of 800 one-byte pixels are already a multiple of 4, so they need
    // no padding.
    const uint32_t rows = 600;
    // The pixel area is always 600 rows of 800 bytes, whatever the header says, so the file size
    // disagrees with any other width or bit depth.
    std::string f(pixelOffset + static_cast<size_t>(rows) * 800, '\0');
    auto put32 = [&f](size_t at, uint32_t v) { std::memcpy(&f[at], &v, 4); };
    auto put16 = [&f](size_t at, uint16_t v) { std::memcpy(&f[at], &v, 2); };
    f[0] = 'B';
    f[1] = 'M';
    put32(2, static_cast<uint32_t>(f.size()));
    put32(10, pixelOffset);
    put32(14, 40);
    put32(18, static_cast<uint32_t>(width));
    // A negative height marks a top-down bitmap; a positive one is stored bottom row first.
    put32(22, static_cast<uint32_t>(topDown ? -600 : 600));
    put16(26, 1);
    put16(28, bits);
    put32(30, compression);
    for (uint32_t row = 0; row < rows; ++row) {
        // A bottom-up file stores image row 599 first, so the same (x, y) gets the same value in
        // either layout.
        const uint32_t y = topDown ? row : rows - 1 - row;
        for (uint32_t x = 0; x < 800; ++x) f[pixelOffset + row * 800 + x] = static_cast<char>(x / 100 + 10 * (y / 100));
    }
    return f;
}

// Writes one good map in each layout, one with a gap before its pixels, and several broken ones
// into DATA, then initializes input again with that directory as its data source.
class HitMapTest : public InputTest {
protected:
    void SetUp() override {
        InputTest::SetUp();
        ::mkdir(dir.File("DATA").c_str(), 0755);
        pktest::WriteFile(dir.File("DATA/UP.BMP"), HitMapBmp(false));
        pktest::WriteFile(dir.File("DATA/DOWN.BMP"), HitMapBmp(true));
        // The pixels start at 2000, leaving a gap after the palette; the offset must be taken from
        // the header.
        pktest::WriteFile(dir.File("DATA/OFFSET.BMP"), HitMapBmp(false, 2000));
        pktest::WriteFile(dir.File("DATA/BITS.BMP"), HitMapBmp(false, 1078, 24));
        pktest::WriteFile(dir.File("DATA/RLE.BMP"), HitMapBmp(false, 1078, 8, 1));
        pktest::WriteFile(dir.File("DATA/WIDE.BMP"), HitMapBmp(false, 1078, 8, 0, 801));
        // One byte short of the pixel data the header describes.
        std::string truncated = HitMapBmp(false);
        truncated.resize(truncated.size() - 1);
        pktest::WriteFile(dir.File("DATA/SHORT.BMP"), truncated);
        std::string lying = HitMapBmp(false);
        // The header's pixel offset lies far past the end of the file.
        const uint32_t far = 0xFFFFFF00u;
        std::memcpy(&lying[10], &far, 4);
        pktest::WriteFile(dir.File("DATA/LIE.BMP"), lying);
        // Only the two signature bytes, with no header after them.
        pktest::WriteFile(dir.File("DATA/TINY.BMP"), "BM");
        // The directory path is given with a trailing slash; input is then initialized again with
        // the data and the clock is moved past the 500 ms guard again.
        ASSERT_TRUE(data.Initialize((dir.Path() + "/").c_str(), "DATA", ".DAT"));
        ASSERT_TRUE(input.Initialize(&data));
        sys.AdvanceClock(500);
    }
    pktest::TempDir dir;
    CFileJoin data;
};

// At (250, 599) the value is 250 / 100 + 10 × (599 / 100) = 2 + 50 = 52. An x of 800 or a y of -1
// lies outside the map and gives -1.
TEST_F(HitMapTest, BottomUpAndTopDownReadTheSame) {
    for (const char* name : {"UP.BMP", "DOWN.BMP", "OFFSET.BMP"}) {
        EXPECT_EQ(input.GetHitMapNo(name, 0, 0), 0) << name;
        EXPECT_EQ(input.GetHitMapNo(name, 799, 0), 7) << name;
        EXPECT_EQ(input.GetHitMapNo(name, 250, 599), 52) << name;
        EXPECT_EQ(input.GetHitMapNo(name, 800, 0), -1) << name;
        EXPECT_EQ(input.GetHitMapNo(name, 0, -1), -1) << name;
    }
}

TEST_F(HitMapTest, MalformedMapsGiveNoRegion) {
    // MISSING.BMP is never written, so a missing file must give -1 as well.
    for (const char* name : {"BITS.BMP", "RLE.BMP", "WIDE.BMP", "SHORT.BMP", "LIE.BMP", "TINY.BMP", "MISSING.BMP"}) {
        EXPECT_EQ(input.GetHitMapNo(name, 10, 10), -1) << name;
    }
}

TEST_F(HitMapTest, PointerLookupUsesTheCurrentPosition) {
    // Without coordinates the lookup uses the polled pointer: (310, 120) gives 3 + 10 × 1 = 13.
    sys.SetMouse(310, 120);
    Frame();
    EXPECT_EQ(input.GetHitMapNo("UP.BMP"), 13);
}

}  // namespace
