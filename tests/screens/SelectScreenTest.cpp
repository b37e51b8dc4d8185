// The choice screen over an opener: choosing by click and by keys, the
// cancel answer, a disabled item, the overlay, refused records, and SELECT
// in a scenario that goes on with the answer.

#include <gtest/gtest.h>

#include <cstring>

#include "base/MainWindow.h"
#include "flow/RootFlow.h"
#include "save/SaveData.h"
#include "scenario/DIBSnrScreen.h"
#include "screens/select/DIBSelectScreen.h"
#include "tests/screens/ScreenRig.h"
#include "transition/EffectParam.h"

namespace {

using pktest::ButtonPlace;

// Captured pixels are compared with this directly, so the opener's alpha byte is masked off.
constexpr uint32_t kOpener = pktest::OpenerScreen::kColor & 0xFFFFFFu;
// The save variable the choice screen answers into. Open first sets it to 99, so an untouched
// value is easy to recognise.
constexpr int32_t kResult = 1500;
// Three choices, one above the other; item numbers 10, 11, 12 with hit numbers 0, 1, 2.
constexpr ButtonPlace kPlace[3] = {{380, 200, 0}, {380, 260, 1}, {380, 320, 2}};

class SelectScreen : public ::testing::Test {
protected:
    void SetUp() override {
        // Fifteen cells because record 2 uses cells 10..14.
        rig.AddParts("SEL_P", 15);
        rig.AddHitMap("SEL_C.BMP", {kPlace[0], kPlace[1], kPlace[2]});
        rig.AddPanel("SEL_O", 0xFF406080u);
    }
    // Record 10 + k uses parts cells 5k..5k+4 and sits at kPlace[k]. The first two keyNav entries
    // link it to the previous and next index, with -1 at the ends. The last entry cycles (k + 1) %
    // 3.
    static void DefineItems() {
        CSaveData* save = gpMainWindow->GetSaveData();
        for (int32_t k = 0; k < 3; ++k) {
            SelectItem& r = save->SelectItemAt(10 + k);
            r = SelectItem{};
            std::strcpy(r.partsName, "SEL_P");
            std::strcpy(r.hitMapName, "SEL_C.BMP");
            for (int32_t s = 0; s < 5; ++s) r.typeData[s] = 5 * k + s;
            r.hitNumber = kPlace[k].hit;
            r.x = kPlace[k].x;
            r.y = kPlace[k].y;
            r.enabled = 1;
            const int32_t nav[5] = {k > 0 ? k - 1 : -1, k < 2 ? k + 1 : -1, -1, -1, (k + 1) % 3};
            std::memcpy(r.keyNav, nav, sizeof nav);
        }
    }
    static SelectParam Param(int32_t count, const char* overlay = "") {
        SelectParam p;
        // The whole record is zeroed first, so the overlay name and any unused fields are empty.
        // The items always list 10, 11 and 12, whatever `count` is.
        std::memset(&p, 0, sizeof p);
        p.resultVar = kResult;
        std::strcpy(p.overlay, overlay);
        p.count = count;
        for (int32_t k = 0; k < 3; ++k) p.items[k] = 10 + k;
        return p;
    }
    // Starts the game and lays the choices of `param` over the opener; false when Initialize refused.
    bool Open(const SelectParam& param, bool start = true) {
        // With `start` false, the caller has already started the game and written the records, so
        // a test can alter them before the screen is built.
        if (start) {
            rig.Start();
            DefineItems();
            gpMainWindow->GetSaveData()->SetVar(kResult, 99);
        }
        auto* select = new CDIBSelectScreen(rig.opener);
        // A refused Initialize deletes the screen before any change is requested.
        if (!select->Initialize(param)) {
            delete select;
            return false;
        }
        // The choice screen fades in over the opener in 300 ms, and Settle then waits out the
        // change.
        rig.Flow()->ChangeScreen(EffectParam::Make(kEffectFade, 300), nullptr, nullptr, select, true);
        rig.Settle();
        return true;
    }
    static int32_t Result() { return gpMainWindow->GetSaveData()->GetVar(kResult); }
    // The frames until the opener is current again.
    int32_t FramesBack() {
        // Returns 60 when the opener never comes back.
        int32_t n = 0;
        while (rig.Flow()->GetCurrentScreen() != rig.opener && n < 60) {
            rig.engine.RunFrames(1);
            ++n;
        }
        return n;
    }
    pktest::ScreenRig rig;
};

TEST_F(SelectScreen, AClickStoresTheChoiceAndReturns) {
    ASSERT_TRUE(Open(Param(3)));
    // (390, 270) lies in place 1 (380..419 by 260..279), so the answer is index 1.
    rig.Input("0 move 390 270\n3 key LButton down\n5 key LButton up\n");
    rig.engine.RunFrames(7);
    EXPECT_EQ(Result(), 1);
    EXPECT_LT(FramesBack(), 60);
    // Once the opener is current again, the pixel under the clicked button shows the opener's
    // colour.
    EXPECT_EQ(rig.Shown(390, 270), kOpener) << "the buttons went with the screen";
}

TEST_F(SelectScreen, TheKeysAloneChoose) {
    ASSERT_TRUE(Open(Param(3)));
    // Focus the first with the mouse once, then walk down twice by the items' rows and decide.
    rig.Input("0 move 390 210\n3 key Down down\n4 key Down up\n6 key Down down\n7 key Down up\n"
              "9 key Enter down\n10 key Enter up\n");
    rig.engine.RunFrames(13);
    EXPECT_EQ(Result(), 2);
}

class SelectCancel : public SelectScreen, public ::testing::WithParamInterface<const char*> {};

// The cancel answer comes without a sound of its own; the return is a 300 ms fade (ten frames of 30 ms).
TEST_P(SelectCancel, StoresMinusOneAfterAShortFade) {
    ASSERT_TRUE(Open(Param(3)));
    // Sounds(0) is sampled first, so any sound made by the cancel would show as a difference.
    const int32_t before = rig.Sounds(0);
    // The pointer is moved off every place first. With delay 0, the key lines then land counting
    // from the current frame.
    rig.Input("0 move 100 100\n");
    rig.engine.RunFrames(3);
    rig.Input(std::string("0 key ") + GetParam() + " down\n2 key " + GetParam() + " up\n", 0);
    rig.engine.RunFrames(1);
    EXPECT_EQ(Result(), -1);
    const int32_t frames = FramesBack();
    // At 30 ms per frame, 300 ms is 10 frames; the range allows for rounding and the frame in
    // which the change starts.
    EXPECT_GE(frames, 9);
    EXPECT_LE(frames, 12);
    EXPECT_EQ(rig.Sounds(0), before);
}
INSTANTIATE_TEST_SUITE_P(Keys, SelectCancel, ::testing::Values("Escape", "RButton"));

TEST_F(SelectScreen, ADisabledItemIsShownButCannotBeChosen) {
    rig.Start();
    DefineItems();
    gpMainWindow->GetSaveData()->SetVar(kResult, 99);
    // The record is disabled after DefineItems and before the screen is built, which is why Open
    // runs with `start` false.
    gpMainWindow->GetSaveData()->SelectItemAt(11).enabled = 0;
    ASSERT_TRUE(Open(Param(3), false));
    EXPECT_NE(rig.Shown(390, 270), kOpener) << "the disabled choice is drawn";
    rig.Input("0 move 390 270\n3 key LButton down\n5 key LButton up\n8 key Enter down\n9 key Enter up\n");
    rig.engine.RunFrames(12);
    // Neither the click nor Enter on the disabled item writes an answer, so 99 remains and the
    // choice screen stays current.
    EXPECT_EQ(Result(), 99);
    EXPECT_EQ(rig.Flow()->GetCurrentScreen() == rig.opener, false);
}

TEST_F(SelectScreen, AnEmptyOverlayShowsTheOpenerAndTheButtonsOnly) {
    ASSERT_TRUE(Open(Param(3)));
    // (600, 500) and (100, 100) lie outside every place. (390, 210) lies in place 0, which shows
    // item 10's first cell.
    EXPECT_EQ(rig.Shown(600, 500), kOpener);
    EXPECT_EQ(rig.Shown(100, 100), kOpener);
    EXPECT_EQ(rig.Shown(390, 210), (pktest::ScreenRig::CellColor(0) & 0xFFFFFFu));
}

TEST_F(SelectScreen, TheOverlayLiesBetweenTheOpenerAndTheButtons) {
    ASSERT_TRUE(Open(Param(3, "SEL_O")));
    // Outside the panel's clear quarter, the overlay is blended over the opener. Inside it, at
    // (100, 100), the opener shows unchanged. Place 2 shows item 12's first cell, which is cell
    // 10.
    EXPECT_EQ(rig.Shown(600, 500), pktest::ScreenRig::Blended(0xFF406080u, pktest::OpenerScreen::kColor));
    EXPECT_EQ(rig.Shown(100, 100), kOpener);
    EXPECT_EQ(rig.Shown(390, 330), (pktest::ScreenRig::CellColor(10) & 0xFFFFFFu)) << "the item's cell is copied, not blended";
}

struct RefusedCase {
    const char* name;
    int32_t count;
    // 0 leaves the item list untouched, so item number 0 itself cannot be tested this way.
    int32_t badItem;  // an item number put at index 1, or 0 for none
};
void PrintTo(const RefusedCase& c, std::ostream* os) { *os << c.name; }

class SelectRefused : public SelectScreen, public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(SelectRefused, ShowsTheBoxAndFails) {
    // The records already exist, so only the count or the item number can make Initialize refuse.
    // Exactly one box names the object and the method.
    rig.Start();
    DefineItems();
    SelectParam p = Param(GetParam().count);
    if (GetParam().badItem) p.items[1] = GetParam().badItem;
    ASSERT_FALSE(Open(p, false));
    ASSERT_EQ(rig.Boxes().size(), 1u);
    EXPECT_NE(rig.Boxes()[0].find("OBJECT:CDIBSelectScreen\nNAME:CDIBBaseScreen::Initialize()"), std::string::npos)
        << rig.Boxes()[0];
}
INSTANTIATE_TEST_SUITE_P(Records, SelectRefused,
                         ::testing::Values(RefusedCase{"CountZero", 0, 0}, RefusedCase{"CountNegative", -3, 0},
                                           RefusedCase{"CountAbove256", 257, 0},
                                           RefusedCase{"ItemAbove255", 3, 256}, RefusedCase{"ItemNegative", 3, -1}),
                         [](const ::testing::TestParamInfo<RefusedCase>& p) { return std::string(p.param.name); });

TEST_F(SelectScreen, AMissingOverlayFailsWithTheReadBox) {
    rig.Start();
    DefineItems();
    // The overlay is read when the screen is built; a name that cannot be read gives one box
    // naming the file.
    ASSERT_FALSE(Open(Param(3, "NO_OVERLAY"), false));
    ASSERT_EQ(rig.Boxes().size(), 1u);
    EXPECT_NE(rig.Boxes()[0].find("FILE:NO_OVERLAY"), std::string::npos);
}

// SELECT in a running scenario: the choice's screen opens over it, and the
// script goes on after SELECT with the answer in its variable.
TEST_F(SelectScreen, ScenarioGoesOnWithTheAnswer) {
    // The SELITEM lines place records 10 and 11 at the first two places. SELECT answers into
    // variable 20, and IF returns to *ask while the answer is -1. MOV 21, 1 shows that the script
    // got past the question. The *idle lines keep it waiting.
    rig.engine.AddScenario("T", "SELITEM 10, \"SEL_P\", 0, 1, 2, 3, 4, \"SEL_C.BMP\", 0, 380, 200, 1, -1, 1, -1, -1, 1\n"
                                "SELITEM 11, \"SEL_P\", 5, 6, 7, 8, 9, \"SEL_C.BMP\", 1, 380, 260, 1, 0, -1, -1, -1, 0\n"
                                "*ask\n"
                                "SELECT 20, \"\", 2, 10, 11\n"
                                "IF $20, \"==\", -1, *ask\n"
                                "MOV 21, 1\n"
                                "*idle\nATIMES -1\nAWAIT 0, 900, 901, 902, 903, 904\n");
    CDIBSnrScreen* snr = nullptr;
    ASSERT_TRUE(rig.engine.Start([&snr] {
        snr = new CDIBSnrScreen(nullptr);
        SnrStartParam start;
        std::strcpy(start.name, "T");
        if (!snr->Initialize(start)) ADD_FAILURE() << "the scenario screen could not start";
        return snr;
    }));
    // Forty frames pass the input's activation delay, and SELECT opens its screen with the
    // scenario set aside at stack index 0.
    rig.engine.RunFrames(40);
    CDIBBaseScreen* first = rig.Flow()->GetCurrentScreen();
    ASSERT_NE(first, snr) << "SELECT opened its screen";
    ASSERT_EQ(rig.Flow()->GetStackScreen(0), snr);
    // Cancelled: the script asks again.
    rig.Input("0 key Escape down\n2 key Escape up\n");
    // The cancel stores -1, so the IF sends the script back to *ask. Variable 21 is still 0, and a
    // new choice screen is current.
    rig.engine.RunFrames(40);
    EXPECT_EQ(gpMainWindow->GetSaveData()->GetVar(21), 0);
    EXPECT_NE(rig.Flow()->GetCurrentScreen(), snr) << "a cancelled choice is asked again";
    // This time the second place is clicked, so 20 becomes 1, the script reaches MOV, and the
    // scenario is current again with no box shown.
    rig.Input("0 move 390 270\n3 key LButton down\n5 key LButton up\n");
    rig.engine.RunFrames(40);
    EXPECT_EQ(gpMainWindow->GetSaveData()->GetVar(20), 1);
    EXPECT_EQ(gpMainWindow->GetSaveData()->GetVar(21), 1);
    EXPECT_EQ(rig.Flow()->GetCurrentScreen(), snr);
    EXPECT_TRUE(rig.Boxes().empty());
}

}  // namespace
