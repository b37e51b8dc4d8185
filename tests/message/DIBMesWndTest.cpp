// The message window driven frame by frame at 30 ms with scripted input:
// typing, waits, auto and skip, the cancel key, the buttons, the wait mark,
// the open/close motion and the bad input it must survive. Pixels are read
// back from the window image.

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "graphics/image/DIBImage.h"
#include "tests/message/MesWndRig.h"
#include "ui/DIBBaseCtrl.h"

namespace {

using platform::Key;
using mesrig::Kana;

// Drives CDIBMesWnd one 30 ms frame at a time through mesrig::Rig, using held and tapped keys,
// button clicks and direct calls. The fixture opens the window with no motion before each test.
// Its helpers read the results back as pixels from the window image, as the text buffer's PUT_WORD
// records, or as the count of non-transparent pixels in the text image. A message is queued with
// AddOutFunc and AddOutString and started with OutStart, either directly or through rig.Message.
// Config, ConfigExt and the read flags live in rig.save and are read by the window as it runs. The
// tests that edit CDIBMesWnd::EditSetup build their own rig, because the edit has to be made
// before Start.
class MesWnd : public ::testing::Test {
protected:
    // Each test starts with the window fully open and still, so a motion or its faded alpha cannot
    // affect a test that does not ask for it.
    void SetUp() override {
        ASSERT_TRUE(rig.Start());
        rig.OpenNow();
        ASSERT_TRUE(W().IsOpen());
        ASSERT_FALSE(W().IsMoving());
    }
    CDIBMesWnd& W() { return rig.Wnd(); }
    SaveConfigRecord& Config() { return rig.save.Config(); }

    // The window image's pixels of one rectangle (window coordinates).
    std::vector<uint32_t> Pixels(int32_t x, int32_t y, int32_t w, int32_t h) const {
        // Collects pixels row by row, y outer and x inner, so two calls on the same rectangle can
        // be compared as flat vectors.
        std::vector<uint32_t> out;
        const CDIBImage* img = rig.wnd->GetWndImage();
        for (int32_t j = y; j < y + h; ++j) {
            for (int32_t i = x; i < x + w; ++i) out.push_back(img->At(i, j));
        }
        return out;
    }
    std::vector<uint32_t> TextArea() const {
        const MesTextSettings& t = rig.wnd->TextBuffer().Settings();
        // The text area bounds are inclusive, so the width is right - left + 1.
        return Pixels(t.left, t.top, t.right - t.left + 1, t.bottom - t.top + 1);
    }
    // The put records of the current message's characters.
    std::vector<PutRecord> Words() const {
        std::vector<PutRecord> out;
        const PutRecord* p = rig.wnd->GetPutList();
        // Scans no further than kPutRecords or the first PUT_NULL, whichever comes first, and
        // skips control records, so index i is the i-th character.
        for (int32_t i = 0; i < CDIBMesWnd::kPutRecords && p[i].kind != PUT_NULL; ++i) {
            if (p[i].kind == PUT_WORD) out.push_back(p[i]);
        }
        return out;
    }
    int32_t TextAlphaPixels() const {
        const CDIBImage* t = rig.wnd->GetTextImage();
        int32_t n = 0;
        // A pixel counts when its top byte, alpha, is non-zero; an empty text image therefore
        // gives 0.
        for (int32_t i = 0; i < t->GetWidth() * t->GetHeight(); ++i) n += (t->GetPixels()[i] >> 24) != 0;
        return n;
    }

    mesrig::Rig rig;
};

// Frame k of a 30-character message at speed 128 shows exactly its first
// min(30, floor(1.5 (k - 1))) characters, cell by cell; the run ends in
// frame 21 and the wait mark shows from frame 22.
TEST_F(MesWnd, TypingAtSpeed128ShowsOneAndAHalfCharactersAFrame) {
    Config().textSpeed = 128;
    // A snapshot of the base taken before any text, used to check that cells not yet typed are
    // still blank.
    const std::vector<uint32_t> empty = Pixels(0, 0, mesrig::kBaseW, mesrig::kBaseH);
    rig.Message(Kana(30));
    const std::vector<PutRecord> words = Words();
    ASSERT_EQ(words.size(), 30u);
    std::vector<std::vector<uint32_t>> frames(23);
    std::vector<bool> mark(23);
    for (int32_t k = 1; k <= 22; ++k) {
        rig.Frame();
        frames[k] = Pixels(0, 0, mesrig::kBaseW, mesrig::kBaseH);
        mark[k] = W().IsWaitIconShown();
    }
    const std::vector<uint32_t>& done = frames[21];
    ASSERT_NE(done, empty);
    // A cell covers size + 2 rows and, from column `from`, up to size + 1 columns of the
    // character's box; passing from = 1 drops the first column.
    auto cell = [&](const std::vector<uint32_t>& img, const PutRecord& r, int32_t from) {
        std::vector<uint32_t> out;
        for (int32_t y = r.y; y < r.y + r.size + 2; ++y) {
            for (int32_t x = r.x + from; x < r.x + r.size + 1; ++x) out.push_back(img[static_cast<size_t>(y) * mesrig::kBaseW + x]);
        }
        return out;
    };
    for (int32_t k = 1; k <= 21; ++k) {
        // Integer tenths: frame 2 gives 15 / 10 = 1, frame 3 gives 30 / 10 = 3, and frame 21 gives
        // 300 / 10 = 30, the whole message.
        const int32_t shown = std::min(30, 15 * (k - 1) / 10);
        for (int32_t i = 0; i < 30; ++i) {
            if (i < shown) {
                EXPECT_EQ(cell(frames[k], words[i], 0), cell(done, words[i], 0)) << "frame " << k << " char " << i;
            } else {
                // The first column may hold the edge of the character before.
                EXPECT_EQ(cell(frames[k], words[i], 1), cell(empty, words[i], 1)) << "frame " << k << " char " << i;
            }
        }
        EXPECT_FALSE(mark[k]) << k;
    }
    EXPECT_TRUE(mark[22]);
    // Showing the wait mark in frame 22 leaves every other pixel as frame 21 left it.
    EXPECT_EQ(frames[22], done);
}

TEST_F(MesWnd, Speed255ShowsTheRunInItsFirstFrame) {
    Config().textSpeed = 255;
    rig.Message(Kana(30));
    rig.Frame();
    EXPECT_EQ(W().GetDrawnCount(), 30);
    EXPECT_TRUE(W().IsWaitIconShown());
    // After the first frame the play position has already moved past all 30 words to the click
    // record.
    EXPECT_EQ(W().GetPutList()[W().GetPlayPos()].kind, PUT_CLICK);
}

// The click that ends a click mark is used up: the next run types from nothing.
TEST_F(MesWnd, AfterAClickMarkTheNextRunStartsFromNoCharacters) {
    Config().textSpeed = 128;
    W().AddOutFunc(FUNC_CLEAR);
    W().AddOutString(Kana(3).c_str());
    W().AddOutFunc(FUNC_CLICK);
    W().AddOutString(Kana(10).c_str());
    W().AddOutFunc(FUNC_CLICK);
    W().OutStart(-1);
    rig.Frames(4);
    ASSERT_TRUE(W().IsWaitIconShown());
    // Four frames at speed 128 are enough for the three-character run to reach its click mark.
    rig.Tap(Key::LButton);
    rig.Frame();
    EXPECT_EQ(W().GetPutList()[W().GetPlayPos()].kind, PUT_WORD);
    // The click moves play on to the next run's first word without drawing any of it; one more
    // frame draws exactly one character.
    EXPECT_EQ(W().GetDrawnCount(), 0);
    rig.Frame();
    EXPECT_EQ(W().GetDrawnCount(), 1);
    EXPECT_TRUE(W().IsEnd());
}

TEST_F(MesWnd, AClickDuringTypingFinishesTheRunButNotTheWait) {
    Config().textSpeed = 128;
    rig.Message(Kana(30));
    rig.Frames(3);
    // Three frames show three characters, and the tap then completes the run.
    rig.Tap(Key::LButton);
    rig.Frame();
    rig.Frame();
    EXPECT_TRUE(W().IsWaitIconShown());
    EXPECT_TRUE(W().IsEnd());
    // A second tap, with the Enter key, is what moves past the wait that the first click led to.
    rig.Tap(Key::Enter);
    rig.Frame();
    EXPECT_FALSE(W().IsEnd());
}

TEST_F(MesWnd, AutoTimes) {
    const struct {
        int32_t autoSpeed, chars, fontSize, timer;
    } table[] = {
        {128, 40, 24, 2041},  // 41 records: 127 x 100 x 41 / 255
        {255, 40, 24, 2000},  // the minimum
        {0, 99, 8, 8000},     // 100 records: 10000, clamped to the maximum
    };
    for (const auto& t : table) {
        Config().autoSpeed = t.autoSpeed;
        W().TextBuffer().Settings().fontSize = t.fontSize;
        rig.Message(Kana(t.chars));
        EXPECT_EQ(W().GetAutoTimer(), t.timer) << t.autoSpeed;
        // Clicks through the wait and finishes the message so that the next row starts from a
        // closed run.
        rig.Tap(Key::LButton);
        rig.Frames(2);
        rig.Tap(Key::LButton);
        rig.RunToEnd();
    }
}

TEST_F(MesWnd, AutoAt128With40CharactersEndsInFrame70) {
    Config().textSpeed = 128;
    Config().autoSpeed = 128;
    W().SetMesAuto(true);
    rig.Message(Kana(40));
    // RunToEnd returns the number of frames until the message and its auto wait are over.
    EXPECT_EQ(rig.RunToEnd(), 70);
}

TEST_F(MesWnd, SkipTable) {
    rig.save.SetSnrName("TEST");
    rig.save.SetKidokuFlag(5);
    // Read cases reuse number 5, set by SetKidokuFlag; each unread case takes a new number
    // counting up from 100.
    int32_t unread = 100;  // a message once shown is read: every unread case takes a new one
    for (int32_t skip = 0; skip < 2; ++skip)
        for (int32_t mode = 0; mode < 2; ++mode)
            for (int32_t read = 0; read < 2; ++read)
                for (int32_t ctrl = 0; ctrl < 2; ++ctrl)
                    for (int32_t shift = 0; shift < 2; ++shift) {
                        // Skip passes every message in mode 0 and only read ones in mode 1, Ctrl
                        // passes everything, and Shift passes only read messages.
                        const bool passes = (skip && (mode == 0 || read)) || ctrl || (shift && read);
                        const bool atOnce = skip || ctrl;
                        Config().textSpeed = 128;
                        Config().skipMode = mode;
                        W().SetMesSkip(skip != 0);
                        rig.Hold(Key::Ctrl, ctrl != 0);
                        rig.Hold(Key::Shift, shift != 0);
                        rig.Message(Kana(10), read ? 5 : unread++);
                        rig.Frame();
                        // If the play position is past the words after a single frame, the run was
                        // typed all at once.
                        const bool typedAtOnce = W().GetPutList()[W().GetPlayPos()].kind != PUT_WORD;
                        rig.Frames(30);
                        const std::string where = "skip " + std::to_string(skip) + " mode " + std::to_string(mode) +
                                                  " read " + std::to_string(read) + " ctrl " + std::to_string(ctrl) +
                                                  " shift " + std::to_string(shift);
                        EXPECT_EQ(!W().IsEnd(), passes) << where;
                        EXPECT_EQ(typedAtOnce, atOnce) << where;
                        rig.Hold(Key::Ctrl, false);
                        rig.Hold(Key::Shift, false);
                        W().SetMesSkip(false);
                        // A message that stopped at its wait is clicked past, so the next case
                        // starts with nothing waiting; the ASSERT stops the loop if it does not.
                        if (W().IsEnd()) {
                            rig.Tap(Key::LButton);
                            rig.Frame();
                        }
                        ASSERT_FALSE(W().IsEnd()) << where;
                    }
}

TEST_F(MesWnd, ReadFlagsAreSetAtTheEndAlsoWithCtrl) {
    rig.save.SetSnrName("TEST");
    rig.Hold(Key::Ctrl, true);
    W().AddOutFunc(FUNC_CLEAR);
    W().AddOutString(Kana(80).c_str());  // over a page: the scroll takes its time
    W().AddOutFunc(FUNC_CLICK);
    // Number 9 becomes the message's read flag, which the test checks before and after the message
    // finishes.
    W().OutStart(9);
    rig.Frame();
    EXPECT_TRUE(W().IsEnd());
    EXPECT_FALSE(rig.save.CheckKidokuFlag(9)) << "a message is read only at its end";
    rig.RunToEnd();
    EXPECT_TRUE(rig.save.CheckKidokuFlag(9));
}

TEST_F(MesWnd, SkipAndAutoExcludeEachOther) {
    // A button click turns on its own mode and turns the other one off; the direct setters follow
    // the same rule.
    rig.ClickButton(kMesSKIP);
    EXPECT_TRUE(W().IsSkip());
    EXPECT_FALSE(W().IsAuto());
    rig.ClickButton(kMesAUTO);
    EXPECT_TRUE(W().IsAuto());
    EXPECT_FALSE(W().IsSkip());
    W().SetMesSkip(true);
    EXPECT_TRUE(W().IsSkip());
    EXPECT_FALSE(W().IsAuto());
    rig.ClickButton(kMesSKIP);
    EXPECT_FALSE(W().IsSkip());
    EXPECT_FALSE(W().IsAuto());
    W().SetMesAuto(true);
    EXPECT_TRUE(W().IsAuto());
    W().SetMesSkip(false);
    EXPECT_TRUE(W().IsAuto()) << "turning skip off leaves auto";
}

TEST_F(MesWnd, TheCancelKeyDoesTheFirstThingThatApplies) {
    // Toggling the modes first leaves skip on and auto off however the fixture left them.
    W().SetMesSkip(true);
    W().SetMesAuto(false);
    W().SetMesSkip(true);
    rig.Tap(Key::RButton);
    rig.Frame();
    // First press: skip is on, so the key only turns skip off.
    EXPECT_FALSE(W().IsSkip());
    EXPECT_TRUE(W().IsShown());
    W().SetMesAuto(true);
    rig.Tap(Key::Escape);
    rig.Frame();
    // Second press, with auto on: the key only turns auto off.
    EXPECT_FALSE(W().IsAuto());
    EXPECT_TRUE(W().IsShown());
    rig.Tap(Key::RButton);
    rig.Frame();
    // Third press, with neither mode on: the key hides the window and focus leaves every control.
    EXPECT_FALSE(W().IsShown());
    EXPECT_FALSE(W().IsForcusInAll());
    W().SetMesSkip(true);
    rig.Frame();  // the key is seen up again
    rig.Tap(Key::RButton);
    rig.Frame();
    EXPECT_TRUE(W().IsShown());
    EXPECT_TRUE(W().IsSkip()) << "showing the window is all the key does";
}

TEST_F(MesWnd, HidingFreezesAndShowingResumesTheTyping) {
    Config().textSpeed = 128;
    rig.Message(Kana(30));
    rig.Frames(5);
    const int32_t before = W().GetDrawnCount();
    // Five frames at speed 128 show 15 x 4 / 10 = 6 characters.
    EXPECT_EQ(before, 6);
    rig.Tap(Key::RButton);
    rig.Frames(10);
    EXPECT_FALSE(W().IsShown());
    // Ten frames while hidden draw nothing new.
    EXPECT_EQ(W().GetDrawnCount(), before);
    rig.Tap(Key::RButton);
    rig.Frame();
    EXPECT_TRUE(W().IsShown());
    rig.Frame();
    EXPECT_GT(W().GetDrawnCount(), before);
}

TEST_F(MesWnd, AClickOnAWindowButtonDoesNotAdvanceTheText) {
    Config().textSpeed = 255;
    rig.Message(Kana(5), -1, -1, "V001");
    rig.Frame();
    ASSERT_TRUE(W().IsWaitIconShown());
    EXPECT_TRUE(W().GetCtrl(kMesVOICE)->IsEnable()) << "a message with a voice enables VOICE";
    rig.ClickButton(kMesVOICE);
    // The click on VOICE leaves the message waiting; only the tap after it moves on.
    EXPECT_TRUE(W().IsEnd());
    rig.Tap(Key::LButton);
    rig.Frame();
    EXPECT_FALSE(W().IsEnd());
}

TEST_F(MesWnd, TheButtonsStartAsTheBacklogAndTheSavesAllow) {
    for (int32_t id = 0; id < MesWndSetup::kButtons; ++id) {
        // At start only SKIP and AUTO are enabled; every other button waits for the backlog or the
        // saves to allow it.
        const bool enabled = id == kMesSKIP || id == kMesAUTO;
        EXPECT_EQ(W().GetCtrl(id)->IsEnable(), enabled) << id;
    }
}

TEST_F(MesWnd, TheWaitMarkPulsesByTenPixelsOnceASecond) {
    Config().textSpeed = 255;
    rig.Message(Kana(5));
    rig.Frame();
    ASSERT_TRUE(W().IsWaitIconShown());
    const MesWndSetup& s = CDIBMesWnd::Setup();
    const struct {
        int32_t frames, clock, grow;
    } table[] = {{49, 500, 10}, {50, 0, 0}};  // frame 1 took it to 30 ms
    for (const auto& t : table) {
        rig.Frames(t.frames);
        EXPECT_EQ(W().GetWaitClock(), t.clock);
        const DIBVERTEX& v = W().GetWaitVertex();
        EXPECT_EQ(v.dst[2].x - v.dst[0].x + 1, mesrig::kMarkW + t.grow) << t.clock;
        EXPECT_EQ(v.dst[2].y - v.dst[0].y + 1, mesrig::kMarkH + t.grow) << t.clock;
        // The mark grows grow / 2 pixels each way, so its left edge moves left by that amount.
        EXPECT_EQ(v.dst[0].x, s.waitX - t.grow / 2);
    }
}

TEST_F(MesWnd, TheOpeningMotionSlidesAndFadesAndOpensEmpty) {
    Config().textSpeed = 255;
    rig.Message(Kana(5));
    rig.Frame();
    ASSERT_GT(TextAlphaPixels(), 0);
    const std::vector<uint32_t> text = TextArea();
    // Closing with animation off and running one frame leaves the window closed before the
    // animated opening starts.
    W().Close(false);
    rig.Frame();
    W().Open(true);
    for (int32_t f = 1; f <= 10; ++f) rig.Frame();
    // Ten 30 ms frames bring the opening to 300 ms, at which point it has both its slide offset
    // and its fade alpha.
    EXPECT_EQ(W().GetElapsed(), 300);
    EXPECT_EQ(W().GetMotionOffset(), 80);
    EXPECT_EQ(W().GetMotionAlpha(), 51);
    int32_t frames = 10;
    while (W().IsMoving() && frames < 100) {
        rig.Frame();
        ++frames;
    }
    // Eighteen frames in total after Open, as for a 500 ms motion in the base window test.
    EXPECT_EQ(frames, 18);
    EXPECT_EQ(W().GetMotionOffset(), 0);
    EXPECT_EQ(W().GetMotionAlpha(), 255);
    // The opening clears the text image, so the area that showed the old text now differs from its
    // earlier snapshot.
    EXPECT_EQ(TextAlphaPixels(), 0);
    EXPECT_NE(TextArea(), text);
}

// Only the window's motion follows the effect speed: 0 is half speed, and
// values above 3 count as 3; NoneEffect ends it at once.
TEST_F(MesWnd, TheMotionStepFollowsTheEffectSpeed) {
    const struct {
        int32_t frameSpeed;
        bool noneEffect;
        int32_t elapsed;
    } table[] = {{0, false, 15}, {-4, false, 15}, {1, false, 30}, {2, false, 60}, {3, false, 90}, {7, false, 90},
                 {1, true, 500}};
    for (const auto& t : table) {
        rig.save.ConfigExt().frameSpeed = t.frameSpeed;
        rig.save.ConfigExt().noneEffect = t.noneEffect;
        // Each row reopens from the state the last row left behind, so the single frame measures
        // the first step only.
        W().Open(true);
        rig.Frame();
        EXPECT_EQ(W().GetElapsed(), t.elapsed) << t.frameSpeed << " " << t.noneEffect;
    }
}

// s = speed x 100 / 255 characters a second, at least 10, counted in tenths.
TEST_F(MesWnd, TextSpeedTable) {
    const struct {
        int32_t speed, frame, drawn;
    } table[] = {{0, 4, 0}, {0, 5, 1}, {25, 5, 1}, {128, 5, 6}, {254, 2, 2}, {254, 3, 5}};
    for (const auto& t : table) {
        Config().textSpeed = t.speed;
        rig.Message(Kana(60));
        rig.Frames(t.frame);
        EXPECT_EQ(W().GetDrawnCount(), t.drawn) << t.speed << " frame " << t.frame;
        // Holding Ctrl finishes the 60-character message quickly before the next row.
        rig.Hold(Key::Ctrl, true);
        rig.RunToEnd();
        rig.Hold(Key::Ctrl, false);
    }
}

TEST_F(MesWnd, DrawPaintsTheWindowOnlyWhileShown) {
    const MesWndSetup& s = CDIBMesWnd::Setup();
    CDIBImage target;
    ASSERT_TRUE(target.Create(800, 600));
    target.FillFull(0xFF000000u);
    W().Draw(&target);
    // A point inside the window's rectangle must change from the black fill; the pixel one step
    // left of the window must stay black.
    const uint32_t drawn = target.At(s.wndPos[0] + 400, s.wndPos[1] + 125);
    EXPECT_NE(drawn, 0xFF000000u);
    EXPECT_EQ(target.At(s.wndPos[0] - 1, s.wndPos[1] + 125), 0xFF000000u);
    rig.Tap(Key::RButton);
    rig.Frame();
    ASSERT_FALSE(W().IsShown());
    target.FillFull(0xFF000000u);
    // Once the window is hidden, Blt leaves the target as it was filled.
    W().Blt(&target);
    EXPECT_EQ(target.At(s.wndPos[0] + 400, s.wndPos[1] + 125), 0xFF000000u);
}

TEST_F(MesWnd, AClickFinishesTheMotion) {
    W().Close(true);
    rig.Frame();
    rig.Tap(Key::LButton);
    // A click one frame into the close finishes it at once, so alpha is already at its closed
    // value of 0.
    rig.Frame();
    EXPECT_FALSE(W().IsMoving());
    EXPECT_EQ(W().GetMotionAlpha(), 0);
}

TEST_F(MesWnd, NamePlates) {
    // Plate numbers from kPlates upward are outside the plate image and are rejected.
    EXPECT_FALSE(W().SetOutNameNo(mesrig::kPlates)) << "beyond the plate image's cells";
    W().OutStart(-1);
    EXPECT_EQ(W().GetNameNo(), -1);
    rig.RunToEnd();
    // A negative number is accepted but stored as no plate, -1.
    EXPECT_TRUE(W().SetOutNameNo(-5));
    W().OutStart(-1);
    EXPECT_EQ(W().GetNameNo(), -1);
    rig.RunToEnd();
    EXPECT_TRUE(W().SetOutNameNo(1));
    W().OutStart(-1);
    rig.Frame();
    EXPECT_EQ(W().GetShownNameNo(), 1);
    const DIBVERTEX& v = W().GetNameVertex();
    EXPECT_EQ(v.dst[0].x, CDIBMesWnd::Setup().namePos[0]);
    // The plate is drawn at the configured position and is 60 pixels wide.
    EXPECT_EQ(v.dst[2].x - v.dst[0].x + 1, 60);
}

TEST(MesWndNoPlates, EveryNumberIsAcceptedAsNone) {
    mesrig::Rig rig;
    // With no plate image named, the window has no plates, so any number is accepted and stored as
    // none.
    CDIBMesWnd::EditSetup().nameName[0] = '\0';
    ASSERT_TRUE(rig.Start());
    EXPECT_TRUE(rig.Wnd().SetOutNameNo(2));
    EXPECT_TRUE(rig.Wnd().SetOutNameNo(1000));
    rig.Wnd().OutStart(-1);
    EXPECT_EQ(rig.Wnd().GetNameNo(), -1);
}

TEST(MesWndSetupFailures, InitializeFails) {
    const struct {
        const char* what;
        void (*edit)(MesWndSetup&);
    } table[] = {
        {"a text area without pixels", [](MesWndSetup& s) { s.textArea[2] = s.textArea[0] - 1; }},
        {"a missing parts image", [](MesWndSetup& s) { std::strcpy(s.partsName, "NONE_P.MGD"); }},
        {"a missing plate image", [](MesWndSetup& s) { std::strcpy(s.nameName, "NONE_N.MGD"); }},
    };
    for (const auto& t : table) {
        mesrig::Rig rig;
        // Each row builds a fresh rig and makes one edit that on its own makes Start fail.
        t.edit(CDIBMesWnd::EditSetup());
        EXPECT_FALSE(rig.Start()) << t.what;
    }
}

TEST_F(MesWnd, PictureFontGlyphs) {
    Config().textSpeed = 255;
    const struct {
        int32_t code;
        bool word, drawn;
    } table[] = {
        {100, true, true},    // glyph 1
        {101, true, true},    // glyph 2, the font's last
        {102, true, false},   // beyond the font's cells
        {354, true, false},
        {355, false, false},  // not a glyph code at all
    };
    for (const auto& t : table) {
        W().AddOutFunc(FUNC_CLEAR);
        W().AddOutFunc(t.code);
        W().AddOutFunc(FUNC_CLICK);
        W().OutStart(-1);
        EXPECT_EQ(Words().size(), t.word ? 1u : 0u) << t.code;
        rig.Frame();
        EXPECT_EQ(TextAlphaPixels() > 0, t.drawn) << t.code;
        // Clicks past the wait so the next row starts a new message from a clean state.
        rig.Tap(Key::LButton);
        rig.Frame();
        ASSERT_FALSE(W().IsEnd()) << t.code;
    }
}

TEST_F(MesWnd, FunctionCodesWithoutAMeaningArePassedOver) {
    Config().textSpeed = 255;
    W().AddOutFunc(FUNC_CLEAR);
    W().AddOutString("A");
    // None of these codes makes a record of its own, so A and B run together up to the click.
    for (int32_t code : {5, 6, 7, 8, 9, 12, 50, 99}) W().AddOutFunc(code);
    W().AddOutString("B");
    W().AddOutFunc(FUNC_CLICK);
    W().OutStart(-1);
    rig.Frame();
    EXPECT_TRUE(W().IsWaitIconShown());
    rig.Tap(Key::LButton);
    rig.Frame();
    EXPECT_FALSE(W().IsEnd());
}

TEST_F(MesWnd, LongTextIsCutAtACharacterAndRunsOverPages) {
    const std::string text = Kana(300);  // 600 bytes
    rig.Message(text);
    // The 600 bytes are cut to fit 507. A two-byte character cannot be split, so 253 characters
    // (506 bytes) remain.
    EXPECT_EQ(Words().size(), 253u) << "507 bytes hold 253 characters";
    int32_t pages = 0;
    for (const PutRecord* p = W().GetPutList(); p->kind != PUT_NULL; ++p) pages += p->kind == PUT_PAGE;
    EXPECT_EQ(pages, 3);
    rig.Hold(Key::Ctrl, true);
    const int32_t frames = rig.RunToEnd();
    EXPECT_FALSE(W().IsEnd());
    // Each page end scrolls for a second even when skipping.
    EXPECT_GE(frames, 3 * 34);
    // A second long message after it fits the list again.
    rig.Message(text);
    // The second message shows that the first one's put list and pen do not stop a full-size
    // message from fitting again.
    EXPECT_EQ(Words().size(), 253u);
    rig.RunToEnd();
    EXPECT_FALSE(W().IsEnd());
}

TEST_F(MesWnd, APageEndScrollsTheOldPageAway) {
    Config().textSpeed = 255;
    W().AddOutFunc(FUNC_CLEAR);
    W().AddOutString(Kana(5).c_str());
    W().AddOutFunc(FUNC_PAGE);
    W().AddOutString(Kana(5).c_str());
    W().AddOutFunc(FUNC_CLICK);
    W().OutStart(-1);
    rig.Frame();
    EXPECT_EQ(W().GetPageState(), 0);
    rig.Tap(Key::LButton);
    rig.Frame();
    // The click on the first page's wait starts the page-end scroll, state 1.
    EXPECT_EQ(W().GetPageState(), 1);
    rig.Frame();
    // The scroll moves 109 pixels a second, so after one 30 ms frame the offset is 109 x 30 / 1000
    // = 3.
    EXPECT_EQ(W().GetScrollOffset(), 109 * 30 / 1000);
    rig.Frames(34);
    EXPECT_EQ(W().GetPageState(), 2);
    rig.Frame();
    // State 2 lasts one frame; then the page is back to 0 and the new page types.
    EXPECT_EQ(W().GetPageState(), 0);
    rig.Frame();
    EXPECT_TRUE(W().IsWaitIconShown()) << "the next page shows at once at speed 255";
}

// A size that cannot be rasterised, or one above the text image's height, draws nothing.
TEST_F(MesWnd, FontSizesOutsideTheTextImageDrawNothing) {
    // Sizes of zero or below cannot be rasterised, and 110 and 5000 are taller than the text
    // image.
    for (int32_t size : {0, -3, 110, 5000}) {
        W().TextBuffer().Settings().fontSize = size;
        rig.Hold(Key::Ctrl, true);
        rig.Message(Kana(2));
        // Running to the end with Ctrl still has to finish the message even though nothing can be
        // drawn.
        rig.RunToEnd();
        rig.Hold(Key::Ctrl, false);
        EXPECT_FALSE(W().IsEnd()) << size;
        EXPECT_EQ(TextAlphaPixels(), 0) << size;
    }
}

// A text area reaching past the window base: the blocks read the base only
// inside cell 0 and write only inside the text image.
TEST(MesWndClip, BlocksStayInsideTheBaseAndTheTextImage) {
    mesrig::Rig rig;
    MesWndSetup& s = CDIBMesWnd::EditSetup();
    // The text area runs from x 700 to 900, past the base's right edge, so only kBaseW - 700
    // columns lie over the base.
    s.textArea[0] = 700;
    s.textArea[2] = 900;
    s.textArea[1] = 100;
    s.textArea[3] = 160;
    ASSERT_TRUE(rig.Start());
    rig.OpenNow();
    rig.save.Config().textSpeed = 255;
    rig.Message(Kana(8));
    rig.Frame();
    const CDIBImage* text = rig.Wnd().GetTextImage();
    // The bounds are inclusive, so 900 - 700 + 1 = 201.
    ASSERT_EQ(text->GetWidth(), 201);
    int32_t inside = 0;
    for (int32_t y = 0; y < text->GetHeight(); ++y) {
        for (int32_t x = 0; x < text->GetWidth(); ++x) {
            const bool opaque = (text->At(x, y) >> 24) != 0;
            // An opaque pixel outside the part of the area that lies over the base would mean a
            // block read or wrote outside its image.
            if (opaque && (x >= mesrig::kBaseW - 700 || y >= mesrig::kBaseH - 100)) ADD_FAILURE() << x << "," << y;
            inside += opaque;
        }
    }
    EXPECT_GT(inside, 0);
}

TEST_F(MesWnd, VoiceNamesAreCutAtACharacter) {
    const std::string name = Kana(150);
    rig.Message(Kana(2), -1, -1, name.c_str());
    // 150 characters of two bytes are 300 bytes, cut to 254 so that no character is split.
    EXPECT_EQ(std::strlen(W().GetVoiceName()), 254u);
}

}  // namespace
