// Set-up files, compiled by the scenario compiler, restyle a screen's tables.

#include <gtest/gtest.h>

#include "base/MainWindow.h"
#include "screens/saveload/SaveLoadSetup.h"
#include "tests/support/EngineHarness.h"

namespace {

// Google Test makes a new fixture for each test, so each test gets its own harness engine and sees
// no entries from another test.
class SetupTables : public ::testing::Test {
protected:
    // An empty source adds no SAVELOAD scenario, so the engine starts with only the built-in
    // tables. Starting the engine and SaveLoadSetupStatic must both succeed before the tests read
    // GetSaveLoadSetup.
    void Load(const std::string& source) {
        if (!source.empty()) engine.AddScenario("SAVELOAD", source);
        ASSERT_TRUE(engine.Start({}, CGameHarness::ScenarioStart()));
        ASSERT_TRUE(SaveLoadSetupStatic());
    }
    pktest::EngineHarness engine;
};

TEST_F(SetupTables, WithoutAFileTheDefaultsHold) {
    Load("");
    const SaveLoadSetup& t = GetSaveLoadSetup();
    EXPECT_EQ(t.ControlCount(), 20);
    EXPECT_EQ(t.pages, 5);
    EXPECT_EQ(t.slotsPerPage, 14);
    EXPECT_STREQ(t.names[SaveLoadSetup::kParts], "SL_P");
    EXPECT_EQ(t.pos[0][0], 319);
    EXPECT_EQ(t.pos[25][0], 414);
    EXPECT_EQ(t.pos[25][1], 513);
    EXPECT_EQ(t.cells[3][0], 25);
    EXPECT_EQ(t.cells[19][4], 44);
    EXPECT_EQ(t.jump[0][0][0], -1);
    EXPECT_EQ(t.jump[0][1][0], 0);
    EXPECT_STREQ(t.slotNumber.face, "\x82l\x82r \x83S\x83V\x83" "b\x83N");
    EXPECT_EQ(t.date.weight, 500);
}

// Each line is "#0 4, key, values...". Key 210 sets pages and slots per page (3 × 20 = 60), 2 the
// parts name, 55 an entry of pos, 150 a row of jump[0] chosen by its first value, 241 the subtitle
// font and 221 caption colours.
TEST_F(SetupTables, AFileOverridesWhatItDefines) {
    Load("#0 4, 210, 3, 20\n"
         "#0 4, 2, \"MY_P\"\n"
         "#0 4, 55, 7, 8\n"
         "#0 4, 150, 0, -1, 6, -1, 1, 1\n"
         "#0 4, 241, 1, 2, 3, 4, \"明朝\", 18, 700\n"
         "#0 4, 221, 1, 2, 3, 4\n");
    const SaveLoadSetup& t = GetSaveLoadSetup();
    EXPECT_EQ(t.ControlCount(), 26);
    EXPECT_EQ(t.pages * t.slotsPerPage, 60);
    EXPECT_STREQ(t.names[SaveLoadSetup::kParts], "MY_P");
    // The hit-map name keeps its default, because the file sets only the parts name.
    EXPECT_STREQ(t.names[SaveLoadSetup::kHitMap], "SL_C.BMP");
    EXPECT_EQ(t.pos[5][0], 7);
    EXPECT_EQ(t.jump[0][0][1], 6) << "Down from the cancel button goes to control 6";
    EXPECT_EQ(t.jump[0][0][3], 1);
    EXPECT_EQ(t.subtitle.height, 18);
    EXPECT_EQ(t.captionColor[1][3], 4);
    EXPECT_EQ(t.captionColor[0][1], 0) << "entries the file does not name keep their defaults";
}

// Key 151 fills jump[1] the same way 150 fills jump[0], with the first value as the row. Row 0 of
// jump[0] ends at 9 from the last of its two entries, and row 2 ends at 3.
TEST_F(SetupTables, NavigationRowsArePickedUpInFileOrder) {
    Load("#0 4, 151, 0, 1, 1, 1, 1, 1\n"
         "#0 4, 150, 0, 5, 5, 5, 5, 5\n"   // an earlier key after a later one still counts
         "#0 4, 150, 0, 9, 9, 9, 9, 9\n"   // the later entry for the same row wins
         "#0 4, 150, 300, 7, 7, 7, 7, 7\n"  // no row 300
         "#0 4, 150, 2, 3, 3, 3, 3, 3\n");
    const SaveLoadSetup& t = GetSaveLoadSetup();
    EXPECT_EQ(t.jump[1][0][0], 1);
    EXPECT_EQ(t.jump[0][0][0], 9);
    EXPECT_EQ(t.jump[0][2][4], 3);
}

// Key 242 sets thumbX, thumbY, thumbW and thumbH in that order. The string third value ends the
// entry after 1 and 2, so 80 × 60 stays. The 210 entry fails on its first value, so pages stays 5.
TEST_F(SetupTables, AWrongValueTypeKeepsWhatCameBefore) {
    Load("#0 4, 242, 1, 2, \"three\", 4\n"
         "#0 4, 210, \"x\", 9\n");
    const SaveLoadSetup& t = GetSaveLoadSetup();
    EXPECT_EQ(t.thumbX, 1);
    EXPECT_EQ(t.thumbY, 2);
    EXPECT_EQ(t.thumbW, 80) << "the mismatch stops the entry";
    EXPECT_EQ(t.thumbH, 60);
    EXPECT_EQ(t.pages, 5);
}

}  // namespace
