#pragma once
// The process level: start-up, the main loop and exit.

#include <functional>
#include <string>
#include <vector>

#include "base/AppOptions.h"
#include "base/GameConfig.h"

class CDIBBaseScreen;

// Appends '/' unless the last character already is one; the trail byte of a
// double-byte character is not taken for a separator.
void AddPathSeparator(std::string& path);

// Chooses where the engine writes: `userDir` when given, else the game
// directory when it is writable, else a directory of this game under the
// per-user data directory. Every result ends in '/'.
std::string ChooseWritePath(const std::string& gameDir, const std::string& userDir, const std::string& gameName);

// The installation directory of this run: the command line's, else the
// per-user "InstPath" value, else the current directory; ends in '/'.
std::string FindInstallPath(const std::string& fromCommandLine);

// The archives (DATA, MGD, ...) that `instPath` holds neither as a file nor
// as a folder, in any case of their names.
std::vector<std::string> FindMissingArchives(const std::string& instPath);
// For a missing archive `name`: a line naming a "NAME.DAT" (any case) found
// in its place and what is expected instead; empty when there is none.
std::string DescribeMissingArchive(const std::string& instPath, const std::string& name);

struct CStartPaths {
    std::string instPath;   // the installation directory, ending in '/'
    std::string writePath;  // where Novel.ini, SAVE/ and PKLog.txt go, ending in '/'
    CGameConfig config;     // the game's pelkora.ini over the build's defaults
};
CStartPaths ResolveStartPaths(const CAppOptions& options);

// Creates the main window and every service; `firstScreen`, when given,
// builds the first screen instead of the game's own start. False when
// start-up failed.
bool InitApplication(const CAppOptions& options, const CStartPaths& paths,
                     std::function<CDIBBaseScreen*()> firstScreen = {});
// Deletes the main window (if any) and releases the single-instance lock.
void ExitApplication();

// What besides a failed start-up makes a run end with a failure code; the
// program chooses it for the platform it picked.
struct CExitPolicy {
    bool errorBoxFails = false;     // an error box was shown: exit code 2
    bool missingShotFails = false;  // a requested screenshot was not written: exit code 3
};

// Runs the engine on the installed platform system until the game ends
// (`firstScreen` as in InitApplication). Returns the process exit code.
int RunApplication(const CAppOptions& options, const CExitPolicy& policy = {},
                   std::function<CDIBBaseScreen*()> firstScreen = {});
