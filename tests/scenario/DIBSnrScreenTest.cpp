// The scenario screen on a headless game: scripts compiled from source run
// by the screen in place of the root flow, with the recording debug monitor.
// Tests read the window's settings, the variables, the boxes and the
// monitor's calls.

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "app/MainWindow_local.h"
#include "base/MainWindow.h"
#include "message/DIBMesWnd.h"
#include "platform/Files.h"
#include "platform/headless/HeadlessSystem.h"
#include "save/SaveData.h"
#include "scenario/DIBSnrScreen.h"
#include "scenario/SnrBuffer.h"
#include "scene/DIBCamera.h"
#include "scene/DIBSnrLayer.h"
#include "scene/DIBSnrVVram.h"
#include "sound/VoiceBuffer.h"
#include "tests/support/SceneGame.h"
#include "tools/pksc/Compiler.h"

namespace {

// Every test's script ends here: nothing more happens until the test is done.
constexpr const char kIdle[] = "*idle\nATIMES -1\nAWAIT 0, 900, 901, 902, 903, 904\n";
// "セーブデータの読み込みに失敗しました。"
constexpr const char kLoadFailed[] = "セーブデータの読み込みに失敗しました。";

// Fixture over the shared game. SetUp remembers how many boxes exist so NewBoxes shows only this
// test's. Because the game persists between tests, it also zeroes the snapshot size and the replay
// flag.
class SnrScreen : public pktest::SharedGameTest<true> {
protected:
    void SetUp() override {
        SharedGameTest::SetUp();
        mBoxes = game.Sys().Boxes().size();
        // StateSize returns a writable reference; zero means no snapshot is held.
        Save()->StateSize() = 0;
        Save()->ReplayFlag() = 0;
        game.Sys().SetMouse(400, 300);
        // Past the input's activation delay.
        game.Sys().AdvanceClock(1000);
    }
    // Only the screen is dropped; the shared game stays for the next test.
    void TearDown() override { screen.reset(); }

    static CSaveData* Save() { return gpMainWindow->GetSaveData(); }
    // Compiles `source` into the game's MSD folder as `name`.
    void AddScenario(const std::string& name, const std::string& source) {
        const pksc::CompileResult r = pksc::CompileText(name, source);
        ASSERT_TRUE(r.ok()) << r.errors[0].Format();
        const std::vector<uint8_t> bytes = r.image.Build(nullptr);
        // The write is atomic and goes to MSD/<name>.MSD, where the screen looks scenarios up by
        // name.
        ASSERT_TRUE(platform::WriteFileAtomic(game.Dir() + "MSD/" + name + ".MSD", bytes.data(), bytes.size()));
    }
    // A scenario screen as the game would enter it: on scenario T (`source`), or resuming a saved game.
    // A load first saves the current snapshot as slot 0.
    void Start(const std::string& source, bool load = false) {
        // A load compiles nothing new. It saves the current snapshot as slot 0, and Initialize
        // then reads that slot instead of starting T.
        if (!load) AddScenario("T", source);
        if (load) {
            ASSERT_TRUE(Save()->SaveGame(0));
        }
        screen = std::make_unique<CDIBSnrScreen>(nullptr);
        SnrStartParam start;
        start.load = load ? 1 : 0;
        std::strcpy(start.name, "T");
        ASSERT_TRUE(screen->Initialize(start));
        // OnChangeScreen1st is the entry step. The monitor log is cleared after it, so tests see
        // only the calls made by their own frames.
        screen->OnChangeScreen1st();
        game.ClearMonitorLog();
    }
    void Frames(int n) { game.Frames(*screen, n); }
    // The texts of the boxes shown since the test began (after the caption).
    std::vector<std::string> NewBoxes() const { return game.BoxesSince(mBoxes); }
    // The positions the monitor was told, in order.
    std::vector<int32_t> CommandReports() const {
        // Each report line reads "SnrCmdChange <n>". substr(13) skips the 13-character prefix,
        // including the space, before parsing n.
        std::istringstream in(game.MonitorLog());
        std::string line;
        std::vector<int32_t> out;
        while (std::getline(in, line)) {
            // rfind with position 0 succeeds only when the line starts with the prefix.
            if (line.rfind("SnrCmdChange ", 0) == 0) out.push_back(std::stoi(line.substr(13)));
        }
        return out;
    }
    CDIBMesWnd& Wnd() { return *screen->GetMesWnd(); }
    MesTextSettings& Text() { return Wnd().TextBuffer().Settings(); }
    static int32_t Var(int32_t n) { return Save()->GetVar(n); }
    // Layer i's properties as set on the VVram's preparation layer, which is where LYPOS writes.
    const SnrLayerProp& Prep(int32_t i) { return screen->GetVVram()->GetPrepLayer(i)->GetProp(); }

    pktest::SceneGame& game = Game();
    std::unique_ptr<CDIBSnrScreen> screen;
    size_t mBoxes = 0;
};

struct BoxCase {
    const char* name;
    const char* source;
    const char* box;  // UTF-8, without the caption
    // Whether the box also halts the screen, which the test checks as IsHalted and as the MOV
    // after it never running.
    bool fatal;
};
// gtest prints the case by this name instead of dumping the struct's bytes.
void PrintTo(const BoxCase& c, std::ostream* os) { *os << c.name; }

class SnrScreenBoxes : public SnrScreen, public ::testing::WithParamInterface<BoxCase> {};

TEST_P(SnrScreenBoxes, ShowTheirBox) {
    const BoxCase& c = GetParam();
    // "MOV 1, 7" after the case shows whether the script went on. Variable 1 is zeroed after Start
    // but before any frame runs.
    Start(std::string(c.source) + "\nMOV 1, 7\n" + kIdle);
    Save()->SetVar(1, 0);
    Frames(30);
    ASSERT_EQ(NewBoxes().size(), 1u) << c.name;
    EXPECT_EQ(NewBoxes()[0], c.box) << c.name;
    EXPECT_EQ(screen->IsHalted(), c.fatal) << c.name;
    EXPECT_EQ(Var(1), c.fatal ? 0 : 7) << c.name << ": the script goes on after a box that is not fatal";
}

// Count errors show the parameter count, type errors show the 1-based parameter index, and
// 16777216 (2^24) is the first rejected id. A missing voice file is the only case that does not
// halt.
INSTANTIATE_TEST_SUITE_P(
    Cases, SnrScreenBoxes,
    ::testing::Values(
        BoxCase{"MsgThreeParameters", "#1000! -1, 0, \"\"", "【MSG】パラメータ数が不正エラー(パラメータ数：3個)", true},
        BoxCase{"MsgStringFirst", "#1000! \"a\", 0, \"\", \"x\"", "【MSG】パラメータ数が不正エラー(パラメータ数：4個)",
                true},
        BoxCase{"MsgPlateString", "#1000! -1, \"a\", \"\", \"x\"", "【MSG】パラメータタイプが不正エラー(パラメータ：2番)",
                true},
        BoxCase{"MsgTextNumber", "#1000! -1, 0, \"\", 5", "【MSG】パラメータタイプが不正エラー(パラメータ：4番)", true},
        BoxCase{"MsgIdTooLarge", "MSG 16777216, 0, \"\", \"x\"", "【MSG】パラメータが不正エラー(パラメータ：1番)", true},
        BoxCase{"MesrunClosedWindow", "MESRUN -1, \"x\"",
                "【MESRUN】メッセージウィンドウが開いている時のみ有効です。", true},
        BoxCase{"MesrunNoParameters", "#2010!", "【MESRUN】パラメータ数が不正エラー(パラメータ数：0個)", true},
        BoxCase{"MesrunStringFirst", "#2010! \"x\"", "【MESRUN】パラメータ数が不正エラー(パラメータ数：1個)", true},
        BoxCase{"MesrunIdTooLarge", "MWO\nMESRUN 16777216, \"x\"", "【MESRUN】パラメータが不正エラー(パラメータ：1番)",
                true},
        BoxCase{"MesvplayIdTooLarge", "MESVPLAY 16777216, \"\"", "【MESVPLAY】パラメータが不正エラー(パラメータ：1番)",
                true},
        BoxCase{"MesvplayMissingVoice", "MESVPLAY 5, \"NOVOICE\"", "【MESVPLAY】読み込みエラー(ファイル名：NOVOICE)",
                false},
        BoxCase{"MesftcolorCount", "#2001! 0, 1, 2", "【MESFTCOLOR】パラメータ数が不正エラー(パラメータ数：3個)", true},
        BoxCase{"SelitemItemOutside", "SELITEM 256, \"P\", 0, 0, 0, 0, 0, \"C\", 0, 0, 0, 1, -1, -1, -1, -1, -1",
                "【SELITEM】パラメータが不正エラー(パラメータ：1番)", true},
        BoxCase{"SelitemItemNegative", "SELITEM -1, \"P\", 0, 0, 0, 0, 0, \"C\", 0, 0, 0, 1, -1, -1, -1, -1, -1",
                "【SELITEM】パラメータが不正エラー(パラメータ：1番)", true},
        BoxCase{"SelectResultOutside", "#1003! 2000, \"\", 1, 0", "【SELECT】パラメータが不正エラー(パラメータ：1番)", true},
        BoxCase{"SelectCountBeyondValues", "#1003! 1, \"\", 3, 0, 1", "【SELECT】パラメータ数が不正エラー(パラメータ数：5個)",
                true},
        BoxCase{"SelectItemOutside", "SELECT 1, \"\", 2, 0, 256", "【SELECT】パラメータが不正エラー(パラメータ：5番)", true},
        BoxCase{"SelectTooFew", "#1003! 1, \"\", 0", "【SELECT】パラメータ数が不正エラー(パラメータ数：3個)", true}),
    [](const ::testing::TestParamInfo<BoxCase>& p) { return std::string(p.param.name); });

TEST_F(SnrScreen, TextCommandsSetTheWindowsLayout) {
    Save()->SetVar(1, 0);
    Save()->SetVar(2, 0);
    // Colour parts above 255 keep their low 8 bits: 259 = 256 + 3 gives 0x03, so index 0 becomes
    // 0xFF010203. Index 1 is the shadow colour.
    Start(std::string("MESFTSIZE 30\n"
                      "MESFTCOLOR 0, 1, 2, 259\n"
                      "MESFTCOLOR 1, 4, 5, 6\n"
                      "MESFTCOLOR 2, 7, 8, 9\n"
                      "MESFTBLOD 1\n"
                      "MESFTSHADOW 5\n"
                      "MESTXKINSOKU 1\n"
                      "MESTXDOWN 0\n"
                      "SETCHARID 300\n"
                      "MOV 1, 1\n"
                      "MESTXAREA 1, \"any\"\n"
                      "MOV 2, 1\n") +
          kIdle);
    // A single frame runs up to MESTXAREA, which ends the run, so MOV 2 waits for the next frame.
    Frames(1);
    EXPECT_EQ(Text().fontSize, 30);
    EXPECT_EQ(Text().color, 0xFF010203u) << "each part cut to 8 bits; index 2 changes nothing";
    EXPECT_EQ(Text().shadowColor, 0xFF040506u);
    EXPECT_EQ(Text().bold, 1);
    EXPECT_EQ(Text().shadow, 1);
    EXPECT_EQ(Text().kinsoku, 1);
    EXPECT_EQ(Text().down, 0);
    EXPECT_EQ(Save()->ConfigExt().currentCharacter, 300) << "300 is stored, and the colour stays";
    EXPECT_EQ(Var(1), 1) << "SETCHARID leaves the run going as MESTXDOWN left it";
    EXPECT_EQ(Var(2), 0) << "MESTXAREA ends the frame's run";
    Frames(1);
    EXPECT_EQ(Var(2), 1);
    EXPECT_TRUE(NewBoxes().empty());
}

TEST_F(SnrScreen, SelitemFillsTheItemAndGoesOn) {
    Save()->SetVar(1, 0);
    // 70 bytes of two-byte characters: the names keep 31 whole ones.
    std::string longName;
    for (int i = 0; i < 35; ++i) longName += "あ";
    // Item 255 is the highest accepted (256 is rejected in the box cases). The type values 1 to 5
    // fill typeData, then hit number 9, x 10 and y 11. The enabled value 7 is stored as 1, and the
    // five key links are 5, 6, 7, 8 and -1.
    Start("SELITEM 255, \"" + longName + "\", 1, 2, 3, 4, 5, \"" + longName + "\", 9, 10, 11, 7, 5, 6, 7, 8, -1\n"
          "SELITEM 0, \"P\", 0, 0, 0, 0, 0, \"C.BMP\", 1, 0, 0, 0, -1, -1, -1, -1, -1\nMOV 1, 1\n" + kIdle);
    Frames(1);
    EXPECT_EQ(Var(1), 1) << "SELITEM lets the run go on";
    const SelectItem& r = Save()->SelectItemAt(255);
    // 62 bytes is 31 two-byte characters; a name never ends halfway through a character.
    EXPECT_EQ(std::strlen(r.partsName), 62u);
    EXPECT_EQ(std::strlen(r.hitMapName), 62u);
    EXPECT_EQ(r.typeData[4], 5);
    EXPECT_EQ(r.hitNumber, 9);
    EXPECT_EQ(r.x, 10);
    EXPECT_EQ(r.y, 11);
    EXPECT_EQ(r.enabled, 1);
    EXPECT_EQ(r.keyNav[3], 8);
    EXPECT_EQ(r.keyNav[4], -1);
    EXPECT_STREQ(Save()->SelectItemAt(0).hitMapName, "C.BMP");
    EXPECT_EQ(Save()->SelectItemAt(0).enabled, 0);
    EXPECT_TRUE(NewBoxes().empty());
}

TEST_F(SnrScreen, SetcharidTakesTheCharactersColour) {
    // Character 5's colour is changed in the shared save data and restored from `before` once the
    // frame has run, so later tests see the original.
    CharacterConfig& c = Save()->ConfigExt().characters[5];
    const CharacterConfig before = c;
    c.a = 0x80, c.r = 0x10, c.g = 0x20, c.b = 0x30;
    Start(std::string("SETCHARID 5\n") + kIdle);
    EXPECT_EQ(Save()->ConfigExt().currentCharacter, 0) << "a new screen starts with character 0";
    Frames(1);
    c = before;
    // The text colour is built from a, r, g and b as 0xAARRGGBB: 0x80, 0x10, 0x20, 0x30 give
    // 0x80102030.
    EXPECT_EQ(Text().color, 0x80102030u);
    EXPECT_EQ(Save()->ConfigExt().currentCharacter, 5);
}

TEST_F(SnrScreen, WindowCommandsFinishAtOnceWhenThereIsNothingToDo) {
    for (int v = 1; v <= 3; ++v) Save()->SetVar(v, 0);
    // MWC on a closed window, MWO on a closed window, then MWO on an open one. Each is followed by
    // a MOV that shows whether the script went on in the same frame.
    Start(std::string("MWC\nMOV 1, 1\nMWO\nMOV 2, 1\nMWO\nMOV 3, 1\n") + kIdle);
    EXPECT_FALSE(Wnd().IsOpen()) << "the window starts closed";
    Frames(1);
    EXPECT_EQ(Var(1), 1) << "MWC on a closed window goes on in the same frame";
    EXPECT_EQ(Var(2), 0) << "MWO on a closed window waits for its motion";
    // Up to 60 frames for the opening motion to finish.
    for (int i = 0; i < 60 && Var(2) == 0; ++i) Frames(1);
    EXPECT_EQ(Var(2), 1);
    EXPECT_EQ(Var(3), 1) << "MWO on an open window goes on in the same frame";
    EXPECT_TRUE(Wnd().IsOpen());
}

TEST_F(SnrScreen, CursorIsTheNormalOneWhileTheWindowShowsNoMark) {
    Start(std::string("MWO\n") + kIdle);
    Frames(2);
    EXPECT_EQ(game.Window()->GetCursorIndex(), 0);
}

// The window's hide and wait mark come with the window itself.
TEST_F(SnrScreen, CursorFollowsTheWindowsHideAndWaitMark) {
    // Up to 60 frames for the text to finish and the wait mark to appear.
    Start(std::string("MWO\nMSG -1, 0, \"\", \"abc\"\n") + kIdle);
    for (int i = 0; i < 60 && !Wnd().IsWaitIconShown(); ++i) Frames(1);
    ASSERT_TRUE(Wnd().IsWaitIconShown());
    Frames(1);
    EXPECT_EQ(game.Window()->GetCursorIndex(), 2) << "the wait mark";
    // A press in one frame and a release in the next hides the window, and the cursor switches to
    // index 1.
    game.Sys().SetKey(platform::Key::RButton, true);
    Frames(1);
    game.Sys().SetKey(platform::Key::RButton, false);
    Frames(1);
    EXPECT_FALSE(Wnd().IsShown());
    EXPECT_EQ(game.Window()->GetCursorIndex(), 1) << "hidden";
}

// The plate count comes from the window's plate image.
TEST_F(SnrScreen, MesnameRefusesAPlateTheImageLacks) {
    // Plate 3 is accepted and plate 4 is not. The refusal shows one box but does not halt, so the
    // MOV still runs.
    Start(std::string("MESNAME 3\nMESNAME 4\nMOV 1, 7\n") + kIdle);
    Frames(1);
    ASSERT_EQ(NewBoxes().size(), 1u);
    EXPECT_EQ(NewBoxes()[0], "【MESNAME】不正な名札Ｎｏです。");
    EXPECT_FALSE(screen->IsHalted());
}

// The window loads its pictures itself; the engine's cache already holds
// the game's own, so the window is pointed at pictures the game lacks.
TEST_F(SnrScreen, AGameWithoutThePartsOrPlateImageCannotStart) {
    for (const bool plate : {false, true}) {
        SCOPED_TRACE(plate ? "plate image" : "parts image");
        // EditSetup edits the setup every window reads. It is restored from `kept` each pass so
        // the next pass and later tests are unaffected.
        MesWndSetup& setup = CDIBMesWnd::EditSetup();
        const MesWndSetup kept = setup;
        std::strcpy(plate ? setup.nameName : setup.partsName, "MISSING.MGD");
        AddScenario("T", kIdle);
        CDIBSnrScreen lacking(nullptr);
        SnrStartParam start;
        std::strcpy(start.name, "T");
        // Initialize fails on the missing picture and shows a box instead of entering the screen.
        EXPECT_FALSE(lacking.Initialize(start));
        EXPECT_FALSE(NewBoxes().empty());
        setup = kept;
    }
}

// A message keeps the window busy until it is acknowledged, which only the window itself does.
TEST_F(SnrScreen, MonitorSeesTheMessageWhileItRuns) {
    Save()->SetVar(1, 0);
    Start(std::string("MWO\nMSG -1, 0, \"\", \"abc\"\nMOV 1, 1\n") + kIdle);
    for (int i = 0; i < 60 && !Wnd().IsOpen(); ++i) Frames(1);
    Frames(2);
    ASSERT_FALSE(Wnd().IsEnd()) << "the message runs";
    // The reader's position while the message runs; every frame's last report must repeat it.
    const int32_t msg = screen->GetBuffer()->GetPos();
    for (int i = 0; i < 5; ++i) {
        game.ClearMonitorLog();
        Frames(1);
        const std::vector<int32_t> seen = CommandReports();
        ASSERT_FALSE(seen.empty());
        EXPECT_EQ(seen.back(), msg);
    }
    for (int i = 0; i < 60 && Var(1) == 0; ++i) {
        // Toggling the button gives a fresh press every other frame until the script passes the
        // message.
        game.Sys().SetKey(platform::Key::LButton, i % 2 == 0);
        game.ClearMonitorLog();
        Frames(1);
    }
    game.Sys().SetKey(platform::Key::LButton, false);
    ASSERT_EQ(Var(1), 1);
    const std::vector<int32_t> seen = CommandReports();
    ASSERT_GE(seen.size(), 2u);
    // The last frame's second report is already past the message, showing the run moved on after
    // the acknowledgement.
    EXPECT_GT(seen[1], msg) << "the command after the message";
}

TEST_F(SnrScreen, MessagesReachTheWindowAndTheScriptGoesOn) {
    Save()->SetVar(1, 0);
    Start(std::string("MWO\nMSG -1, 0, \"\", \"abc\"\nMWO\nMESRUN 2, \"de\", 1, \"f\", 3\nMOV 1, 1\n") + kIdle);
    // Two messages are clicked through; 200 frames bounds the wait.
    for (int i = 0; i < 200 && Var(1) == 0; ++i) {
        game.Sys().SetKey(platform::Key::LButton, i % 2 == 0);
        Frames(1);
    }
    game.Sys().SetKey(platform::Key::LButton, false);
    EXPECT_EQ(Var(1), 1);
    EXPECT_TRUE(NewBoxes().empty());
}

TEST_F(SnrScreen, MesvplayFindsVoicesWithAndWithoutTheExtension) {
    // A one-byte file is enough for Read to find it, with or without ".OGG". Nothing plays, which
    // is why MESVSTOP below has nothing to wait for.
    ASSERT_TRUE(platform::WriteFileAtomic(game.Dir() + "VOICE/V001.OGG", "x", 1));
    CVoiceBuffer* voice = gpMainWindow->GetVoiceBuffer();
    ASSERT_NE(voice, nullptr);
    EXPECT_TRUE(voice->Read("V001"));
    EXPECT_TRUE(voice->Read("V001.OGG"));
    EXPECT_FALSE(voice->Read("V002"));
    EXPECT_FALSE(voice->IsPlaying());
    Start(std::string("MESVPLAY 1, \"V001\"\nMESVPLAY -1, \"V001.OGG\"\nMESVSTOP\nMOV 1, 9\n") + kIdle);
    Frames(1);
    EXPECT_TRUE(NewBoxes().empty());
    EXPECT_EQ(Var(1), 9) << "MESVSTOP never waits for a voice that does not play";
    // MESVPLAY 1 sets read flag 1. The second call uses -1 as its id.
    EXPECT_TRUE(Save()->CheckKidokuFlag(1)) << "MESVPLAY marks its message read";
}

TEST_F(SnrScreen, MesvplayWithCtrlHeldPlaysNothingButMarksTheMessageRead) {
    Save()->SetVar(1, 0);
    Start(std::string("MESVPLAY 3, \"NOVOICE\"\nMOV 1, 1\n") + kIdle);
    // With Ctrl held, the voice is not read at all. That is why "NOVOICE" gives no box, unlike the
    // missing-voice box case.
    game.Sys().SetKey(platform::Key::Ctrl, true);
    Frames(1);
    game.Sys().SetKey(platform::Key::Ctrl, false);
    EXPECT_EQ(Var(1), 1);
    EXPECT_TRUE(NewBoxes().empty()) << "no voice was read, so none was missing";
    EXPECT_TRUE(Save()->CheckKidokuFlag(3));
}

TEST_F(SnrScreen, EndOfAReplayStopsTheScriptWithoutClosing) {
    Save()->SetVar(1, 0);
    Start("MOV 1, 1\nEND\n");
    // The replay flag is set between Start and the frames and cleared right after, so the shared
    // save data does not carry it into other tests.
    Save()->ReplayFlag() = 1;
    Frames(2);
    Save()->ReplayFlag() = 0;
    EXPECT_EQ(Var(1), 1);
    EXPECT_TRUE(screen->IsHalted()) << "the screen is on its way back to the one that started the replay";
    EXPECT_TRUE(NewBoxes().empty());
}

// A snapshot taken at a load point, with a picture and text settings that
// the script changes afterwards, and an LS to another scenario.
class SnrScreenSnapshot : public SnrScreen {
protected:
    // On the first run, LPT records the load point with size 30, colour 010203 and layer 1 at (11,
    // 22). $1000 becomes 1, so the IF falls through: the settings are changed and LS moves on to
    // U. After a load, $1000 reaches 2 and the IF jumps to *idle, so the changed settings never
    // run again.
    void TakeSnapshot() {
        AddScenario("U", kIdle);
        Save()->SetVar(1000, 0);
        Start(std::string("MESFTSIZE 30\n"
                          "MESFTCOLOR 0, 1, 2, 3\n"
                          "MESTXKINSOKU 1\n"
                          "LYPOS 1, 11, 22, 0\n"
                          "LPT +here\n"
                          "+here\n"
                          "MOV 1000, $1000 + 1\n"
                          "IF $1000, \">=\", 2, *idle\n"
                          "MESFTSIZE 12\n"
                          "MESFTCOLOR 0, 9, 9, 9\n"
                          "LYPOS 1, 55, 66, 0\n"
                          "LS \"U\"\n") +
              kIdle);
        Frames(2);
        ASSERT_EQ(Var(1000), 1);
        ASSERT_GT(Save()->StateSize(), CDIBSnrScreen::kTailSize);
        ASSERT_STREQ(Save()->GetSnrName(), "U");
        EXPECT_EQ(Text().fontSize, 12);
        const uint8_t* state = Save()->StateBuffer();
        snapshot.assign(state, state + Save()->StateSize());
    }
    static void Restore(const std::vector<uint8_t>& bytes) {
        // The vector is copied over the state buffer and its size becomes StateSize. An empty
        // vector sets the size to 0.
        if (!bytes.empty()) std::memcpy(Save()->StateBuffer(), bytes.data(), bytes.size());
        Save()->StateSize() = static_cast<int32_t>(bytes.size());
    }
    // The tail's field at `offset` from its start.
    static uint8_t* Tail(std::vector<uint8_t>& bytes, size_t offset) {
        // Offsets count from the first byte of the last kTailSize bytes.
        return bytes.data() + bytes.size() - CDIBSnrScreen::kTailSize + offset;
    }
    std::vector<uint8_t> snapshot;
};

// The snapshot is the records laid end to end, nothing between them: the
// compositor (its two numbers, 256 actions of 217 bytes and their kinds'
// state, 32 layers of 105 bytes without a movie, two cameras of 168 bytes),
// the reader's 72 bytes without a return address, and the 56-byte tail.
TEST_F(SnrScreenSnapshot, ItsSizeIsTheSumOfTheRecords) {
    AddScenario("U", kIdle);
    // One 2DRot action and one Raster action give the 8 and 12 extra bytes in the sum below; the
    // other 254 actions add nothing beyond their 217 bytes.
    Start(std::string("ACTMAKE 0, 0, 1000, 2, 0\n"     // 2DRot: time and turns, 8 bytes more
                      "ACTMAKE 3, 2, 900, 600, 600, 6, 0\n"  // Raster: three times, 12 bytes more
                      "LPT +here\n"
                      "+here\n") +
          kIdle);
    Frames(2);
    EXPECT_TRUE(NewBoxes().empty());
    // 8 + 256 * 217 = 55560 bytes before the 8 + 12 bytes of kind state, then the layers and the
    // cameras.
    const size_t compositor = 8 + 256 * 217 + 8 + 12 + 32 * CDIBSnrLayer::kRecordSize + 2 * CDIBCamera::kRecordSize;
    EXPECT_EQ(static_cast<size_t>(Save()->StateSize()),
              compositor + CSnrBuffer::kStateRecordSize + static_cast<size_t>(CDIBSnrScreen::kTailSize));
}

TEST_F(SnrScreenSnapshot, ALoadedGameResumesAtItsLoadPoint) {
    TakeSnapshot();
    // Slot 0 is saved from the snapshot TakeSnapshot left behind, then the new screen resumes from
    // it.
    Start("", true);
    EXPECT_TRUE(NewBoxes().empty());
    EXPECT_STREQ(screen->GetBuffer()->GetName(), "T");
    EXPECT_STREQ(Save()->GetSnrName(), "T") << "the read flags follow the snapshot's scenario";
    // The settings are those recorded at LPT, not the 12 and 090909 the script set afterwards.
    EXPECT_EQ(Text().fontSize, 30);
    EXPECT_EQ(Text().color, 0xFF010203u);
    EXPECT_EQ(Text().kinsoku, 1);
    EXPECT_EQ(Prep(1).x, 11);
    EXPECT_EQ(Prep(1).y, 22);
    EXPECT_FALSE(Wnd().IsOpen()) << "a loaded game resumes with the window closed";
    Frames(1);
    EXPECT_EQ(Var(1000), 2) << "the run resumed after the load point";
    EXPECT_EQ(Text().fontSize, 30);
    EXPECT_EQ(Prep(1).x, 11);
    EXPECT_FALSE(screen->IsHalted());
}

TEST_F(SnrScreenSnapshot, TheMonitorHearsEveryVariableAndTheScenarioOnEntry) {
    TakeSnapshot();
    // The snapshot is saved to slot 0 directly, so the log can be cleared between Initialize and
    // OnChangeScreen1st.
    ASSERT_TRUE(Save()->SaveGame(0));
    screen = std::make_unique<CDIBSnrScreen>(nullptr);
    SnrStartParam start;
    start.load = 1;
    ASSERT_TRUE(screen->Initialize(start));
    game.ClearMonitorLog();
    screen->OnChangeScreen1st();
    const std::string log = game.MonitorLog();
    // Variable 1999 is reported even though it is 0, and 1000 carries its saved value of 1.
    EXPECT_NE(log.find("UpdateValue 1999 0\n"), std::string::npos);
    EXPECT_NE(log.find("UpdateValue 1000 1\n"), std::string::npos);
    EXPECT_NE(log.find("SnrFileChange T\n"), std::string::npos);
}

struct DamageCase {
    const char* name;
    // A negative count empties the whole state instead of cutting it.
    int32_t cut;       // bytes taken off the end
    size_t at;         // a tail offset to overwrite (with `value`), or SIZE_MAX
    uint32_t value;
    bool renameScenario;
};
void PrintTo(const DamageCase& c, std::ostream* os) { *os << c.name; }

class SnrScreenDamaged : public SnrScreenSnapshot, public ::testing::WithParamInterface<DamageCase> {};

TEST_P(SnrScreenDamaged, FailsWithTheBoxAndLeaves) {
    const DamageCase& c = GetParam();
    TakeSnapshot();
    std::vector<uint8_t> bytes = snapshot;
    // Four bytes of `value` are written over the tail at offset `at`.
    if (c.at != SIZE_MAX) std::memcpy(Tail(bytes, c.at), &c.value, 4);
    if (c.renameScenario) {
        // The reader's record (72 bytes with an empty return stack) ends where the tail begins.
        std::memcpy(Tail(bytes, 0) - 72, "NONE\0", 5);
    }
    if (c.cut < 0) bytes.clear();
    else bytes.resize(bytes.size() - static_cast<size_t>(c.cut));
    Restore(bytes);
    // The box count is retaken after TakeSnapshot, so only boxes raised by the load are counted.
    mBoxes = game.Sys().Boxes().size();
    Start("", true);
    EXPECT_TRUE(screen->IsHalted()) << c.name << ": nothing runs after a failed load";
    // Only the unknown scenario shows its box during Initialize; the other failures show nothing
    // until a frame runs.
    EXPECT_EQ(NewBoxes().size(), c.renameScenario ? 1u : 0u) << c.name << ": the failure is told by the first Move";
    Frames(1);
    const std::vector<std::string> boxes = NewBoxes();
    // An unreadable scenario has its read box first. The failure then goes
    // to the title, which this game cannot make (it has no title pictures):
    // the title's own boxes follow, and the game leaves.
    const size_t told = c.renameScenario ? 1u : 0u;
    ASSERT_GT(boxes.size(), told) << c.name;
    EXPECT_EQ(boxes[told], kLoadFailed) << c.name;
    EXPECT_EQ(boxes.back(), "エラー\nOBJECT:CDIBTitleScreen\nNAME:MakeControl()") << c.name;
    EXPECT_TRUE(screen->IsHalted()) << c.name << ": nothing runs after a failed load";
}

// Damage cases: a one-byte cut, the whole tail cut, an empty state, load point 99 or -1 at tail
// offset 0, 1 written at tail offset 38, and a renamed scenario.
INSTANTIATE_TEST_SUITE_P(Cases, SnrScreenDamaged,
                         ::testing::Values(DamageCase{"CutShort", 1, SIZE_MAX, 0, false},
                                           DamageCase{"CutToTheReader", CDIBSnrScreen::kTailSize, SIZE_MAX, 0, false},
                                           DamageCase{"Nothing", -1, SIZE_MAX, 0, false},
                                           DamageCase{"BadLoadPoint", 0, 0, 99, false},
                                           DamageCase{"NegativeLoadPoint", 0, 0, 0xFFFFFFFFu, false},
                                           DamageCase{"FontIndex", 0, 38, 1, false},
                                           DamageCase{"UnreadableScenario", 0, SIZE_MAX, 0, true}),
                         [](const ::testing::TestParamInfo<DamageCase>& p) { return std::string(p.param.name); });

}  // namespace
