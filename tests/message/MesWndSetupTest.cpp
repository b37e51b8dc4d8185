// The "MESWND" set-up file, compiled by the scenario compiler, over the
// message window's built-in layout.

#include <gtest/gtest.h>

#include "message/DIBMesWnd.h"
#include "tests/support/EngineHarness.h"

namespace {

// Each test loads an optional MESWND scenario into a fresh engine, then rebuilds the window's
// static set-up from it.
class MesWndSetupFile : public ::testing::Test {
protected:
    void Load(const std::string& source) {
        // An empty source adds no scenario, so SetupStatic finds no file and only the built-in
        // defaults apply.
        if (!source.empty()) engine.AddScenario("MESWND", source);
        ASSERT_TRUE(engine.Start({}, CGameHarness::ScenarioStart()));
        // The set-up is reset first so SetupStatic builds on the built-in values and not on what
        // an earlier test left behind.
        CDIBMesWnd::ResetSetup();
        CDIBMesWnd::SetupStatic();
    }
    // Resets again so later tests that use the static set-up start from the defaults.
    void TearDown() override { CDIBMesWnd::ResetSetup(); }
    pktest::EngineHarness engine;
};

TEST_F(MesWndSetupFile, WithoutAFileTheDefaultsHold) {
    Load("");
    const MesWndSetup& s = CDIBMesWnd::Setup();
    EXPECT_STREQ(s.partsName, "GAME_P.MGD");
    EXPECT_STREQ(s.nameName, "NAME_P.MGD");
    EXPECT_EQ(s.hitNo[11], 11);
    EXPECT_EQ(s.pos[kMesLOAD][0], 701);
    EXPECT_EQ(s.pos[kMesLOAD][1], 482);
    EXPECT_EQ(s.cells[kMesLOAD][0], 27) << "LOAD shares SAVE's cells";
    EXPECT_EQ(s.cells[kMesSKIP][9], 41);
    EXPECT_EQ(s.cells[kMesAUTO][0], 42);
    EXPECT_EQ(s.cells[kMesEXIT][4], 66);
    // The SKIP button's first jump set starts with -1, while its second set starts with 0.
    EXPECT_EQ(s.jump[kMesSKIP][0][0], -1);
    EXPECT_EQ(s.jump[kMesSKIP][1][0], 0);
    EXPECT_EQ(s.motionMs, 500);
    EXPECT_EQ(s.scrollMs, 1000);
    EXPECT_EQ(s.autoMax, 8000);
    EXPECT_EQ(s.textArea[2], 645);
    EXPECT_EQ(s.fontSize, 24);
    EXPECT_EQ(s.slide, 200);
    EXPECT_EQ(s.waitCell, 67);
    EXPECT_EQ(s.waitY, 563);
}

TEST_F(MesWndSetupFile, AFileOverridesWhatItDefines) {
    // Two lines start with 36: one gives 749, 472 and one gives 1, 1. The expectations below
    // require the first. The line with 2 and an empty string clears nameName.
    Load("#0 3, 36, 749, 472\n"
         "#0 3, 56, 67, 68, 69, 70, 71\n"
         "#0 3, 57, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10\n"
         "#0 3, 77, 0, 6, 8, -1, -1, 8\n"
         "#0 3, 77, 1, 5, 5, 5, 5, 5\n"
         "#0 3, 36, 1, 1\n"
         "#0 3, 92, 50, 1000, 4000\n"
         "#0 3, 110, 10, 12, 600, 100\n"
         "#0 3, 2, \"\"\n");
    const MesWndSetup& s = CDIBMesWnd::Setup();
    EXPECT_EQ(s.pos[kMesLOAD][0], 749) << "the first occurrence counts";
    EXPECT_EQ(s.pos[kMesLOAD][1], 472);
    EXPECT_EQ(s.pos[kMesSAVE][1], 472) << "what the file does not name keeps its default";
    EXPECT_EQ(s.cells[kMesLOAD][0], 67);
    EXPECT_EQ(s.cells[kMesSKIP][9], 10);
    EXPECT_EQ(s.cells[kMesAUTO][0], 42);
    EXPECT_EQ(s.jump[kMesSKIP][0][kJumpUp], 6);
    EXPECT_EQ(s.jump[kMesSKIP][0][kJumpDown], 8);
    EXPECT_EQ(s.jump[kMesSKIP][1][kJumpTab], 5);
    // AUTO is absent from the file's 77 lines, so its jump keeps the default -1.
    EXPECT_EQ(s.jump[kMesAUTO][0][0], -1);
    EXPECT_EQ(s.autoPerRecord, 50);
    EXPECT_EQ(s.autoMin, 1000);
    EXPECT_EQ(s.autoMax, 4000);
    EXPECT_EQ(s.textArea[0], 10);
    EXPECT_EQ(s.textArea[3], 100);
    EXPECT_STREQ(s.nameName, "") << "no name plates";
    EXPECT_EQ(s.motionMs, 500);
}

}  // namespace
