// The pelkora program run headless, the way scripts and authors run it:
// its exit statuses, screenshots, frame pacing and monitor calls.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

#include "base/Settings.h"
#include "tests/support/EngineHarness.h"
#include "tests/support/TestSupport.h"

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

// A game directory with the six archive folders and the given scenarios,
// for the program to run (the test process never starts the engine itself).
class Game {
public:
    void Scenario(const std::string& name, const std::string& source) { mGame.AddScenario(name, source); }
    // The directory, without a final '/'.
    std::string Path() const {
        const std::string dir = mGame.GameDir();
        return dir.substr(0, dir.size() - 1);
    }
    std::string File(const std::string& name) const { return mGame.GameDir() + name; }

private:
    pktest::EngineHarness mGame;
};

// Waits (up to 20 s) for the file at `path`; false when process `owner`
// ended first or the time ran out.
bool WaitForFile(const std::string& path, pid_t owner) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < deadline) {
        struct stat st;
        if (::stat(path.c_str(), &st) == 0) return true;
        int raw = 0;
        if (::waitpid(owner, &raw, WNOHANG) == owner) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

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
    pktest::WriteFile(game.File("Novel.ini"), std::string("\x00\xFF[MainWindow\nPos=abc\n[ConfigEx]FrameSpeed=", 40));
    pktest::WriteFile(game.File("pelkora.ini"), "[Game]\nTitle=\nSaveSignature=nothex\n\xFF\xFE");
    const RunResult r = RunPelkora("--headless --frames 30 " + Quote(game.Path()));
    EXPECT_EQ(r.status, 0) << r.err;
    // The run wrote its settings back: the unreadable effect speed became the default.
    CSettings settings;
    settings.Initialize(game.File("Novel.ini"), game.File("Novel.ini"));
    EXPECT_EQ(settings.GetInt("ConfigEx", "FrameSpeed", -1), 1);
    EXPECT_EQ(settings.GetInt("ConfigEx", "NoneEffect", -1), 0);
}

TEST(HeadlessRun, SecondCopyOnTheSameDirectoryLeavesAtOnce) {
    Game game;
    game.Scenario("START", kIdle);
    // The first copy runs until it is stopped. It takes the directory's lock
    // before its first frame, so the second starts once that frame's shot exists.
    pktest::TempDir out;
    const std::string shot = "1:" + out.File("first.png");
    const pid_t first = ::fork();
    ASSERT_GE(first, 0);
    if (first == 0) {
        const int devnull = ::open("/dev/null", O_WRONLY);
        ::dup2(devnull, 1);
        ::execl(PK_PELKORA, PK_PELKORA, "--headless", "--frames", "1000000000", "--shot", shot.c_str(),
                game.Path().c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    const bool locked = WaitForFile(out.File("first.png"), first);
    const RunResult second = locked ? RunPelkora("--headless --frames 5 " + Quote(game.Path())) : RunResult{};
    ::kill(first, SIGKILL);  // the kernel drops its lock with it
    int raw = 0;
    ::waitpid(first, &raw, 0);
    ASSERT_TRUE(locked) << "the first copy never showed its first frame";
    EXPECT_EQ(second.status, 0) << second.err;
    EXPECT_NE(second.err.find("already running"), std::string::npos) << second.err;
}

}  // namespace
