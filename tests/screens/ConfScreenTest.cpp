// The yes/no question over an opener: the answers by key, click and
// Enter, the cancel sound, the question pictures and the "CONF" set-up file.

#include <gtest/gtest.h>

#include <memory>

#include "base/MainWindow.h"
#include "flow/RootFlow.h"
#include "screens/conf/DIBConfScreen.h"
#include "tests/screens/ScreenRig.h"
#include "transition/EffectParam.h"

namespace {

using pktest::ButtonPlace;

// Tests CDIBConfScreen, the yes/no question that ScreenRig opens over a stub opener screen. SetUp
// registers five solid question pictures, button parts and a hit map with OK at hit 0 and Cancel
// at hit 1. Open can add a "CONF" scenario file, then starts the game, initializes the screen with
// code 7 and changes to it with a fade. Input scripts give timed key and mouse lines. Each answer
// reaches the opener's list as the pair {code, answer}, with 1 for yes and 0 for no.
constexpr uint32_t kPanelColor[5] = {0xFF800000u, 0xFF008000u, 0xFF000080u, 0xFF808000u, 0xFF008080u};
// The defaults' places: OK at (240, 280) with hit 0, Cancel at (420, 280) with hit 1.
constexpr ButtonPlace kOK{240, 280, 0}, kCancel{420, 280, 1};

class ConfScreen : public ::testing::Test {
protected:
    void SetUp() override {
        const char* const names[5] = {"CONF01_B", "CONF02_B", "CONF03_B", "CONF04_B", "CONF05_B"};
        // Five distinct colours let the shown picture be told apart at (600, 500).
        for (int32_t i = 0; i < 5; ++i) rig.AddPanel(names[i], kPanelColor[i]);
        rig.AddParts("CONF_P", 11);
        rig.AddHitMap("CONF_C.BMP", {kOK, kCancel});
    }
    // Starts the game (with `setup` as the "CONF" file, if any) and opens picture `message` with code 7.
    bool Open(int32_t message, const std::string& setup = "") {
        if (!setup.empty()) rig.engine.AddScenario("CONF", setup);
        rig.Start();
        if (!rig.opener) return false;
        // A screen that fails Initialize is deleted here. One that succeeds is handed to
        // ChangeScreen and not deleted by the fixture.
        auto* conf = new CDIBConfScreen(rig.opener);
        if (!conf->Initialize(ConfStartParam{message, rig.opener, 7})) {
            delete conf;
            return false;
        }
        screen = conf;
        rig.Flow()->ChangeScreen(EffectParam::Make(kEffectFade, 300), nullptr, nullptr, conf, true);
        rig.Settle();
        return true;
    }
    pktest::ScreenRig rig;
    CDIBConfScreen* screen = nullptr;
};

TEST_F(ConfScreen, EscapePlaysTheCancelSoundOnceAndAnswersNo) {
    ASSERT_TRUE(Open(0));
    const int32_t before = rig.Sounds(0);
    rig.Input("0 key Escape down\n2 key Escape up\n");
    rig.engine.RunFrames(6);
    EXPECT_EQ(rig.Sounds(0) - before, 1);
    ASSERT_FALSE(rig.opener->answers.empty());
    // The pair holds the code 7 given at Open and 0, meaning no.
    EXPECT_EQ(rig.opener->answers.front(), (std::array<int32_t, 2>{7, 0}));
}

TEST_F(ConfScreen, RightClickAnswersNo) {
    ASSERT_TRUE(Open(0));
    rig.Input("0 move 100 100\n2 key RButton down\n4 key RButton up\n");
    rig.engine.RunFrames(8);
    // Exactly one answer is expected, since the screen does not close itself after answering.
    ASSERT_EQ(rig.opener->answers.size(), 1u) << "the screen never closes itself; one press is one answer";
    EXPECT_EQ(rig.opener->answers[0][1], 0);
}

TEST_F(ConfScreen, ACancelClickAnswersNoWithTheButtonsOwnSound) {
    ASSERT_TRUE(Open(0));
    const int32_t before = rig.Sounds(0);
    // (430, 290) lies on Cancel, whose place is (420, 280).
    rig.Input("0 move 430 290\n3 key LButton down\n5 key LButton up\n");
    rig.engine.RunFrames(10);
    ASSERT_EQ(rig.opener->answers.size(), 1u);
    EXPECT_EQ(rig.opener->answers[0], (std::array<int32_t, 2>{7, 0}));
    EXPECT_EQ(rig.Sounds(0) - before, 1) << "the button sounds it, the key table does not";
}

TEST_F(ConfScreen, EnterOnAFocusedOKAnswersYes) {
    ASSERT_TRUE(Open(0));
    // Moving to (250, 290) over OK gives it the focus, so Enter answers yes, {7, 1}.
    rig.Input("0 move 250 290\n4 key Enter down\n6 key Enter up\n");
    rig.engine.RunFrames(10);
    ASSERT_EQ(rig.opener->answers.size(), 1u);
    EXPECT_EQ(rig.opener->answers[0], (std::array<int32_t, 2>{7, 1}));
}

class ConfPicture : public ConfScreen, public ::testing::WithParamInterface<int32_t> {};

// Without a "CONF" file number 4 is "CONF05_B" (the replay's return question).
TEST_P(ConfPicture, TheNumberPicksItsPictureOverTheOpener) {
    const int32_t message = GetParam();
    ASSERT_TRUE(Open(message));
    // Where the picture covers the screen, its colour is blended over the opener's. At (100, 100)
    // the opener's colour shows, compared without alpha.
    EXPECT_EQ(rig.Shown(600, 500), pktest::ScreenRig::Blended(kPanelColor[message], pktest::OpenerScreen::kColor));
    EXPECT_EQ(rig.Shown(100, 100), pktest::OpenerScreen::kColor & 0xFFFFFFu) << "the opener shows where the picture is clear";
}
// 0 and 4 are the first and last of the five picture names.
INSTANTIATE_TEST_SUITE_P(Numbers, ConfPicture, ::testing::Values(0, 4));

TEST_F(ConfScreen, ANumberWithoutANameShowsOnlyTheOpenerAndTheButtons) {
    // Number 5 has no name: Open succeeds, no box is raised, and only the opener and the buttons
    // are drawn.
    ASSERT_TRUE(Open(5));
    EXPECT_TRUE(rig.Boxes().empty());
    EXPECT_EQ(rig.Shown(600, 500), pktest::OpenerScreen::kColor & 0xFFFFFFu);
    EXPECT_NE(rig.Shown(250, 290), pktest::OpenerScreen::kColor & 0xFFFFFFu) << "the OK button is drawn";
}

TEST_F(ConfScreen, AMissingPictureFailsWithTheReadBox) {
    // The set-up line names a picture the rig does not hold. Opening number 2 then fails, and the
    // box names the screen class and that file.
    ASSERT_FALSE(Open(2, "#0 1, 2, \"NOPE_B\"\n"));
    ASSERT_FALSE(rig.Boxes().empty());
    EXPECT_NE(rig.Boxes().back().find("OBJECT:CDIBConfScreen\nFILE:NOPE_B"), std::string::npos) << rig.Boxes().back();
}

TEST_F(ConfScreen, TheSetupFileMovesTheButtonsAndNamesTheHitMap) {
    rig.AddHitMap("MY_C.BMP", {{100, 100, 3}, {100, 200, 4}});
    ASSERT_TRUE(Open(0, "#0 1, 6, \"MY_C.BMP\"\n"
                        "#0 1, 10, 3\n#0 1, 11, 4\n"
                        "#0 1, 20, 100, 100\n#0 1, 21, 100, 200\n"
                        "#0 1, 40, 0, -1, 1, -1, -1, 1\n"
                        "#0 1, 41, 0, 0, -1, -1, -1, 0\n"
                        "#0 1, 41, 300, 0, 0, 0, 0, 0\n"));
    // Setup holds what the "CONF" file set: the new hit map name, with other keys such as the
    // parts name left at their defaults.
    const ConfSetup& s = CDIBConfScreen::Setup();
    EXPECT_STREQ(s.names[ConfSetup::kHitMap], "MY_C.BMP");
    EXPECT_STREQ(s.names[ConfSetup::kParts], "CONF_P") << "keys the file leaves out keep their defaults";
    EXPECT_EQ(s.jump[0][0][kJumpDown], 1);
    EXPECT_EQ(s.jump[1][0][kJumpUp], 0);
    EXPECT_EQ(s.cells[1][4], 10);
    // The new hit map focuses OK at its new place; Down then moves the focus by the file's row.
    rig.Input("0 move 110 110\n5 key Down down\n6 key Down up\n8 key Enter down\n9 key Enter up\n");
    rig.engine.RunFrames(14);
    ASSERT_EQ(rig.opener->answers.size(), 1u);
    EXPECT_EQ(rig.opener->answers[0][1], 0) << "Down moved the focus from OK to Cancel";
}

}  // namespace
