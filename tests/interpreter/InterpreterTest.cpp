// The interpreter runs real scripts, compiled from source, as the engine's
// first screen on the headless platform; tests read the variables and the
// error boxes it leaves.

#include <gtest/gtest.h>

#include <ostream>
#include <set>
#include <string>

#include "app/MainWindow_local.h"
#include "platform/headless/HeadlessSystem.h"
#include "save/SaveData.h"
#include "tests/support/EngineHarness.h"

namespace {

// The first frames change to the scenario screen (a 1 ms cut); commands run from frame 3.
constexpr int32_t kFirstCommandFrame = 3;

// Each test compiles its script as START, starts the engine on it and runs a set number of frames,
// then reads variables from the window's save data and the texts of the boxes shown.
class Interpreter : public ::testing::Test {
protected:
    // Compiles `source` as START and starts the engine on it.
    void Run(const std::string& source, int32_t frames) {
        engine.AddScenario("START", source);
        ASSERT_TRUE(engine.Start({}, CGameHarness::ScenarioStart()));
        engine.RunFrames(frames);
    }
    int32_t Var(int32_t n) const { return engine.Window()->GetSaveData()->GetVar(n); }
    const std::vector<std::string>& Boxes() { return engine.System().Boxes(); }
    pktest::EngineHarness engine;
};

// var gives variable 1 the name i and variable 2 the name sum; sum starts at 0 and gains i × i for
// i from 1 to 10, which makes 385. Division truncates toward zero (-7 / 2 = -3), the remainder
// takes the dividend's sign (-1), and division by zero gives 0 with no box. The closing AWAIT
// without a time limit keeps the script from running off its end, which would be an error.
TEST_F(Interpreter, ComputesWithVariablesJumpsAndConditions) {
    Run("var i = 1\n"
        "var sum = 2\n"
        "MOV i, 1\n"
        "*loop\n"
        "MOV sum, $sum + $i * $i\n"
        "MOV i, $i + 1\n"
        "IF $i, \"<=\", 10, *loop\n"
        "MOV 3, -7 / 2\n"
        "MOV 4, -7 % 2\n"
        "MOV 5, 7 / 0\n"
        "ATIMES -1\n"
        "AWAIT 0, 900, 901, 902, 903, 904\n",
        kFirstCommandFrame);
    EXPECT_EQ(Var(2), 385);
    EXPECT_EQ(Var(3), -3);
    EXPECT_EQ(Var(4), -1);
    EXPECT_EQ(Var(5), 0);
    EXPECT_TRUE(Boxes().empty());
}

// The full-width forms "≦" and "＞" are accepted as operators.
TEST_F(Interpreter, IfOperatorsAndConditionCounts) {
    Run("MOV 1, 0\n"
        "IF 3, \"≦\", 3, *a\n"
        "MOV 1, 99\n"
        "*a\n"
        "MOV 2, 0\n"
        "IF 3, \"<\", 3, *b\n"
        "MOV 2, 1\n"
        "*b\n"
        "MOV 3, 0\n"
        "IF 1, \"=\", 1, 2, \"＞\", 1, 5, \"!=\", 4, *c\n"
        "MOV 3, 1\n"
        "*c\n"
        "MOV 4, 0\n"
        "IF 1, 6, 1, *d\n"  // an unknown operator code never holds
        "MOV 4, 1\n"
        "*d\n"
        "MOV 5, 0\n"
        "IF 1, \"==\", 2, 1, 0, 1, *e\n"  // the first false condition decides
        "MOV 5, 1\n"
        "*e\n"
        "ATIMES -1\n"
        "AWAIT 0, 900, 901, 902, 903, 904\n",
        kFirstCommandFrame);
    EXPECT_EQ(Var(1), 0) << "3 <= 3 jumps";
    EXPECT_EQ(Var(2), 1) << "3 < 3 falls through";
    // Three conditions of three parameters each, plus the label, make ten; all of them hold, so
    // the jump skips the MOV.
    EXPECT_EQ(Var(3), 0) << "three conditions, ten parameters";
    EXPECT_EQ(Var(4), 1);
    EXPECT_EQ(Var(5), 1);
    EXPECT_TRUE(Boxes().empty());
}

// Indices count labels from 0, so ONJP 1 jumps to *y and skips the MOV to 1000, while -1 and 2
// fall through; the result is 0 + 1 + 10 = 11.
TEST_F(Interpreter, OnjpFallsThroughOutsideItsLabels) {
    Run("MOV 1, 0\n"
        "ONJP -1, *x, *y\n"
        "MOV 1, $1 + 1\n"
        "ONJP 2, *x, *y\n"
        "MOV 1, $1 + 10\n"
        "ONJP 1, *x, *y\n"
        "*x\n"
        "MOV 1, 1000\n"
        "*y\n"
        "MOV 2, 5\n"
        "ATIMES -1\n"
        "AWAIT 0, 900, 901, 902, 903, 904\n",
        kFirstCommandFrame);
    EXPECT_EQ(Var(1), 11);
    EXPECT_EQ(Var(2), 5);
}

// RANDOM is given its bounds reversed (5, 1) and draws 500 times; each value v sets variable 10 +
// v, so seeing exactly 1 to 5 among variables 10 to 19 shows that the order does not matter and
// that no value falls outside the bounds. The full 32-bit range must not raise a box, and equal
// bounds give that value.
TEST_F(Interpreter, RandomStaysWithinItsBoundsInEitherOrder) {
    std::string source = "var k = 1\nMOV k, 0\n*loop\nRANDOM 2, 5, 1\n";
    // Record which values were seen: variable 10 + value.
    source += "MOV (10 + $2), 1\nMOV k, $k + 1\nIF $k, \"<\", 500, *loop\n";
    source += "RANDOM 3, -2147483648, 2147483647\nRANDOM 4, 7, 7\nATIMES -1\nAWAIT 0, 900, 901, 902, 903, 904\n";
    Run(source, kFirstCommandFrame);
    std::set<int32_t> seen;
    for (int32_t v = 0; v < 10; ++v) {
        if (Var(10 + v)) seen.insert(v);
    }
    EXPECT_EQ(seen, (std::set<int32_t>{1, 2, 3, 4, 5}));
    EXPECT_EQ(Var(4), 7);
    EXPECT_TRUE(Boxes().empty());
}

// CMPSTR jumps when the strings are equal, so a 0 means equal and a 1 means different.
TEST_F(Interpreter, CmpstrIgnoresSingleByteCaseOnly) {
    Run("strvar s = 3\n"
        "MOV 1, 0\nCMPSTR \"abc\", \"ABC\", *a\nMOV 1, 1\n*a\n"
        "MOV 2, 0\nCMPSTR \"abc\", \"abcd\", *b\nMOV 2, 1\n*b\n"
        "MOV 3, 0\nCMPSTR \"ア\", \"ヂ\", *c\nMOV 3, 1\n*c\n"
        "ATIMES -1\nAWAIT 0, 900, 901, 902, 903, 904\n",
        kFirstCommandFrame);
    EXPECT_EQ(Var(1), 0) << "\"abc\" and \"ABC\" are equal";
    EXPECT_EQ(Var(2), 1) << "different lengths differ";
    EXPECT_EQ(Var(3), 1) << "a trail byte that looks like a letter is not folded";
}

// Space goes down at frame 25, so after 24 frames the script is still waiting; three more frames
// take it past the press. The keys pressed are stored in variables 11 to 15, and only the fifth,
// for Space, is set.
TEST_F(Interpreter, AwaitWithoutLimitWaitsForAKeyAndStoresWhichWerePressed) {
    engine.SetInput("20 move 400 300\n25 key Space down\n26 key Space up\n");
    Run("ATIMES -1\nAWAIT 1, 11, 12, 13, 14, 15\nMOV 1, 1\nATIMES -1\nAWAIT 0, 900, 901, 902, 903, 904\n", 24);
    EXPECT_EQ(Var(1), 0) << "still waiting before the key";
    engine.RunFrames(3);
    EXPECT_EQ(Var(1), 1);
    EXPECT_EQ(Var(11), 0);
    EXPECT_EQ(Var(15), 1) << "Space was pressed";
}

// ATIMES 900 is 30 frames of 30 ms, so the wait started at frame 3 ends at frame 33. 25 frames
// fall short of that, and 20 more pass it. The Enter press at frame 20 comes after input starts
// counting at frame 17, so it is latched into variable 13 even though mode 0 does not end the wait
// early.
TEST_F(Interpreter, AwaitModeZeroIgnoresKeysUntilTheTime) {
    engine.SetInput("20 key Enter down\n21 key Enter up\n");
    // Input counts from frame 17 on; the wait runs from frame 3 to frame 33.
    Run("ATIMES 900\nAWAIT 0, 11, 12, 13, 14, 15\nMOV 1, 1\n"
        "AWAIT 1, 21, 22, 23, 24, 25\nMOV 2, 1\nATIMES -1\nAWAIT 0, 900, 901, 902, 903, 904\n",
        25);
    EXPECT_EQ(Var(1), 0);
    engine.RunFrames(20);
    EXPECT_EQ(Var(1), 1);
    EXPECT_EQ(Var(13), 1) << "Enter was latched during the wait";
    EXPECT_EQ(Var(2), 1) << "an AWAIT after a completed one finishes at once";
    EXPECT_EQ(Var(23), 0) << "the latches were cleared";
}

// All 399 MOVs run within frame 3 before MESTXAREA stops the run; the MOV to 1000 runs only on the
// next frame.
TEST_F(Interpreter, AFrameRunsUntilACommandWaits) {
    std::string source;
    for (int i = 0; i < 399; ++i) source += "MOV 1, $1 + 1\n";
    // MESTXAREA does nothing but end the frame's run.
    source += "MESTXAREA\nMOV 1, 1000\nATIMES -1\nAWAIT 0, 900, 901, 902, 903, 904\n";
    Run(source, kFirstCommandFrame);
    EXPECT_EQ(Var(1), 399) << "the 399 commands before the stopping one ran in the first frame";
    engine.RunFrames(1);
    EXPECT_EQ(Var(1), 1000);
}

// Each frame runs at most 10000 commands, so the loop of two commands runs 5000 times per frame.
TEST_F(Interpreter, AnEndlessLoopStillEndsEachFrame) {
    Run("*loop\nMOV 1, $1 + 1\nJP *loop\n", kFirstCommandFrame);
    // Each pass of the loop is two commands.
    EXPECT_EQ(Var(1), 5000);
    engine.RunFrames(1);
    EXPECT_EQ(Var(1), 10000);
}

struct ErrorCase {
    const char* name;
    const char* source;
    const char* box;  // UTF-8, without the caption
};
// gtest prints the case by its name instead of dumping the struct's bytes.
void PrintTo(const ErrorCase& c, std::ostream* os) { *os << c.name; }

class InterpreterErrors : public Interpreter, public ::testing::WithParamInterface<ErrorCase> {};

// The three extra frames give the command time to fail, show its box and close the game.
TEST_P(InterpreterErrors, ShowTheBoxAndEndTheGame) {
    Run(GetParam().source, kFirstCommandFrame + 3);
    ASSERT_EQ(Boxes().size(), 1u) << GetParam().name;
    EXPECT_EQ(Boxes()[0], "Pelkora|" + std::string(GetParam().box));
    EXPECT_TRUE(engine.Quit()) << "a fatal error closes the game without the question";
}

// "#n!" writes command number n with the given parameters directly; the last argument uses each
// case's name as the test's suffix, so names must be unique identifiers.
INSTANTIATE_TEST_SUITE_P(
    Cases, InterpreterErrors,
    ::testing::Values(
        ErrorCase{"MovCount", "#5! 1\n", "【MOVE】パラメータ数が不正エラー(パラメータ数：1個)"},
        ErrorCase{"MovType", "#5! 1, \"x\"\n", "【MOV】パラメータタイプが不正エラー(パラメータ：2番)"},
        ErrorCase{"MovVariable", "#5! 2000, 1\n", "【MOV】パラメータが不正エラー(パラメータ：1番)"},
        ErrorCase{"NegativeVariable", "#5! -1, 1\n", "【MOV】パラメータが不正エラー(パラメータ：1番)"},
        ErrorCase{"IfCount", "#6! 1, 0, 1, 2, 3\n", "【IF】パラメータ数が不正エラー(パラメータ数：5個)"},
        ErrorCase{"IfOperator", "#6! 1, \"=<\", 1, 0\n", "【IF】パラメータタイプが不正エラー(パラメータ：2番)"},
        ErrorCase{"IfOperatorBeforeAString", "#6! 1, \"=<\", \"x\", 0\n", "【IF】パラメータタイプが不正エラー(パラメータ：2番)"},
        ErrorCase{"IfStringBeforeAnOperator", "#6! \"x\", \"=<\", 1, 0\n", "【IF】パラメータタイプが不正エラー(パラメータ：1番)"},
        ErrorCase{"IfLaterOperator", "#6! 1, 0, 1, 2, \"?\", 3, 0\n", "【IF】パラメータタイプが不正エラー(パラメータ：5番)"},
        ErrorCase{"OnjpLabelKind", "#4! 0, 1, \"x\"\n", "【ONJP】パラメータタイプが不正エラー(パラメータ：3番)"},
        ErrorCase{"OnjpCount", "#4! 0\n", "【ONJP】パラメータ数が不正エラー(パラメータ数：1個)"},
        ErrorCase{"JumpOutside", "#3! 7\n", "【JP】パラメータが不正エラー(パラメータ：1番)"},
        ErrorCase{"Unknown", "#42! 1\n", "【未知のコマンド】コマンドシークエラー"},
        ErrorCase{"SetupEntryIsNoCommand", "#0 1, 2, 3\n", "【未知のコマンド】コマンドシークエラー"},
        ErrorCase{"MissingScenario", "LS \"NOWHERE\"\n", "【LS】読み込みエラー(ファイル名：NOWHERE)"},
        ErrorCase{"RunsOffTheEnd", "MOV 1, 2\n", "【END】シナリオがENDで終わっていません"},
        ErrorCase{"AwaitVariable", "#8! 0, 1, 2, 3, 4, 2000\n", "【AWAIT】パラメータが不正エラー(パラメータ：6番)"}),
    [](const ::testing::TestParamInfo<ErrorCase>& tested) { return std::string(tested.param.name); });

// END leads to the title's menu; a game without the title's pictures
// cannot make it, and closes after the title's box without the quit question.
TEST_F(Interpreter, EndWithoutATitleClosesTheGameWithoutAQuestion) {
    // END needs the title screen's pictures, which this game lacks; the title's box comes last and
    // the game closes without the quit question.
    Run("MOV 1, 5\nEND\n", kFirstCommandFrame + 2);
    EXPECT_TRUE(engine.Quit());
    ASSERT_FALSE(Boxes().empty());
    for (const std::string& box : Boxes()) EXPECT_EQ(box.find("終了しますか"), std::string::npos) << "no quit question";
    EXPECT_NE(Boxes().back().find("OBJECT:CDIBTitleScreen"), std::string::npos) << Boxes().back();
}

TEST_F(Interpreter, LsContinuesInTheOtherScenario) {
    engine.AddScenario("SECOND", "MOV 2, 22\nATIMES -1\nAWAIT 0, 900, 901, 902, 903, 904\n");
    // The scenario is added as SECOND but called as "second": the name matches regardless of case,
    // and the save data keeps the name as the script wrote it.
    Run("MOV 1, 11\nLS \"second\"\n", kFirstCommandFrame);
    EXPECT_EQ(Var(1), 11);
    EXPECT_EQ(Var(2), 22);
    EXPECT_STREQ(engine.Window()->GetSaveData()->GetSnrName(), "second");
}

}  // namespace
