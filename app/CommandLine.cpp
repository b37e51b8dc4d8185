// The command line.

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "app/CommandLine.h"
#include "platform/Text.h"

namespace {

// Printed to stdout for --help, and to stderr after each error message.
constexpr const char kUsage[] =
    "usage: pelkora [options] [GAME_DIR]\n"
    "\n"
    "Plays the game in GAME_DIR (default: the installed game, then the current directory).\n"
    "GAME_DIR holds the archives DATA, MGD, MSD, SE, BGM and VOICE, named without an\n"
    "extension, each a joined archive file or a folder of loose files.\n"
    "\n"
    "  --user-dir DIR     write settings, saves and logs into DIR\n"
    "  --scenario NAME    start directly in scenario NAME (for authors testing scripts)\n"
    "  --load SLOT        start by loading saved game SLOT (0..99; 0 is the quick save)\n"
    "  --seed N           seed the random generator with N\n"
    "  --monitor FILE     load the debug monitor library FILE (reported when it cannot be)\n"
    "  --headless         run without a window on a virtual clock\n"
    "  --frames N         close after frame N\n"
    "  --input FILE       scripted input (headless runs)\n"
    "  --shot F:FILE.png  save the window's picture after frame F (repeatable)\n"
    "  --shot F-L:FILE#.png  save it after every frame F to L, # in FILE replaced by the frame number\n"
    "  --audio-out FILE.wav  write the mixed sound of a headless run as a WAV file\n"
    "  --fullscreen       start in full screen\n"
    "  --window           start in a window\n"
    "  --zoom 1|2|fit     the window's size: 800x600, 1600x1200, or the largest that fits\n"
    "  --integer-scale    show the picture at whole multiples of 800x600 only\n"
    "  --help, --version\n";

// Accepts only a complete base-10 number: "12" gives 12. An empty string, "12x" or a value out of
// range returns false and leaves value unchanged. Leading whitespace and a sign pass, because
// strtoll skips and reads them.
bool ParseInt64(const char* text, int64_t& value) {
    char* end = nullptr;
    // errno is cleared first because strtoll sets it only on failure; a stale value would reject a
    // valid number.
    errno = 0;
    const long long v = std::strtoll(text, &end, 10);
    if (errno != 0 || end == text || *end != 0) return false;
    value = v;
    return true;
}

}  // namespace

// Arguments are read left to right. A repeated option overwrites its earlier value, with three
// exceptions: --shot accumulates, opposite display flags fail, and a second game directory fails.
bool ParseCommandLine(int argc, char** argv, CAppOptions& options, int& exitCode) {
    exitCode = 0;
    // Every mistake prints the reason plus the usage, sets exit code 255 and makes the parser
    // return false.
    auto fail = [&](const std::string& why) {
        std::fprintf(stderr, "pelkora: %s\n%s", why.c_str(), kUsage);
        exitCode = 255;
        return false;
    };
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Takes the next argument as this option's value and moves i past it, so a value starting
        // with '-' is still accepted. It fails only at the end of argv.
        auto value = [&](std::string& out) {
            if (i + 1 >= argc) return false;
            out = argv[++i];
            return true;
        };
        std::string v;
        if (arg == "--help" || arg == "-h") {
            std::fputs(kUsage, stdout);
            // --help and --version return false with exitCode still 0, so the program stops
            // successfully.
            return false;
        } else if (arg == "--version") {
            std::printf("pelkora %s\n", PK_VERSION);
            return false;
        } else if (arg == "--headless") {
            options.headless = true;
        } else if (arg == "--frames") {
            int64_t n;
            if (!value(v) || !ParseInt64(v.c_str(), n) || n < 0) return fail("--frames needs a number of frames");
            options.frames = n;
        } else if (arg == "--input") {
            if (!value(options.inputScript)) return fail("--input needs a file");
        } else if (arg == "--shot") {
            constexpr const char* kShotUsage = "--shot needs FRAME:FILE.png or FIRST-LAST:FILE#.png";
            if (!value(v)) return fail(kShotUsage);
            // The split is at the first colon, so the file name may contain more colons.
            // "10:a.png" gives frames 10 to 10, and "5-8:s#.png" gives 5 to 8.
            const size_t colon = v.find(':');
            CAppOptions::Shot shot;
            // A missing colon or an empty file name after it fails.
            if (colon == std::string::npos || colon + 1 >= v.size()) return fail(kShotUsage);
            const std::string frames = v.substr(0, colon);
            // A leading minus is found as the dash, so "-3:a.png" parses an empty first number and
            // fails.
            const size_t dash = frames.find('-');
            shot.file = v.substr(colon + 1);
            if (dash == std::string::npos) {
                if (!ParseInt64(frames.c_str(), shot.frame)) return fail(kShotUsage);
                shot.last = shot.frame;
            } else if (!ParseInt64(frames.substr(0, dash).c_str(), shot.frame) ||
                       !ParseInt64(frames.substr(dash + 1).c_str(), shot.last) || shot.last < shot.frame ||
                       shot.file.find('#') == std::string::npos) {
                // Without '#' every frame of a range would overwrite the one file.
                return fail(kShotUsage);
            }
            // The first frame must be at least 1 in both the single and the range form.
            if (shot.frame < 1) return fail(kShotUsage);
            options.shots.push_back(shot);
        } else if (arg == "--seed") {
            int64_t n;
            // The bounds are those of uint32_t, so the cast below keeps the value exactly.
            if (!value(v) || !ParseInt64(v.c_str(), n) || n < 0 || n > 0xFFFFFFFFLL)
                return fail("--seed needs a number from 0 to 4294967295");
            options.haveSeed = true;
            options.seed = static_cast<uint32_t>(n);
        } else if (arg == "--scenario") {
            if (!value(v) || v.empty()) return fail("--scenario needs a scenario name");
            // Scenario names are Shift-JIS inside the engine.
            if (!platform::Utf8ToSjis(v, options.scenario)) return fail("--scenario: the name has no Shift-JIS form");
        } else if (arg == "--load") {
            int64_t n;
            if (!value(v) || !ParseInt64(v.c_str(), n) || n < 0 || n > 99) return fail("--load needs a slot from 0 to 99");
            options.loadSlot = static_cast<int32_t>(n);
        } else if (arg == "--user-dir") {
            if (!value(options.userDir) || options.userDir.empty()) return fail("--user-dir needs a directory");
        } else if (arg == "--audio-out") {
            if (!value(options.audioOut) || options.audioOut.empty()) return fail("--audio-out needs a WAV file");
        } else if (arg == "--fullscreen" || arg == "--window") {
            // fullScreen is negative until one of these flags is given. The same flag twice is
            // accepted; the opposite flag fails.
            const int32_t want = arg == "--fullscreen" ? 1 : 0;
            if (options.fullScreen >= 0 && options.fullScreen != want)
                return fail("--fullscreen and --window exclude each other");
            options.fullScreen = want;
        } else if (arg == "--zoom") {
            // Only the exact strings "1", "2" and "fit" are accepted and stored as text.
            if (!value(v) || (v != "1" && v != "2" && v != "fit")) return fail("--zoom needs 1, 2 or fit");
            options.zoom = v;
        } else if (arg == "--integer-scale") {
            options.integerScale = true;
        } else if (arg == "--monitor") {
            if (!value(options.monitor) || options.monitor.empty()) return fail("--monitor needs a library file");
        } else if (arg.size() > 1 && arg[0] == '-') {
            return fail("unknown option " + arg);
        } else {
            if (!options.gameDir.empty()) return fail("only one game directory can be given");
            options.gameDir = arg;
        }
    }
    // Only a headless run has a mixer whose output can be written as it was made.
    if (!options.audioOut.empty() && !options.headless) return fail("--audio-out needs --headless");
    // A loaded game names its own scenario.
    if (options.loadSlot >= 0 && !options.scenario.empty()) return fail("--load and --scenario exclude each other");
    // The two cross-option checks above run after the loop, so they hold whatever order the
    // options were given in.
    return true;
}
