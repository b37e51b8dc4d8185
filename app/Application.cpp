// Start-up, the main loop, the crash path and exit.

#include "app/Application.h"

#include "app/MainWindow_local.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <exception>
#include <vector>

#include "base/GameConfig.h"
#include "base/MainWindow.h"
#include "base/Random.h"
#include "base/Trace.h"
#include "platform/Crash.h"
#include "platform/Files.h"
#include "platform/Paths.h"
#include "platform/Png.h"
#include "platform/Profile.h"
#include "platform/Signals.h"
#include "platform/Sjis.h"
#include "platform/System.h"
#include "platform/Text.h"

namespace {

// The exit codes RunApplication returns besides the game's own quit code. 255 is for a missing
// platform system, a failed start-up or an exception thrown from a frame. 2 is for an error box or
// a failed monitor under the policy. 3 is for a shot range that was never fully written under the
// policy.
constexpr int kExitFailed = 255;
constexpr int kExitErrorBox = 2;
constexpr int kExitShotMissing = 3;

// "予期せぬエラーが発生しました。\n"
#define PK_UNEXPECTED "\x97\x5C\x8A\xFA\x82\xB9\x82\xCA\x83G\x83\x89\x81[\x82\xAA\x94\xAD\x90\xB6\x82\xB5\x82\xDC\x82\xB5\x82\xBD\x81" "B\n"

// "予期せぬエラーが発生しました。\nエラーログを出力しました。\n%sPKLog.txt"
constexpr const char kCrashLogged[] =
    PK_UNEXPECTED "\x83G\x83\x89\x81[\x83\x8D\x83O\x82\xF0\x8Fo\x97\xCD\x82\xB5\x82\xDC\x82\xB5\x82\xBD\x81" "B\n%sPKLog.txt";
// "予期せぬエラーが発生しました。\nエラーログを出力できませんでした。"
constexpr const char kCrashNotLogged[] =
    PK_UNEXPECTED "\x83G\x83\x89\x81[\x83\x8D\x83O\x82\xF0\x8Fo\x97\xCD\x82\xC5\x82\xAB\x82\xDC\x82\xB9\x82\xF1\x82\xC5\x82\xB5\x82\xBD\x81" "B";

#ifndef PK_SANITIZE
// A processor fault: write the ring that is already in memory and leave.
void OnFault(int) {
    // This runs inside the fault signal, so it dumps the trace through the signal path and writes
    // a fixed string with RawWriteError rather than formatting through stdio, which is not
    // async-signal-safe.
    const bool logged = TraceDumpFromSignal();
    platform::RawWriteError(logged ? "pelkora: unexpected error; the trace was written to PKLog.txt\n"
                                   : "pelkora: unexpected error; the trace could not be written\n");
}
#endif

// Each slash, backslash, colon or byte below 0x20 becomes '_', so "A/B:C" gives "A_B_C". The loop
// reads unsigned char, so bytes of 0x80 and above pass unchanged and UTF-8 titles keep their
// letters.
std::string SanitizedName(const std::string& name) {
    std::string out;
    for (unsigned char c : name) {
        if (c == '/' || c == '\\' || c < 0x20 || c == ':') out += '_';
        else out += static_cast<char>(c);
    }
    // An empty name or one naming the current or parent directory falls back to "game", so the
    // per-user write directory is always a child of the data directory.
    if (out.empty() || out == "." || out == "..") out = "game";
    return out;
}

// Called only after a frame actually ran. Each shot whose range holds this frame and is not yet
// taken gets the window captured and written under the file name FileOf gives for that frame.
void WriteShots(const CAppOptions& options, int64_t frame, std::vector<bool>& taken) {
    platform::System* sys = platform::GetSystem();
    for (size_t i = 0; i < options.shots.size(); ++i) {
        const CAppOptions::Shot& shot = options.shots[i];
        if (taken[i] || frame < shot.frame || frame > shot.last) continue;
        std::vector<uint32_t> pixels;
        int32_t w = 0, h = 0;
        const std::string file = shot.FileOf(frame);
        // Both the capture and the PNG write must succeed. For a range, only success on its last
        // frame marks it taken, so an earlier frame that fails is reported on stderr but does not
        // count as missing.
        if (sys->CaptureWindow(pixels, w, h) && platform::WritePngRgb(file, pixels.data(), w, h)) {
            // A range counts as taken once its last frame is.
            if (frame == shot.last) taken[i] = true;
        } else {
            std::fprintf(stderr, "pelkora: cannot write the screenshot %s\n", file.c_str());
        }
    }
}

// Lower-cases byte by byte through unsigned char, since tolower on a negative char is undefined;
// used to compare file names without regard to case.
std::string Lowered(const std::string& s) {
    std::string out = s;
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

}  // namespace

// Returns the names of kArchives that ResolveInDirectory cannot find, in table order; an empty
// result means every archive is present.
std::vector<std::string> FindMissingArchives(const std::string& instPath) {
    std::vector<std::string> missing;
    for (const ArchiveRow& archive : kArchives) {
        std::string found;
        if (!platform::ResolveInDirectory(instPath, archive.name, found)) missing.push_back(archive.name);
    }
    return missing;
}

std::string DescribeMissingArchive(const std::string& instPath, const std::string& name) {
    // Archives copied with a Windows habit of extensions are the usual mistake.
    std::vector<std::string> names;
    // An unreadable directory yields no hint, the same as no near miss.
    if (!platform::ListDirectory(instPath, names)) return std::string();
    // For name "DATA" the target is "data.dat", and each listed name is lowered too, so "Data.DAT"
    // or "DATA.dat" match. instPath ends in '/', so it is joined to the file name directly.
    const std::string wanted = Lowered(name + ".DAT");
    for (const std::string& n : names) {
        if (Lowered(n) != wanted) continue;
        return "pelkora: found " + instPath + n + " but the archive must be named " + name +
               " (archives have no extension): rename it to " + instPath + name;
    }
    return std::string();
}

// Walks the string one character at a time with SjisCharLength, remembering only where the last
// character starts and its length.
void AddPathSeparator(std::string& path) {
    size_t i = 0;
    size_t lastStart = std::string::npos;
    size_t lastLen = 0;
    const char* s = path.c_str();
    while (i < path.size()) {
        size_t len = platform::SjisCharLength(s, i);
        // A zero length would leave i unchanged and loop forever, so it is counted as one byte.
        if (len == 0) len = 1;  // an embedded NUL
        lastStart = i;
        lastLen = len;
        i += len;
    }
    // Only a final single-byte '/' counts, and a backslash does not; an empty path has no last
    // character and becomes "/".
    if (lastStart != std::string::npos && lastLen == 1 && path[lastStart] == '/') return;
    path += '/';
}

std::string FindInstallPath(const std::string& fromCommandLine) {
    std::string dir = fromCommandLine;
    if (dir.empty()) {
        // The per-user stand-in for the registry value of an installed game.
        dir = platform::ReadProfileString(platform::UserConfigDirectory() + "/registry.ini", "SOFTWARE\\pelkora",
                                          "InstPath", "");
    }
    if (dir.empty()) dir = platform::CurrentDirectory();
    // The path is made absolute before the separator is added, so instPath and every path built
    // from it no longer depend on the current directory.
    dir = platform::AbsolutePath(dir);
    AddPathSeparator(dir);
    return dir;
}

std::string ChooseWritePath(const std::string& gameDir, const std::string& userDir, const std::string& gameName) {
    std::string dir;
    if (!userDir.empty()) {
        // A directory given by the user is taken as it is, without a writability check.
        dir = platform::AbsolutePath(userDir);
    } else if (platform::IsWritableDirectory(gameDir)) {
        dir = gameDir;
    } else {
        dir = platform::UserDataDirectory() + "/" + SanitizedName(gameName);
    }
    AddPathSeparator(dir);
    return dir;
}

CStartPaths ResolveStartPaths(const CAppOptions& options) {
    CStartPaths p;
    p.instPath = FindInstallPath(options.gameDir);
    p.config = CGameConfig::Load(p.instPath);
    // Name the per-user directory after the game: its title when the game
    // sets one, else the name of its directory.
    std::string gameName = platform::SjisToUtf8(p.config.title);
    // A title equal to the build's default counts as unset, and the directory name is used
    // instead. For "/games/foo/" the trailing '/' is dropped and "foo" follows the last slash. For
    // the root "/", base is empty, and SanitizedName later turns that into "game".
    if (p.config.title == CGameConfig::Defaults().title) {
        const std::string base = p.instPath.substr(0, p.instPath.size() - 1);
        const size_t slash = base.rfind('/');
        gameName = slash == std::string::npos ? base : base.substr(slash + 1);
    }
    p.writePath = ChooseWritePath(p.instPath, options.userDir, gameName);
    return p;
}

bool InitApplication(const CAppOptions& options, const CStartPaths& paths,
                     std::function<CDIBBaseScreen*()> firstScreen) {
    // A game that cannot start leaves nothing behind.
    if (FindMissingArchives(paths.instPath).empty())
        platform::MakeDirectories(paths.writePath.substr(0, paths.writePath.size() - 1));
    // A seed from --seed makes the random sequence repeatable; without one it comes from the
    // clock.
    SeedEngineRandom(options.haveSeed ? options.seed : EngineRandomSeedFromClock());
    auto* window = new CMainWindowLocal;
    // The global is set before Create runs, so code reached during creation already finds the
    // window.
    gpMainWindow = window;
    window->SetStartup(CStartup{paths.instPath, paths.writePath, paths.config, options});
    if (firstScreen) window->SetFirstScreenFactory(std::move(firstScreen));
    TraceSetCrashLogPath(paths.writePath.c_str());
    // A false result still leaves gpMainWindow set, so the caller must call ExitApplication, as
    // RunApplication does.
    return window->Create();
}

void ExitApplication() {
    delete gpMainWindow;
    // Clearing the global makes a later call delete nothing, since deleting a null pointer does
    // nothing.
    gpMainWindow = nullptr;
    platform::ReleaseInstanceLock();
}

int RunApplication(const CAppOptions& options, const CExitPolicy& policy,
                   std::function<CDIBBaseScreen*()> firstScreen) {
    platform::System* sys = platform::GetSystem();
    if (!sys) return kExitFailed;

    // One running copy per write directory: two copies would both write the saves.
    const CStartPaths paths = ResolveStartPaths(options);
    // Archives are checked before anything is written. With all present, the write directory is
    // created (its trailing '/' dropped) and the instance lock is taken. With any missing, neither
    // happens.
    const std::vector<std::string> missing = FindMissingArchives(paths.instPath);
    if (missing.empty()) {
        platform::MakeDirectories(paths.writePath.substr(0, paths.writePath.size() - 1));
        // A second copy on the same write path raises the running copy's window and exits with 0,
        // not a failure code.
        if (!platform::AcquireInstanceLock(paths.writePath)) {
            sys->RaiseOtherInstance(platform::SjisToUtf8(paths.config.title));
            std::fprintf(stderr, "pelkora: the game is already running\n");
            return 0;
        }
    } else {
        // The start fails with the archive's box; nothing is created for it,
        // and a near miss in the names is spelled out.
        for (const std::string& name : missing) {
            const std::string hint = DescribeMissingArchive(paths.instPath, name);
            if (!hint.empty()) std::fprintf(stderr, "%s\n", hint.c_str());
        }
    }
    // Termination requests close the game like its close button, without the question.
    platform::InstallCloseSignalHandler();

#ifndef PK_SANITIZE
    platform::InstallFaultHandler(OnFault);
#endif

    // ExitApplication also runs on failure, since InitApplication may have created the window
    // before failing.
    if (!InitApplication(options, paths, std::move(firstScreen))) {
        ExitApplication();
        return kExitFailed;
    }
    TraceInit();
    // InitApplication stores a CMainWindowLocal in gpMainWindow, which this cast relies on to
    // reach OnIdle.
    auto* window = static_cast<CMainWindowLocal*>(gpMainWindow);

    // A monitor that was asked for and is missing must not go unnoticed.
    bool monitorFailed = false;
    // A monitor that failed to load does not stop the run; monitorFailed only matters to the exit
    // policy below.
    if (!options.monitor.empty() && !gpMainWindow->GetMonitor().IsLoaded()) {
        std::fprintf(stderr, "pelkora: cannot load the monitor %s: %s\n", options.monitor.c_str(),
                     gpMainWindow->GetMonitor().LoadError().c_str());
        monitorFailed = true;
    }

    // One flag per --shot argument, each false until its shot, or its range's last frame, has been
    // written.
    std::vector<bool> taken(options.shots.size(), false);
    int exitCode = 0;
    // Each pass turns a pending termination signal into a close without the question, pumps
    // messages, leaves once a quit is posted, and then gives OnIdle one step.
    for (;;) {
        sys->BeginLoopPass();
        if (platform::TakeCloseSignal()) {
            gpMainWindow->SetCloseWithoutPrompt();
            gpMainWindow->PostClose();
        }
        gpMainWindow->PumpMessages();
        if (gpMainWindow->QuitPosted()) break;
        bool ran = false;
        try {
            ran = window->OnIdle();
        } catch (...) {
            // Any exception from a frame ends the run: the trace is dumped into the write path, a
            // box tells whether that worked, and the window is torn down before the failure code
            // is returned.
            const std::string dir = gpMainWindow->GetWritePath();
            const bool logged = TraceDump(dir.c_str());
            if (logged) gpMainWindow->ErrorMsg(kCrashLogged, dir.c_str());
            else gpMainWindow->ErrorMsg(kCrashNotLogged);
            ExitApplication();
            return kExitFailed;
        }
        // OnIdle returns false when it only waited, so the frame count is unchanged and neither
        // the shots nor the frame limit are checked again.
        if (!ran) continue;
        const int64_t frame = gpMainWindow->GetFrameCount();
        WriteShots(options, frame, taken);
        // With --frames 100 the close is posted after frame 100; a negative value means no limit.
        if (options.frames >= 0 && frame >= options.frames) {
            gpMainWindow->SetCloseWithoutPrompt();
            gpMainWindow->PostClose();
        }
    }
    // The quit code is read before ExitApplication deletes the window that holds it.
    exitCode = gpMainWindow->QuitCode();
    TraceDump(nullptr);
    ExitApplication();

    // The policies apply only after a normal quit. An error box or a failed monitor gives 2 before
    // a missing shot gives 3, and otherwise the game's quit code is returned.
    if (policy.errorBoxFails && (sys->ErrorBoxCount() > 0 || monitorFailed)) return kExitErrorBox;
    if (policy.missingShotFails) {
        for (bool t : taken) {
            if (!t) return kExitShotMissing;
        }
    }
    return exitCode;
}
