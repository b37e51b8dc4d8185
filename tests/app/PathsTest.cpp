// Where the engine reads and writes.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>

#include "app/Application.h"
#include "tests/support/TestSupport.h"

namespace {

struct SeparatorCase {
    std::string in, out;
};

TEST(AddPathSeparator, AppendsUnlessTheLastCharacterIsOne) {
    const SeparatorCase cases[] = {
        {"/games/x", "/games/x/"},
        {"/games/x/", "/games/x/"},
        {"", "/"},
        // A double-byte character whose trail byte is '/' (0x2F is never a trail
        // byte in practice, but the rule looks at characters, not bytes).
        {"/g/\x81/", "/g/\x81//"},
    };
    for (const SeparatorCase& c : cases) {
        std::string p = c.in;
        AddPathSeparator(p);
        EXPECT_EQ(p, c.out) << c.in;
    }
}

TEST(WritePath, UserDirWinsThenWritableGameDirThenPerUserDataDir) {
    pktest::TempDir game, user, xdg;
    EXPECT_EQ(ChooseWritePath(game.Path() + "/", user.Path(), "Game"), user.Path() + "/");
    EXPECT_EQ(ChooseWritePath(game.Path() + "/", "", "Game"), game.Path() + "/");

    // A game directory the engine cannot write into (here: one that is not there at all).
    ::setenv("XDG_DATA_HOME", xdg.Path().c_str(), 1);
    EXPECT_EQ(ChooseWritePath("/nonexistent-game/", "", "My Game/1"), xdg.Path() + "/pelkora/My Game_1/");
    EXPECT_EQ(ChooseWritePath("/nonexistent-game/", "", ".."), xdg.Path() + "/pelkora/game/");
    ::unsetenv("XDG_DATA_HOME");
}

TEST(InstallPath, CommandLineThenRegistryStandInThenCurrentDirectory) {
    pktest::TempDir game, cfg;
    EXPECT_EQ(FindInstallPath(game.Path()), game.Path() + "/");
    ::setenv("XDG_CONFIG_HOME", cfg.Path().c_str(), 1);
    ::mkdir(cfg.File("pelkora").c_str(), 0755);
    pktest::WriteFile(cfg.File("pelkora/registry.ini"), "[SOFTWARE\\pelkora]\nInstPath=" + game.Path() + "\n");
    EXPECT_EQ(FindInstallPath(""), game.Path() + "/");
    std::remove(cfg.File("pelkora/registry.ini").c_str());
    char cwd[4096];
    ASSERT_NE(::getcwd(cwd, sizeof cwd), nullptr);
    EXPECT_EQ(FindInstallPath(""), std::string(cwd) + "/");
    ::unsetenv("XDG_CONFIG_HOME");
}

}  // namespace
