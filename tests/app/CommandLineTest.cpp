// The command line is a contract that scripts and tests rely on.

#include <gtest/gtest.h>

#include <vector>

#include "app/CommandLine.h"

namespace {

// Inserts the program name as argv[0] so that the arguments map one-to-one onto a real run. The
// char pointers point into this by-value copy of `args`, which lives until ParseCommandLine
// returns.
bool Parse(std::vector<std::string> args, CAppOptions& o, int& code) {
    args.insert(args.begin(), "pelkora");
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    return ParseCommandLine(static_cast<int>(argv.size()), argv.data(), o, code);
}

// The last bare argument becomes the game directory. --shot may repeat, and each one appends an
// entry in order, so index 1 holds the second.
TEST(CommandLine, ReadsEveryOption) {
    CAppOptions o;
    int code = -1;
    ASSERT_TRUE(Parse({"--headless", "--frames", "100", "--input", "in.txt", "--shot", "5:a.png", "--shot",
                       "10:b.png", "--seed", "42", "--scenario", "テスト", "--user-dir", "/tmp/u", "--monitor",
                       "m.so", "game"},
                      o, code));
    EXPECT_TRUE(o.headless);
    EXPECT_EQ(o.frames, 100);
    EXPECT_EQ(o.inputScript, "in.txt");
    ASSERT_EQ(o.shots.size(), 2u);
    EXPECT_EQ(o.shots[1].frame, 10);
    EXPECT_EQ(o.shots[1].file, "b.png");
    EXPECT_TRUE(o.haveSeed);
    EXPECT_EQ(o.seed, 42u);
    EXPECT_EQ(o.scenario, "\x83\x65\x83X\x83g");  // Shift-JIS
    EXPECT_EQ(o.userDir, "/tmp/u");
    EXPECT_EQ(o.monitor, "m.so");
    EXPECT_EQ(o.gameDir, "game");
}

// Repeating the same display option is accepted. Mixing --fullscreen and --window in either order
// is rejected in RejectsMistakes.
TEST(CommandLine, DisplayOptionsSetThisRunsStart) {
    CAppOptions none;
    int code = -1;
    ASSERT_TRUE(Parse({}, none, code));
    EXPECT_EQ(none.fullScreen, -1) << "without an option the configuration decides";
    EXPECT_TRUE(none.zoom.empty());
    EXPECT_FALSE(none.integerScale);
    struct Case {
        std::vector<std::string> args;
        int32_t fullScreen;
        const char* zoom;
        bool integer;
    };
    const Case cases[] = {
        {{"--fullscreen"}, 1, "", false},
        {{"--window", "--window"}, 0, "", false},
        {{"--zoom", "2", "--integer-scale"}, -1, "2", true},
        {{"--zoom", "fit", "--window"}, 0, "fit", false},
        {{"--zoom", "1"}, -1, "1", false},
    };
    // A fresh CAppOptions is used for each case, so no value carries over between cases.
    for (const Case& c : cases) {
        CAppOptions o;
        ASSERT_TRUE(Parse(c.args, o, code)) << c.args[0];
        EXPECT_EQ(o.fullScreen, c.fullScreen) << c.args[0];
        EXPECT_EQ(o.zoom, c.zoom) << c.args[0];
        EXPECT_EQ(o.integerScale, c.integer) << c.args[0];
    }
}

// In a range shot, every '#' becomes the frame number: 7-9 with frame 8 gives out/f8-8.png. A
// single frame sets `last` equal to `frame`.
TEST(CommandLine, ShotRangesNameEachFrame) {
    CAppOptions o;
    int code = -1;
    ASSERT_TRUE(Parse({"--shot", "7-9:out/f#-#.png", "--shot", "4:one#.png", "--shot", "5-5:x#.png", "game"}, o, code));
    ASSERT_EQ(o.shots.size(), 3u);
    EXPECT_EQ(o.shots[0].frame, 7);
    EXPECT_EQ(o.shots[0].last, 9);
    EXPECT_EQ(o.shots[0].FileOf(8), "out/f8-8.png");
    EXPECT_EQ(o.shots[1].last, 4);
    EXPECT_EQ(o.shots[1].FileOf(4), "one#.png") << "a single frame keeps its name as it is";
    EXPECT_EQ(o.shots[2].FileOf(5), "x#.png") << "a range of one frame is a single shot";
}

// Covers missing values, non-numbers, negatives, frame 0, reversed or open ranges, a range without
// '#', unknown options, two bare arguments, a --load out of range or combined with --scenario, and
// zoom values other than 1, 2 or lower-case fit.
TEST(CommandLine, RejectsMistakes) {
    const std::vector<std::vector<std::string>> bad = {
        {"--frames"}, {"--frames", "x"}, {"--frames", "-1"}, {"--shot", "5"}, {"--shot", "x:a.png"},
        {"--shot", "0:a.png"}, {"--shot", "3-2:a#.png"}, {"--shot", "2-3:a.png"}, {"--shot", "0-3:a#.png"},
        {"--shot", "2-:a#.png"}, {"--shot", "-3:a#.png"}, {"--shot", "2-x:a#.png"}, {"--seed", "-3"}, {"--bogus"}, {"a", "b"}, {"--scenario", "\xF0\x9F\x98\x80"},
        {"--load"}, {"--load", "100"}, {"--load", "-1"}, {"--load", "x"}, {"--load", "1", "--scenario", "A"},
        {"--scenario", "A", "--load", "1"},
        {"--zoom"}, {"--zoom", "3"}, {"--zoom", "1600,1200"}, {"--zoom", "FIT"}, {"--fullscreen", "--window"},
        {"--window", "--fullscreen"},
    };
    // `code` starts at 0, so the check shows the parser sets 255 rather than leaving the value
    // unchanged.
    for (const auto& args : bad) {
        CAppOptions o;
        int code = 0;
        EXPECT_FALSE(Parse(args, o, code)) << args[0];
        EXPECT_EQ(code, 255) << args[0];
    }
}

// Slots 0 and 99 are accepted and 100 is rejected in RejectsMistakes, which bounds the range at
// 0..99. Each parse into the same options overwrites loadSlot.
TEST(CommandLine, LoadTakesASlot) {
    CAppOptions o;
    int code = -1;
    EXPECT_EQ(o.loadSlot, -1);
    ASSERT_TRUE(Parse({"--load", "0"}, o, code));
    EXPECT_EQ(o.loadSlot, 0);
    ASSERT_TRUE(Parse({"--load", "99"}, o, code));
    EXPECT_EQ(o.loadSlot, 99);
}

// --audio-out needs both a file name and --headless. Without either, the run fails with code 255.
TEST(CommandLine, AudioOutIsForHeadlessRunsOnly) {
    CAppOptions o;
    int code = -1;
    ASSERT_TRUE(Parse({"--headless", "--audio-out", "a.wav"}, o, code));
    EXPECT_EQ(o.audioOut, "a.wav");
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{{"--audio-out", "a.wav"},
                                                                                      {"--headless", "--audio-out"}}) {
        CAppOptions bad;
        EXPECT_FALSE(Parse(args, bad, code));
        EXPECT_EQ(code, 255);
    }
}

// The parse returns false so that the run stops, but the exit code is 0, unlike the 255 given for
// mistakes.
TEST(CommandLine, HelpAndVersionExitZero) {
    for (const char* arg : {"--help", "--version"}) {
        CAppOptions o;
        int code = -1;
        EXPECT_FALSE(Parse({arg}, o, code));
        EXPECT_EQ(code, 0);
    }
}

}  // namespace
