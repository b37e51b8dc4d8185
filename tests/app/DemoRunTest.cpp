// The pelkora program on the demo game, headless with a scripted player:
// from the title through New game, the story (Ctrl held) and the choice
// back to the menu after END, then End answered no and yes. The run exits
// 0 without the quit question; the monitor sees the scenarios change and
// the choice's variable; the menu's shots before and after the story match.

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <sstream>
#include <string>

#include "tests/support/TestSupport.h"

namespace {

std::string Quote(const std::string& s) { return "'" + s + "'"; }

// A click at (x, y) in frame f: the pointer first, the button two frames later.
void Click(std::ostringstream& in, int f, int x, int y) {
    in << f << " move " << x << " " << y << "\n" << f + 2 << " key LButton down\n" << f + 4 << " key LButton up\n";
}

TEST(DemoRun, FromTheTitleThroughTheStoryAndTheQuitQuestion) {
    pktest::TempDir out;
    std::ostringstream in;
    Click(in, 200, 696, 391);  // New game
    // The story with Ctrl held half the time and a click every 10 frames
    // (with Ctrl up, as a player would click); the pointer rests on the
    // choice's first item, moving a little before each click so that the
    // item takes the focus, and the click there picks the hill.
    for (int f = 240; f < 1700; f += 10) {
        in << f << " move " << 400 + (f / 10) % 2 << " 285\n" << f << " key Ctrl down\n" << f + 5 << " key Ctrl up\n"
           << f + 7 << " key LButton down\n" << f + 8 << " key LButton up\n";
    }
    Click(in, 1800, 696, 571);  // End
    Click(in, 1840, 490, 300);  // Cancel: no
    Click(in, 1880, 696, 571);  // End
    Click(in, 1920, 310, 300);  // OK: yes
    pktest::WriteFile(out.File("in.txt"), in.str());
    const std::string log = out.File("monitor.txt"), err = out.File("err.txt");
    const std::string cmd = "PK_TEST_MONITOR_LOG=" + Quote(log) + " " + Quote(PK_PELKORA) + " --headless --user-dir " +
                            Quote(out.File("user")) + " --frames 2200 --input " + Quote(out.File("in.txt")) +
                            " --monitor " + Quote(PK_TEST_MONITOR) + " --shot 195:" + Quote(out.File("menu1.png")) +
                            " --shot 1795:" + Quote(out.File("menu2.png")) + " --shot 1830:" +
                            Quote(out.File("question.png")) + " " + Quote(PK_GAME_DIR) + " 2>" + Quote(err) + " >/dev/null";
    const int raw = std::system(cmd.c_str());
    ASSERT_TRUE(WIFEXITED(raw));
    EXPECT_EQ(WEXITSTATUS(raw), 0) << pktest::ReadFile(err);
    EXPECT_EQ(pktest::ReadFile(err), "") << "neither a box nor the quit question";
    const std::string monitor = pktest::ReadFile(log);
    for (const char* name : {"START", "CHAPTER1", "SOUND", "LAYERS", "CAMERA", "EFFECTS", "GEOMFX", "FIREFX", "CHOICE"})
        EXPECT_NE(monitor.find(std::string("SnrFileChange ") + name + "\n"), std::string::npos) << name;
    const size_t choice = monitor.find("SnrFileChange CHOICE\n");
    EXPECT_NE(monitor.find("UpdateValue 12 0\n", choice == std::string::npos ? 0 : choice), std::string::npos)
        << "the choice's variable, after the choice: the hill";
    const std::string menu1 = pktest::ReadFile(out.File("menu1.png"));
    ASSERT_FALSE(menu1.empty());
    EXPECT_TRUE(pktest::ReadFile(out.File("menu2.png")) == menu1) << "the menu after END is the menu after the opening";
    EXPECT_FALSE(pktest::ReadFile(out.File("question.png")) == menu1);
    // Kept for a person to look at.
    const std::string dir = pktest::BinaryDir() + "/test-output/";
    pktest::WriteFile(dir + "demo-run-menu.png", menu1);
    pktest::WriteFile(dir + "demo-run-menu-after-end.png", pktest::ReadFile(out.File("menu2.png")));
    pktest::WriteFile(dir + "demo-run-question.png", pktest::ReadFile(out.File("question.png")));
}

}  // namespace
