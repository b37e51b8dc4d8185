// The headless game of the tests, benchmarks and fuzzers: where it puts its
// game, what it refuses, and that it leaves nothing behind.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "base/MainWindow.h"
#include "harness/GameHarness.h"
#include "tests/support/TestSupport.h"

namespace {

// Uses stat success as the existence test, so it is true for a directory as well as a file; it
// checks both the archive directories and the pictures inside them, and that the whole game
// directory is gone after Release.
bool Exists(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

// Sets TMPDIR for the life of the object.
class ScopedTmpdir {
public:
    // TMPDIR's old value is saved only if it was set, so the destructor can tell an unset TMPDIR
    // from one set to an empty string and restore exactly the state it found.
    explicit ScopedTmpdir(const std::string& value) {
        if (const char* v = std::getenv("TMPDIR")) mSaved = v;
        ::setenv("TMPDIR", value.c_str(), 1);
    }
    ~ScopedTmpdir() {
        if (mSaved) ::setenv("TMPDIR", mSaved->c_str(), 1);
        else ::unsetenv("TMPDIR");
    }

private:
    // Empty when TMPDIR was unset before construction; the destructor then unsets it again.
    std::optional<std::string> mSaved;
};

// Declaration order fixes destruction order: the game goes first, then TMPDIR is restored, and the
// temporary root is removed last.
TEST(GameHarness, TheGameLivesUnderTmpdirAndGoesWithRelease) {
    pktest::TempDir root;
    ScopedTmpdir tmp(root.Path());
    CGameHarness game;
    ASSERT_TRUE(game.Initialize()) << game.LastError();
    const std::string dir = game.GameDir();
    // rfind with start position 0 can only match at the beginning, so this is a starts-with check:
    // the game directory sits inside the root given as TMPDIR.
    EXPECT_EQ(dir.rfind(root.Path() + "/", 0), 0u) << dir;
    EXPECT_EQ(dir.back(), '/');
    for (const char* archive : {"DATA", "MGD", "MSD", "SE", "BGM", "VOICE"}) EXPECT_TRUE(Exists(dir + archive)) << archive;
    for (const char* picture : {"MGD/GAME_P.MGD", "MGD/NAME_P.MGD", "DATA/GAME_C.BMP"})
        EXPECT_TRUE(Exists(dir + picture)) << "the message window's " << picture;
    // No START scenario was added, yet one exists after Start.
    ASSERT_TRUE(game.Start({}, CGameHarness::ScenarioStart())) << game.LastError();
    EXPECT_TRUE(Exists(dir + "MSD/START.MSD")) << "a START that only ends is added";
    game.Release();
    EXPECT_FALSE(Exists(dir));
    EXPECT_EQ(gpMainWindow, nullptr);
    game.Release();  // twice is harmless
}

// Each refused call must also leave no file behind, so a later Start cannot pick up a half-written
// scenario or picture.
TEST(GameHarness, RefusesWhatItCannotWrite) {
    CGameHarness game;
    EXPECT_FALSE(game.AddScenario("START", "END\n")) << "no game directory before Initialize";
    EXPECT_FALSE(game.Start());
    ASSERT_TRUE(game.Initialize());
    EXPECT_FALSE(game.AddScenario("BROKEN", "NOSUCHCOMMAND 1\n"));
    EXPECT_NE(game.LastError().find("BROKEN.txt:1:"), std::string::npos) << game.LastError();
    EXPECT_FALSE(Exists(game.GameDir() + "MSD/BROKEN.MSD"));
    // A 4 × 4 picture needs 16 pixels; giving 15 must be refused.
    EXPECT_FALSE(game.AddPicture("SHORT", 4, 4, std::vector<uint32_t>(15)));
    EXPECT_FALSE(Exists(game.GameDir() + "MGD/SHORT.MGD"));
    EXPECT_FALSE(game.SetInput("not a script line\n"));
}

TEST(GameHarness, RunsFramesUntilTheEngineQuits) {
    CGameHarness game;
    ASSERT_TRUE(game.Initialize());
    EXPECT_FALSE(game.RunFrame()) << "no frame before the start";
    // ATIMES -1 with AWAIT waits without a time limit, and JP returns to it, so the script never
    // ends by itself and only the input script's close stops the run.
    ASSERT_TRUE(game.AddScenario("START", "*idle\nATIMES -1\nAWAIT 0, 900, 901, 902, 903, 904\nJP *idle\n"));
    ASSERT_TRUE(game.Start({}, CGameHarness::ScenarioStart())) << game.LastError();
    // The close is scripted for frame 5, well inside the 100 frames run below.
    ASSERT_TRUE(game.SetInput("5 close\n")) << game.LastError();
    game.RunFrames(100);
    EXPECT_TRUE(game.Quit()) << "the scripted close ends the run";
    EXPECT_FALSE(game.RunFrame());
}

}  // namespace
