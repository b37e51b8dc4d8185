// The pelkora program run headless, the way scripts and authors run it:
// its exit statuses, screenshots, frame pacing and monitor calls.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "tests/support/EngineHarness.h"
#include "tests/support/TestSupport.h"
#include "tools/pksc/Compiler.h"

namespace {

struct RunResult {
    int status = -1;
    std::string err;
    double seconds = 0;
};

std::string Quote(const std::string& s) { return "'" + s + "'"; }

RunResult RunPelkora(const std::string& args, const std::string& env = "") {
    pktest::TempDir out;
    const std::string errFile = out.File("stderr.txt");
    const std::string cmd = env + " " + Quote(PK_PELKORA) + " " + args + " 2>" + Quote(errFile) + " >/dev/null";
    const auto t0 = std::chrono::steady_clock::now();
    const int raw = std::system(cmd.c_str());
    RunResult r;
    r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    r.err = pktest::ReadFile(errFile);
    return r;
}

// A game directory with the six archive folders and the given scenarios.
class Game {
public:
    Game() {
        for (const char* d : {"DATA", "MGD", "MSD", "SE", "BGM", "VOICE"}) ::mkdir(dir.File(d).c_str(), 0755);
    }
    void Scenario(const std::string& name, const std::string& source) {
        const pksc::CompileResult r = pksc::CompileText(name + ".txt", source);
        ASSERT_TRUE(r.ok());
        const std::vector<uint8_t> bytes = r.image.Build(nullptr);
        pktest::WriteFile(dir.File("MSD/" + name + ".MSD"), bytes);
    }
    std::string Path() const { return dir.Path(); }
    pktest::TempDir dir;
};

constexpr const char kIdle[] = "*idle\nATIMES -1\nAWAIT 0, 900, 901, 902, 903, 904\nJP *idle\n";

TEST(HeadlessRun, HundredFramesRunFastAndEndNormally) {
    Game game;
    game.Scenario("START", kIdle);
    const RunResult r = RunPelkora("--headless --frames 100 " + Quote(game.Path()));
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_LT(r.seconds, 1.0) << "100 frames of virtual time take well under a second";
    EXPECT_EQ(r.err, "");
}

TEST(HeadlessRun, MissingArchiveIsReportedAndFailsTheStart) {
    pktest::TempDir empty;
    const RunResult r = RunPelkora("--headless --frames 10 " + Quote(empty.Path()));
    EXPECT_EQ(r.status, 255);
    EXPECT_EQ(r.err, "error box: MainWindow:FileJoin\nerror box: 連結ファイル DATA を読み込めません。\n");
}

TEST(HeadlessRun, ScreenshotsAndTheirMissingFrames) {
    Game game;
    game.Scenario("START", kIdle);
    pktest::TempDir out;
    const RunResult ok = RunPelkora("--headless --frames 5 --shot 3:" + Quote(out.File("a.png")) + " " + Quote(game.Path()));
    EXPECT_EQ(ok.status, 0) << ok.err;
    const std::string png = pktest::ReadFile(out.File("a.png"));
    ASSERT_GE(png.size(), 8u);
    EXPECT_EQ(png.substr(1, 3), "PNG");
    const RunResult late = RunPelkora("--headless --frames 5 --shot 9:" + Quote(out.File("b.png")) + " " + Quote(game.Path()));
    EXPECT_EQ(late.status, 3) << "a shot that was never taken fails the run";
}

TEST(HeadlessRun, AnErrorBoxMakesTheRunFail) {
    Game game;
    game.Scenario("START", "#42! 1\n");
    const RunResult r = RunPelkora("--headless --frames 20 " + Quote(game.Path()));
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("error box: 【未知のコマンド】コマンドシークエラー"), std::string::npos) << r.err;
}

TEST(HeadlessRun, ScenarioOptionAndMonitorSeeTheComputedValues) {
    Game game;
    game.Scenario("START", kIdle);
    game.Scenario("CALC", "MOV 1000, 6 * 7\nMOV 5, $1000 - 2\nRANDOM 6, 3, 3\nLS \"IDLE\"\n");
    game.Scenario("IDLE", kIdle);
    pktest::TempDir out;
    const std::string log = out.File("monitor.txt");
    const RunResult r = RunPelkora("--headless --frames 10 --scenario CALC --monitor " + Quote(PK_TEST_MONITOR) + " " +
                                       Quote(game.Path()),
                                   "PK_TEST_MONITOR_LOG=" + Quote(log));
    EXPECT_EQ(r.status, 0) << r.err;
    std::istringstream lines(pktest::ReadFile(log));
    std::string line, startup, values, files;
    int valueReports = 0;
    while (std::getline(lines, line)) {
        if (line.rfind("UpdateValue", 0) == 0) {
            // The interpreter reports variables 0..999 when it starts, then each change.
            if (valueReports++ < 1000) startup += line == "UpdateValue " + std::to_string(valueReports - 1) + " 0" ? "" : line;
            else values += line + "\n";
        }
        if (line.rfind("SnrFileChange", 0) == 0) files += line + "\n";
    }
    EXPECT_EQ(startup, "") << "the start-up report lists variables 0..999 in order, all 0 for a new game";
    EXPECT_EQ(values, "UpdateValue 1000 42\nUpdateValue 5 40\nUpdateValue 6 3\n");
    EXPECT_EQ(files, "SnrFileChange CALC\nSnrFileChange IDLE\n");
    EXPECT_NE(pktest::ReadFile(log).find("Initialize null"), std::string::npos);
    EXPECT_NE(pktest::ReadFile(log).find("Release"), std::string::npos);
}

TEST(HeadlessRun, ScriptedCloseAsksAndTheHeadlessAnswerIsYes) {
    Game game;
    game.Scenario("START", kIdle);
    pktest::TempDir out;
    pktest::WriteFile(out.File("in.txt"), "# close after a few frames\n20 close\n");
    const RunResult r = RunPelkora("--headless --input " + Quote(out.File("in.txt")) + " " + Quote(game.Path()));
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "error box: 終了しますか？\n") << "the quit question is asked and answered";
}

TEST(HeadlessRun, GarbageSettingsFilesGiveTheDefaults) {
    Game game;
    game.Scenario("START", kIdle);
    pktest::WriteFile(game.dir.File("Novel.ini"), std::string("\x00\xFF[MainWindow\nPos=abc\n[ConfigEx]FrameSpeed=", 40));
    pktest::WriteFile(game.dir.File("pelkora.ini"), "[Game]\nTitle=\nSaveSignature=nothex\n\xFF\xFE");
    const RunResult r = RunPelkora("--headless --frames 30 " + Quote(game.Path()));
    EXPECT_EQ(r.status, 0) << r.err;
}

TEST(HeadlessRun, SecondCopyOnTheSameDirectoryLeavesAtOnce) {
    Game game;
    game.Scenario("START", kIdle);
    // The first copy runs long enough for the second to find it.
    const std::string first = Quote(PK_PELKORA) + " --headless --frames 100000 " + Quote(game.Path()) + " & sleep 0.3; ";
    pktest::TempDir out;
    const std::string cmd = first + Quote(PK_PELKORA) + " --headless --frames 5 " + Quote(game.Path()) + " 2>" +
                            Quote(out.File("err")) + "; echo $? > " + Quote(out.File("rc")) + "; kill %1";
    std::system(("bash -c " + Quote(cmd)).c_str());
    EXPECT_EQ(pktest::ReadFile(out.File("rc")), "0\n");
    EXPECT_NE(pktest::ReadFile(out.File("err")).find("already running"), std::string::npos);
}

}  // namespace
