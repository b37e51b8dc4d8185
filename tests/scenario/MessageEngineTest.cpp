// Messages through the whole engine: scripts compiled from source run by the
// scenario screen in the main loop, and what the player sees read back from
// the composed screen. The window's own tests drive it alone; these check
// that the interpreter, the window and the compositor together keep the
// same timing.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "base/MainWindow.h"
#include "graphics/image/DIBImage.h"
#include "message/DIBMesWnd.h"
#include "platform/Files.h"
#include "platform/headless/HeadlessSystem.h"
#include "present/DIBScreenBuffer.h"
#include "save/SaveData.h"
#include "scenario/DIBSnrScreen.h"
#include "tests/support/SceneGame.h"
#include "tools/pksc/Compiler.h"

namespace {

constexpr const char kIdle[] = "*idle\nATIMES -1\nAWAIT 0, 900, 901, 902, 903, 904\n";
// Thirty full-width characters without small kana, so no line rule moves one.
constexpr const char kThirty[] = "あいうえおかきくけこさしすせそたちつてとなにぬねのはひふへほ";

using Pixels = std::vector<uint32_t>;

class MessageEngine : public pktest::SharedGameTest<> {
protected:
    void SetUp() override {
        SharedGameTest::SetUp();
        mBoxes = game.Sys().Boxes().size();
        Save()->StateSize() = 0;
        mConfig = Save()->Config();
        Save()->SetVar(1, 0);
        game.Sys().SetMouse(400, 300);
        game.Sys().AdvanceClock(1000);
    }
    void TearDown() override {
        screen.reset();
        Save()->Config() = mConfig;
        for (const platform::Key k : {platform::Key::LButton, platform::Key::RButton}) game.Sys().SetKey(k, false);
    }
    static CSaveData* Save() { return gpMainWindow->GetSaveData(); }

    void Start(const std::string& source) {
        const pksc::CompileResult r = pksc::CompileText("T", source + kIdle);
        ASSERT_TRUE(r.ok()) << r.errors[0].Format();
        const std::vector<uint8_t> bytes = r.image.Build(nullptr);
        ASSERT_TRUE(platform::WriteFileAtomic(game.Dir() + "MSD/T.MSD", bytes.data(), bytes.size()));
        screen = std::make_unique<CDIBSnrScreen>(nullptr);
        SnrStartParam start;
        std::strcpy(start.name, "T");
        ASSERT_TRUE(screen->Initialize(start));
        screen->OnChangeScreen1st();
    }
    void Frame() { game.Frames(*screen, 1); }
    // Runs frames until the message starts; that frame is the message's frame 1.
    void RunToMessage() {
        for (int i = 0; i < 100 && !Wnd().IsEnd(); ++i) Frame();
        ASSERT_TRUE(Wnd().IsEnd()) << "the message never started";
    }
    void Click() {
        game.Sys().SetKey(platform::Key::LButton, true);
        Frame();
        game.Sys().SetKey(platform::Key::LButton, false);
    }
    CDIBMesWnd& Wnd() { return *screen->GetMesWnd(); }
    const MesTextSettings& Text() { return Wnd().TextBuffer().Settings(); }
    std::vector<PutRecord> Words() {
        std::vector<PutRecord> out;
        const PutRecord* p = Wnd().GetPutList();
        for (int32_t i = 0; i < CDIBMesWnd::kPutRecords && p[i].kind != PUT_NULL; ++i) {
            if (p[i].kind == PUT_WORD) out.push_back(p[i]);
        }
        return out;
    }
    // The composed screen's pixels over a character's cell (window coordinates
    // moved to where the window is drawn), from column `from` of the cell.
    Pixels Cell(const PutRecord& r, int32_t from) {
        const CDIBImage& back = *game.Screen()->GetBackImage();
        const DIBVERTEX& at = Wnd().GetWndVertex();
        Pixels out;
        for (int32_t y = r.y; y < r.y + r.size + 2; ++y) {
            for (int32_t x = r.x + from; x < r.x + r.size + 1; ++x) out.push_back(back.At(at.dst[0].x + x, at.dst[0].y + y));
        }
        return out;
    }
    std::vector<Pixels> Cells(const std::vector<PutRecord>& words, int32_t from) {
        std::vector<Pixels> out;
        for (const PutRecord& r : words) out.push_back(Cell(r, from));
        return out;
    }
    // A frame's cells of the words: whole, and without their first column
    // (which may hold the edge of the character before).
    struct Look {
        std::vector<Pixels> whole, tail;
    };
    Look LookAt(const std::vector<PutRecord>& words) { return {Cells(words, 0), Cells(words, 1)}; }
    // How many words, from the first, look as in `done`, the rest as in
    // `before`; -1 when the picture is neither.
    static int32_t ShownPrefix(const Look& now, const Look& done, const Look& before) {
        size_t n = 0;
        while (n < now.whole.size() && now.whole[n] == done.whole[n]) ++n;
        for (size_t i = n; i < now.tail.size(); ++i) {
            if (now.tail[i] != before.tail[i]) return -1;
        }
        return static_cast<int32_t>(n);
    }

    pktest::SceneGame& game = Game();
    std::unique_ptr<CDIBSnrScreen> screen;
    SaveConfigRecord mConfig;
    size_t mBoxes = 0;
};

// Frame k of a 30-character MSG shows its first min(30, floor(1.5 (k - 1)))
// characters; the run ends in frame 21 and the wait mark shows from 22.
TEST_F(MessageEngine, TypingAtSpeed128ShowsOneAndAHalfCharactersAFrame) {
    Save()->Config().textSpeed = 128;
    Start(std::string("MESTXDOWN 0\nMWO\nMSG -1, -1, \"\", \"") + kThirty + "\"\nMOV 1, 1\n");
    RunToMessage();
    const std::vector<PutRecord> words = Words();
    ASSERT_EQ(words.size(), 30u);
    std::vector<Look> looks(23);
    std::vector<bool> mark(23);
    std::vector<uint64_t> hashes(23);
    for (int32_t k = 1; k <= 22; ++k) {
        if (k > 1) Frame();
        looks[k] = LookAt(words);
        mark[k] = Wnd().IsWaitIconShown();
        hashes[k] = pktest::FrameHash(*game.Screen()->GetBackImage());
    }
    const Look& done = looks[21];
    ASSERT_NE(done.tail, looks[1].tail) << "the finished text is drawn";
    for (int32_t k = 1; k <= 21; ++k) {
        EXPECT_EQ(ShownPrefix(looks[k], done, looks[1]), std::min(30, 15 * (k - 1) / 10)) << "frame " << k;
        EXPECT_FALSE(mark[k]) << "frame " << k;
    }
    EXPECT_TRUE(mark[22]);
    EXPECT_EQ(looks[22].whole, done.whole);
    EXPECT_NE(hashes[22], hashes[21]) << "the wait mark is drawn";
    EXPECT_EQ(Save()->GetVar(1), 0) << "the script waits for the click";
    EXPECT_TRUE(game.BoxesSince(mBoxes).empty());
}

TEST_F(MessageEngine, Speed255ShowsTheRunInItsFirstFrame) {
    Save()->Config().textSpeed = 255;
    Start(std::string("MESTXDOWN 0\nMWO\nMSG -1, -1, \"\", \"") + kThirty + "\"\n");
    RunToMessage();
    EXPECT_EQ(Wnd().GetDrawnCount(), 30);
    EXPECT_TRUE(Wnd().IsWaitIconShown());
    const std::vector<PutRecord> words = Words();
    const std::vector<Pixels> first = Cells(words, 0);
    Frame();
    EXPECT_EQ(Cells(words, 0), first) << "nothing more is drawn in the next frame";
}

// The click that ends a click mark is used up: the run after it types from
// nothing at the text speed.
TEST_F(MessageEngine, AfterAClickMarkTheNextRunStartsFromNoCharacters) {
    Save()->Config().textSpeed = 128;
    Start("MESTXDOWN 0\nMWO\nMESRUN -1, 0, \"あいう\", 3, \"かきくけこさしすせそ\", 3\n");
    RunToMessage();
    for (int i = 0; i < 10 && !Wnd().IsWaitIconShown(); ++i) Frame();
    ASSERT_TRUE(Wnd().IsWaitIconShown());
    const std::vector<PutRecord> all = Words();
    ASSERT_EQ(all.size(), 13u);
    const std::vector<PutRecord> second(all.begin() + 3, all.end());
    std::vector<Look> looks{LookAt(second)};
    Click();
    looks.push_back(LookAt(second));
    for (int i = 0; i < 20 && !Wnd().IsWaitIconShown(); ++i) {
        Frame();
        looks.push_back(LookAt(second));
    }
    ASSERT_TRUE(Wnd().IsWaitIconShown());
    std::vector<int32_t> shown;
    for (size_t i = 1; i < looks.size(); ++i) shown.push_back(ShownPrefix(looks[i], looks.back(), looks[0]));
    // From the frame of the click; the mark follows the frame after the last character.
    EXPECT_EQ(shown, (std::vector<int32_t>{0, 1, 3, 4, 6, 7, 9, 10, 10}));
}

// Auto at speed 128 with 40 characters: 2041 ms after the start, the message ends in frame 70.
TEST_F(MessageEngine, AutoAt128With40CharactersEndsInFrame70) {
    Save()->Config().textSpeed = 128;
    Save()->Config().autoSpeed = 128;
    Start(std::string("MESTXDOWN 0\nMWO\nMSG -1, -1, \"\", \"") + kThirty + "あいうえおかきくけこ\"\nMOV 1, 1\n");
    for (int i = 0; i < 60 && !Wnd().IsOpen(); ++i) Frame();
    Wnd().SetMesAuto(true);
    RunToMessage();
    int32_t frame = 1;
    while (frame < 200 && Wnd().IsEnd()) {
        Frame();
        ++frame;
    }
    EXPECT_EQ(frame, 70);
    EXPECT_EQ(Save()->GetVar(1), 0);
    Frame();
    EXPECT_EQ(Save()->GetVar(1), 1) << "the script goes on in the next frame";
}

// With MESTXDOWN 1 a run's first line is indented by a full-width space
// and its spacing, so the first glyph sits one character step in.
TEST_F(MessageEngine, MestxdownIndentsTheFirstGlyph) {
    // Typed, so that the message is still running when it is looked at.
    Save()->Config().textSpeed = 128;
    for (const int down : {1, 0}) {
        std::string codes;
        for (int i = 0; i < 24; ++i) codes += ", " + std::to_string(100 + i % 4);
        Start("MESTXDOWN " + std::to_string(down) + "\nMWO\nMESRUN -1" + codes + "\n");
        RunToMessage();
        std::vector<PutRecord> glyphs;
        for (const PutRecord& w : Words()) {
            if (w.bytes[0] == 0x01) glyphs.push_back(w);
        }
        ASSERT_EQ(glyphs.size(), 24u) << down;
        EXPECT_EQ(glyphs[0].x, Text().left + (down ? 25 : 0)) << "MESTXDOWN " << down;
        EXPECT_EQ(glyphs[0].y, Text().top) << down;
        EXPECT_EQ(Words().size(), down ? 25u : 24u) << "the indent is one full-width space";
        EXPECT_TRUE(game.BoxesSince(mBoxes).empty());
    }
}

}  // namespace
