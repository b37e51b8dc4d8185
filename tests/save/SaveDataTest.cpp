// The save data's in-memory members, the settings-file switches and the read-text flags.

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "base/MainWindow.h"
#include "graphics/image/DIBImage.h"
#include "platform/headless/HeadlessSystem.h"
#include "save/SaveData.h"
#include "tests/support/FakeMainWindow.h"
#include "tests/support/TestSupport.h"

namespace {

// The headless system is installed before the window is made, and the window exists before
// Initialize. TearDown undoes this in reverse, destroying the window while the system is still
// set.
class SaveDataTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::SetSystem(&sys);
        window = std::make_unique<pktest::FakeMainWindow>(
            CStartup{game.Path() + "/", user.Path() + "/", CGameConfig::Defaults(), CAppOptions{}});
        ASSERT_TRUE(data.Initialize());
    }
    void TearDown() override {
        window.reset();
        platform::SetSystem(nullptr);
    }
    pktest::TempDir game, user;
    platform::HeadlessSystem sys{platform::HeadlessOptions{}};
    std::unique_ptr<pktest::FakeMainWindow> window;
    CSaveData data;
};

// A missing slot leaves the loaded state untouched. GetSubTitle still clears each output it is
// given: the whole 64-byte subtitle, the thumbnail pointer and the time. It also accepts null for
// all three.
TEST_F(SaveDataTest, WithoutSlotFilesNothingLoadsAndTheHeaderOutputsAreCleared) {
    data.StateBuffer()[0] = 42;
    data.StateSize() = 1;
    EXPECT_FALSE(data.LoadGame(0));
    EXPECT_EQ(data.StateSize(), 1) << "a missing slot changes nothing";
    char subtitle[64];
    std::memset(subtitle, 'x', sizeof subtitle);
    CDIBImage stale;
    CDIBImage* thumbnail = &stale;
    uint64_t time = 5;
    EXPECT_FALSE(data.GetSubTitle(0, subtitle, &thumbnail, &time));
    EXPECT_EQ(subtitle[0], 0);
    EXPECT_EQ(subtitle[63], 0);
    EXPECT_EQ(thumbnail, nullptr);
    EXPECT_EQ(time, 0u);
    EXPECT_FALSE(data.GetSubTitle(1, nullptr, nullptr, nullptr));
}

// The configuration defaults: 128 for the speeds and the volume, all three sound switches on, and
// 256 character entries. A 160 by 120 thumbnail exists from Initialize, with a parameter of -1.
TEST_F(SaveDataTest, DefaultsOfTheConfiguration) {
    const SaveConfigRecord& c = data.Config();
    EXPECT_EQ(c.fullScreen, 0);
    EXPECT_EQ(c.skipMode, 1);
    EXPECT_EQ(c.textSpeed, 128);
    EXPECT_EQ(c.autoSpeed, 128);
    EXPECT_EQ(c.bgmOn + c.seOn + c.voiceOn, 3);
    EXPECT_EQ(c.bgmVolume, 128);
    EXPECT_EQ(data.ConfigExt().characterCount, 256);
    EXPECT_EQ(data.ThumbnailMode(), 0);
    ASSERT_NE(data.Thumbnail(), nullptr);
    EXPECT_EQ(data.Thumbnail()->GetWidth(), 160);
    EXPECT_EQ(data.Thumbnail()->GetHeight(), 120);
    int32_t param;
    // ThumbnailParam is raw bytes, so it is copied out rather than cast to read it as an int.
    std::memcpy(&param, data.ThumbnailParam(), 4);
    EXPECT_EQ(param, -1);
}

// With no Novel.ini anywhere, ReadConfigEx still succeeds and every field keeps its default. The
// 255 on character 255 shows each character defaults to full alpha.
TEST_F(SaveDataTest, ConfigExDefaultsWithoutASettingsFile) {
    ASSERT_TRUE(data.ReadConfigEx());
    const ConfigEx& x = data.ConfigExt();
    EXPECT_FALSE(x.noneEffect);
    EXPECT_EQ(x.frameSpeed, 1);
    EXPECT_FALSE(x.altAndEnter);
    EXPECT_TRUE(x.systemSE);
    EXPECT_FALSE(x.nonePause);
    EXPECT_FALSE(x.bgmSmallVolume);
    EXPECT_EQ(x.characters[0].voiceOn, 1);
    EXPECT_EQ(x.characters[255].a, 255);
}

// The game directory's file is read first and the user directory's file overlays it key by key.
// color is read as a, r, g, b: "128,1,2,3" gives a = 128 and b = 3.
TEST_F(SaveDataTest, ConfigExReadsTheGameFileAndTheUserFileOverlaysIt) {
    pktest::WriteFile(game.File("Novel.ini"),
                      "[ConfigEx]\nNoneEffect=1\nFrameSpeed=0\nSystemSE=0\n[char007]\nvoice=0\ncolor=128,1,2,3\n"
                      "[char008]\ncolor=garbage\n");
    pktest::WriteFile(user.File("Novel.ini"), "[ConfigEx]\nSystemSE=1\n");
    ASSERT_TRUE(data.ReadConfigEx());
    const ConfigEx& x = data.ConfigExt();
    EXPECT_TRUE(x.noneEffect);
    EXPECT_EQ(x.frameSpeed, 0) << "the option screen's slow survives a restart";
    EXPECT_TRUE(x.systemSE) << "the user's file overlays the game's";
    EXPECT_EQ(x.characters[7].voiceOn, 0);
    EXPECT_EQ(x.characters[7].a, 128);
    EXPECT_EQ(x.characters[7].b, 3);
    EXPECT_EQ(x.characters[8].r, 255) << "an unreadable colour stays white";
}

// Writes go to the user directory's Novel.ini only. A fresh CSaveData reading it back sees the
// same values, with the character fields in the order voiceOn, a, r, g, b.
TEST_F(SaveDataTest, ConfigExWritesIntoTheUserFileAndReadsBack) {
    data.ConfigExt().altAndEnter = true;
    data.ConfigExt().frameSpeed = 3;
    data.ConfigExt().characters[2] = {0, 10, 20, 30, 40};
    data.ConfigExt().characterCount = 3;
    ASSERT_TRUE(data.WriteConfigEx());
    const std::string written = pktest::ReadFile(user.File("Novel.ini"));
    EXPECT_NE(written.find("AltAndEnter=1"), std::string::npos);
    EXPECT_NE(written.find("[char002]"), std::string::npos);
    EXPECT_EQ(written.find("[char003]"), std::string::npos) << "only the character count is written";
    CSaveData other;
    ASSERT_TRUE(other.Initialize());
    ASSERT_TRUE(other.ReadConfigEx());
    EXPECT_TRUE(other.ConfigExt().altAndEnter);
    EXPECT_EQ(other.ConfigExt().frameSpeed, 3);
    EXPECT_EQ(other.ConfigExt().characters[2].voiceOn, 0);
    EXPECT_EQ(other.ConfigExt().characters[2].g, 30);
}

// Read flags are kept per scenario name up to the first '.', ignoring case. "SCENE0" is therefore
// another record, and a negative index is never set.
TEST_F(SaveDataTest, ReadTextFlagsPerScenarioIgnoringCaseAndExtension) {
    data.SetSnrName("Scene01.MSD");
    EXPECT_FALSE(data.CheckKidokuFlag(5));
    data.SetKidokuFlag(5);
    EXPECT_TRUE(data.CheckKidokuFlag(5));
    EXPECT_FALSE(data.CheckKidokuFlag(4));
    data.SetSnrName("SCENE01");
    EXPECT_TRUE(data.CheckKidokuFlag(5)) << "same record by name up to the first '.'";
    data.SetSnrName("SCENE0");
    EXPECT_FALSE(data.CheckKidokuFlag(5));
    EXPECT_FALSE(data.CheckKidokuFlag(-1));
}

// Checking a flag for a new name creates its record. Its array grows in steps of 1024 bytes, so
// the 1126 bytes needed for flag 9000 round up to 2048.
TEST_F(SaveDataTest, ReadTextArrayGrowsInKilobytes) {
    data.SetSnrName("NEW");
    EXPECT_FALSE(data.CheckKidokuFlag(0));
    const KidokuRecord* r = data.SearchKidokuBuff("NEW");
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->bits.size(), 1024u) << "checking creates the record with 1024 zero bytes";
    data.SetKidokuFlag(9000);
    EXPECT_EQ(r->bits.size(), 2048u) << "9000 / 8 + 1 = 1126 bytes needed";
    EXPECT_TRUE(data.CheckKidokuFlag(9000));
}

// Once the table holds kKidokuRecords names, a new name gets no record: setting is ignored and
// checking gives false.
TEST_F(SaveDataTest, FullReadTextTableGivesNoFlags) {
    for (int i = 0; i < CSaveData::kKidokuRecords; ++i) {
        data.SetSnrName(("S" + std::to_string(i)).c_str());
        data.SetKidokuFlag(0);
    }
    data.SetSnrName("ONE_TOO_MANY");
    data.SetKidokuFlag(1);
    EXPECT_FALSE(data.CheckKidokuFlag(1));
    EXPECT_EQ(data.SearchKidokuBuff("ONE_TOO_MANY"), nullptr);
}

// The current scenario name keeps at most 255 characters, and a read-text record's name keeps 63.
TEST_F(SaveDataTest, LongScenarioNamesAreCutToTheirFields) {
    const std::string longName(300, 'n');
    data.SetSnrName(longName.c_str());
    EXPECT_EQ(std::strlen(data.GetSnrName()), 255u);
    data.SetKidokuFlag(3);
    EXPECT_TRUE(data.CheckKidokuFlag(3));
    EXPECT_EQ(std::strlen(data.KidokuTable()[0].name), 63u);
}

// SetVar ignores indices outside 0 to 1999, and GetVar gives 0 for them. StrVar is valid for 0 to
// 255 and gives null beyond.
TEST_F(SaveDataTest, VariablesOutsideTheirRangesAreHarmless) {
    data.SetVar(1999, 7);
    data.SetVar(2000, 8);
    data.SetVar(-1, 9);
    EXPECT_EQ(data.GetVar(1999), 7);
    EXPECT_EQ(data.GetVar(2000), 0);
    EXPECT_EQ(data.StrVar(256), nullptr);
    EXPECT_NE(data.StrVar(255), nullptr);
}

}  // namespace
