// The pelkora program run headless, the way scripts and authors run it:
// its exit statuses, screenshots, frame pacing and monitor calls.

#include <cstring>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>
#include <fstream>
#include <sstream>
#include <thread>

#include "base/Settings.h"
#include "tools/pksc/Compiler.h"
#include "tests/support/EngineHarness.h"
#include "tests/support/TestSupport.h"

namespace {

// `status` is the exit code, or -1 when the process did not exit normally, for example when a
// signal ended it. `err` is everything written to stderr. `seconds` is the wall time of the whole
// run, start-up included.
struct RunResult {
    int status = -1;
    std::string err;
    double seconds = 0;
};

// Single quotes make the shell pass spaces and other special characters in a path as they are.
std::string Quote(const std::string& s) { return "'" + s + "'"; }

// `env` goes before the program in the shell command, so "NAME=value" pairs set the environment
// for this run only. Stdout is dropped, and stderr goes to a file in a temporary directory that is
// read back before the directory is removed.
RunResult RunPelkora(const std::string& args, const std::string& env = "") {
    pktest::TempDir out;
    const std::string errFile = out.File("stderr.txt");
    const std::string cmd = env + " " + Quote(PK_PELKORA) + " " + args + " 2>" + Quote(errFile) + " >/dev/null";
    const auto t0 = std::chrono::steady_clock::now();
    const int raw = std::system(cmd.c_str());
    RunResult r;
    r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    // std::system returns a wait status, and WEXITSTATUS gives the 0..255 exit code. A run that
    // ended some other way reads as -1.
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    r.err = pktest::ReadFile(errFile);
    return r;
}

// A game directory with the six archive folders and the given scenarios,
// for the program to run (the test process never starts the engine itself).
class Game {
public:
    // The harness is used only to lay out the game directory and compile scenarios into it. Its
    // engine is never started.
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
    // Polls every 5 ms. WNOHANG makes waitpid return at once, and when it returns the owner's pid
    // that process has exited and been reaped, so a copy that died early ends the wait without
    // using the full 20 s.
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

// The scenario most runs start on. It ends with a jump back to its own label, so it never runs
// past its end.
constexpr const char kIdle[] = "*idle\nATIMES -1\nAWAIT 0, 900, 901, 902, 903, 904\nJP *idle\n";

TEST(HeadlessRun, HundredFramesRunFastAndEndNormally) {
    Game game;
    game.Scenario("START", kIdle);
    const RunResult r = RunPelkora("--headless --scenario START --frames 100 " + Quote(game.Path()));
    EXPECT_EQ(r.status, 0) << r.err;
    // Paced by the wall clock, 100 frames would take 3 s; a loaded machine
    // may take a second for the start alone, so the bound is the pacing.
    EXPECT_LT(r.seconds, 3.0) << "100 frames of virtual time are not paced by the wall clock";
    // Boxes are reported on stderr as "error box:" lines, so an empty stderr means none was shown.
    EXPECT_EQ(r.err, "");
}

TEST(HeadlessRun, MissingArchiveIsReportedAndFailsTheStart) {
    pktest::TempDir empty;
    // An empty directory has no DATA archive. The start fails with status 255 and two box lines:
    // the object, then the message.
    const RunResult r = RunPelkora("--headless --frames 10 " + Quote(empty.Path()));
    EXPECT_EQ(r.status, 255);
    EXPECT_EQ(r.err, "error box: MainWindow:FileJoin\nerror box: 連結ファイル DATA を読み込めません。\n");
}

TEST(HeadlessRun, ScreenshotsAndTheirMissingFrames) {
    Game game;
    game.Scenario("START", kIdle);
    pktest::TempDir out;
    // With --shot N:file, frame N is written as a PNG, whose signature has "PNG" in bytes 1 to 3.
    // Asking for frame 9 of a 5-frame run makes the run exit with status 3.
    const RunResult ok = RunPelkora("--headless --scenario START --frames 5 --shot 3:" + Quote(out.File("a.png")) + " " + Quote(game.Path()));
    EXPECT_EQ(ok.status, 0) << ok.err;
    const std::string png = pktest::ReadFile(out.File("a.png"));
    ASSERT_GE(png.size(), 8u);
    EXPECT_EQ(png.substr(1, 3), "PNG");
    const RunResult late = RunPelkora("--headless --scenario START --frames 5 --shot 9:" + Quote(out.File("b.png")) + " " + Quote(game.Path()));
    EXPECT_EQ(late.status, 3) << "a shot that was never taken fails the run";
}

TEST(HeadlessRun, ShotRangesWriteEveryFrame) {
    Game game;
    game.Scenario("START", kIdle);
    pktest::TempDir out;
    // In a range shot, '#' in the file name becomes each frame number, so 2-4 writes f2, f3 and
    // f4, and nothing for frames 1 or 5.
    const RunResult ok = RunPelkora("--headless --scenario START --frames 6 --shot 2-4:" + Quote(out.File("f#.png")) + " " + Quote(game.Path()));
    EXPECT_EQ(ok.status, 0) << ok.err;
    for (const char* name : {"f2.png", "f3.png", "f4.png"}) {
        const std::string png = pktest::ReadFile(out.File(name));
        ASSERT_GE(png.size(), 8u) << name;
        EXPECT_EQ(png.substr(1, 3), "PNG") << name;
    }
    EXPECT_TRUE(pktest::ReadFile(out.File("f1.png")).empty());
    EXPECT_TRUE(pktest::ReadFile(out.File("f5.png")).empty());
    // Range 4-7 in a 5-frame run writes g4 and g5, but the missing frames 6 and 7 still give
    // status 3.
    const RunResult cut = RunPelkora("--headless --scenario START --frames 5 --shot 4-7:" + Quote(out.File("g#.png")) + " " + Quote(game.Path()));
    EXPECT_EQ(cut.status, 3) << "a range whose last frame never came fails the run";
    EXPECT_FALSE(pktest::ReadFile(out.File("g5.png")).empty()) << "the frames that came are still written";
}

TEST(HeadlessRun, AnErrorBoxMakesTheRunFail) {
    Game game;
    // A scenario the interpreter cannot run shows an error box, and any error box makes the
    // headless run exit with status 2.
    game.Scenario("START", "#42! 1\n");
    const RunResult r = RunPelkora("--headless --scenario START --frames 20 " + Quote(game.Path()));
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("error box: 【未知のコマンド】コマンドシークエラー"), std::string::npos) << r.err;
}

TEST(HeadlessRun, ScenarioOptionAndMonitorSeeTheComputedValues) {
    Game game;
    game.Scenario("START", kIdle);
    // MOV 1000, 6 * 7 stores 42, and MOV 5, $1000 - 2 reads it back for 40. RANDOM 6, 3, 3 is
    // expected to store 3. LS then moves to IDLE, giving the three value reports checked below.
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
            // The interpreter reports variables 0..999 when it starts, the
            // scenario screen 0..1999 when it is entered, then each change.
            const int at = valueReports++;
            const int var = at < 1000 ? at : at - 1000;
            if (at < 3000) startup += line == "UpdateValue " + std::to_string(var) + " 0" ? "" : line;
            else values += line + "\n";
        }
        if (line.rfind("SnrFileChange", 0) == 0) files += line + "\n";
    }
    EXPECT_EQ(startup, "") << "the start-up reports list the variables in order, all 0 for a new game";
    EXPECT_EQ(values, "UpdateValue 1000 42\nUpdateValue 5 40\nUpdateValue 6 3\n");
    EXPECT_EQ(files, "SnrFileChange CALC\nSnrFileChange CALC\nSnrFileChange IDLE\n");
    // "Initialize null" and "Release" in the log show the monitor was both set up and released
    // during the run.
    EXPECT_NE(pktest::ReadFile(log).find("Initialize null"), std::string::npos);
    EXPECT_NE(pktest::ReadFile(log).find("Release"), std::string::npos);
}

TEST(HeadlessRun, ScriptedCloseAsksAndTheHeadlessAnswerIsYes) {
    Game game;
    game.Scenario("START", kIdle);
    pktest::TempDir out;
    // "20 close" asks to close at frame 20. With no --frames, only that close ends the run; the
    // headless answer to the quit question is yes, so the run exits 0.
    pktest::WriteFile(out.File("in.txt"), "# close after a few frames\n20 close\n");
    const RunResult r = RunPelkora("--headless --scenario START --input " + Quote(out.File("in.txt")) + " " + Quote(game.Path()));
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "error box: 終了しますか？\n") << "the quit question is asked and answered";
}

TEST(HeadlessRun, GarbageSettingsFilesGiveTheDefaults) {
    Game game;
    game.Scenario("START", kIdle);
    // The length constructor keeps the leading NUL byte and the bytes after it, which a plain C
    // string would cut off.
    pktest::WriteFile(game.File("Novel.ini"), std::string("\x00\xFF[MainWindow\nPos=abc\n[ConfigEx]FrameSpeed=", 40));
    pktest::WriteFile(game.File("pelkora.ini"), "[Game]\nTitle=\nSaveSignature=nothex\n\xFF\xFE");
    const RunResult r = RunPelkora("--headless --scenario START --frames 30 " + Quote(game.Path()));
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
    // The shot for frame 1 appears only once the first copy has passed its first frame, and so
    // once it holds the lock.
    const std::string shot = "1:" + out.File("first.png");
    const pid_t first = ::fork();
    ASSERT_GE(first, 0);
    if (first == 0) {
        // In the child, stdout goes to /dev/null and execl replaces the process. _exit(127) runs
        // only if the exec fails, and skips the exit handlers copied from the test process.
        const int devnull = ::open("/dev/null", O_WRONLY);
        ::dup2(devnull, 1);
        ::execl(PK_PELKORA, PK_PELKORA, "--headless", "--scenario", "START", "--frames", "1000000000", "--shot", shot.c_str(),
                game.Path().c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    const bool locked = WaitForFile(out.File("first.png"), first);
    // The second copy runs only once the first holds the lock. Otherwise a default RunResult
    // stands in, and the assertion below fails.
    const RunResult second = locked ? RunPelkora("--headless --scenario START --frames 5 " + Quote(game.Path())) : RunResult{};
    ::kill(first, SIGKILL);  // the kernel drops its lock with it
    int raw = 0;
    ::waitpid(first, &raw, 0);
    ASSERT_TRUE(locked) << "the first copy never showed its first frame";
    EXPECT_EQ(second.status, 0) << second.err;
    // The second copy leaves with status 0 and says "already running" on stderr.
    EXPECT_NE(second.err.find("already running"), std::string::npos) << second.err;
}

// Archives copied with an extension are named in the error, beside what is expected.
TEST(HeadlessRun, AnArchiveWithAnExtensionIsNamedBesideTheExpectedName) {
    // Each case spelling of DATA with an extension is named, with its path, next to the expected
    // name. The usual box about the missing archive follows.
    for (const char* found : {"DATA.DAT", "data.dat", "Data.Dat"}) {
        pktest::TempDir dir;
        pktest::WriteFile(dir.File(found), "FJSYS");
        const RunResult r = RunPelkora("--headless --scenario START --frames 10 " + Quote(dir.Path()));
        EXPECT_EQ(r.status, 255) << found;
        EXPECT_NE(r.err.find("found " + dir.Path() + "/" + found + " but the archive must be named DATA"),
                  std::string::npos)
            << r.err;
        EXPECT_NE(r.err.find("error box: 連結ファイル DATA を読み込めません。"), std::string::npos) << r.err;
    }
}

TEST(HeadlessRun, AGameThatCannotStartCreatesNoFolder) {
    pktest::TempDir home;
    pktest::TempDir empty;
    const std::string missing = home.File("no-such-game");
    // For a missing and an empty game directory, with and without --user-dir, a failed start must
    // create nothing. XDG_DATA_HOME points the per-user data folder into the temporary home so
    // that can be checked.
    for (const std::string& game : {missing, empty.Path()}) {
        for (bool userDir : {false, true}) {
            const std::string data = home.File("data"), user = home.File("user");
            const RunResult r = RunPelkora("--headless --scenario START --frames 10 " + (userDir ? "--user-dir " + Quote(user) + " " : "") +
                                               Quote(game),
                                           "XDG_DATA_HOME=" + Quote(data));
            EXPECT_EQ(r.status, 255) << game;
            EXPECT_FALSE(std::filesystem::exists(data)) << game << ": nothing under the per-user data folder";
            EXPECT_FALSE(std::filesystem::exists(user)) << game << ": no --user-dir folder";
            EXPECT_FALSE(std::filesystem::exists(missing)) << game;
        }
    }
}

// The termination signals close the game as its close button would, without
// the question: the normal teardown runs, settings are written, status 0.
TEST(HeadlessRun, TerminationSignalsCloseTheGameInOrder) {
    Game game;
    game.Scenario("START", kIdle);
    // Each signal gets a fresh child with its own output folder and --user-dir. No --frames is
    // given, so only the signal ends the run.
    for (int sig : {SIGTERM, SIGINT, SIGHUP}) {
        pktest::TempDir out;
        const std::string log = out.File("monitor.txt"), errFile = out.File("err.txt");
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            ::setenv("PK_TEST_MONITOR_LOG", log.c_str(), 1);
            if (!std::freopen(errFile.c_str(), "w", stderr)) ::_exit(126);
            ::execl(PK_PELKORA, PK_PELKORA, "--headless", "--scenario", "START", "--user-dir", out.File("user").c_str(), "--monitor",
                    PK_TEST_MONITOR, game.Path().c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
        // Running: its settings folder holds the lock.
        for (int i = 0; i < 200 && !std::filesystem::exists(log); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        // The loop waits up to 2 s for the monitor log to exist; this adds 100 ms before the
        // signal is sent.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        ASSERT_EQ(::kill(pid, sig), 0);
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        // WIFEXITED is false when the signal's default action ended the process instead of the
        // game closing.
        ASSERT_TRUE(WIFEXITED(status)) << "signal " << sig << " killed the game instead of closing it";
        EXPECT_EQ(WEXITSTATUS(status), 0) << sig << pktest::ReadFile(errFile);
        EXPECT_EQ(pktest::ReadFile(errFile), "") << "no quit question is asked";
        // FrameSpeed in user/Novel.ini shows the settings were written under --user-dir during the
        // teardown.
        EXPECT_NE(pktest::ReadFile(out.File("user/Novel.ini")).find("FrameSpeed"), std::string::npos) << sig;
        const std::string calls = pktest::ReadFile(log);
        // "Release\n" is exactly 8 bytes, so the log must end with the monitor's Release call. A
        // log shorter than 8 bytes is compared whole.
        EXPECT_EQ(calls.substr(calls.size() >= 8 ? calls.size() - 8 : 0), "Release\n") << sig;
    }
}

TEST(HeadlessRun, AMonitorThatCannotBeLoadedIsReportedAndFailsTheRun) {
    Game game;
    game.Scenario("START", kIdle);
    pktest::TempDir out;
    pktest::WriteFile(out.File("notes.txt"), "not a library");
    // A missing file gives the system's "No such file" wording, and a file that is not a library
    // makes the loader name that file.
    struct Case {
        std::string file;
        const char* reason;  // part of the loader's words
    };
    const Case cases[] = {
        {out.File("missing.so"), "No such file"},
        {out.File("notes.txt"), "notes.txt"},
    };
    for (const Case& c : cases) {
        const RunResult r = RunPelkora("--headless --scenario START --frames 5 --monitor " + Quote(c.file) + " " + Quote(game.Path()));
        // Both cases fail the run with status 2 and the same prefix naming the monitor file.
        EXPECT_EQ(r.status, 2) << c.file;
        EXPECT_NE(r.err.find("pelkora: cannot load the monitor " + c.file + ": "), std::string::npos) << r.err;
        EXPECT_NE(r.err.find(c.reason), std::string::npos) << r.err;
    }
}

TEST(HeadlessRun, AScenarioScrambledWithAnotherTitleIsToldFromAMissingOne) {
    Game game;
    game.Scenario("START", kIdle);
    // Build scrambles the compiled kIdle with the title "another game", not this game's title, and
    // the result is written as MSD/OTHER.MSD.
    const pksc::CompileResult c = pksc::CompileText("OTHER.txt", kIdle);
    ASSERT_TRUE(c.ok());
    pktest::WriteFile(game.File("MSD/OTHER.MSD"), c.image.Build("another game"));
    const RunResult wrong = RunPelkora("--headless --frames 5 --scenario OTHER " + Quote(game.Path()));
    EXPECT_EQ(wrong.status, 2);
    EXPECT_NE(wrong.err.find("pelkora: scenario OTHER was found but does not descramble with this game's title"),
              std::string::npos)
        << wrong.err;
    // A scenario that is missing entirely also gives status 2, but its message must not mention
    // descrambling.
    const RunResult missing = RunPelkora("--headless --frames 5 --scenario NOTHERE " + Quote(game.Path()));
    EXPECT_EQ(missing.status, 2);
    EXPECT_EQ(missing.err.find("descramble"), std::string::npos) << missing.err;
}

// --audio-out: every mixed block of the run, 1323 × (N + 1) frames, in a WAV file.
TEST(HeadlessRun, AudioOutWritesEveryBlock) {
    Game game;
    game.Scenario("START", kIdle);
    pktest::TempDir out;
    const RunResult r = RunPelkora("--headless --scenario START --frames 10 --audio-out " + Quote(out.File("a.wav")) + " " + Quote(game.Path()));
    EXPECT_EQ(r.status, 0) << r.err;
    const std::string wav = pktest::ReadFile(out.File("a.wav"));
    // For --frames 10 there are 11 blocks of 1323 frames at 4 bytes each: 58212 data bytes plus
    // the 44-byte header, 58256 in all.
    ASSERT_EQ(wav.size(), 44u + 1323u * 11u * 4u);
    EXPECT_EQ(wav.substr(0, 4), "RIFF");
    EXPECT_EQ(wav.substr(8, 8), "WAVEfmt ");
    uint32_t dataBytes = 0;
    // Bytes 40 to 43 of the 44-byte header hold the data chunk's size. memcpy reads them in host
    // order, which matches the file's little-endian field on a little-endian host.
    std::memcpy(&dataBytes, wav.data() + 40, 4);
    EXPECT_EQ(dataBytes, 1323u * 11u * 4u);
    const RunResult bad = RunPelkora("--headless --scenario START --frames 10 --audio-out " + Quote(out.File("no/such/dir/a.wav")) + " " +
                                     Quote(game.Path()));
    // An output path inside a directory that does not exist fails the start with status 255 and
    // "cannot create the audio record".
    EXPECT_EQ(bad.status, 255);
    EXPECT_NE(bad.err.find("cannot create the audio record"), std::string::npos) << bad.err;
}

}  // namespace
