#pragma once
// How this run was started: the command line, parsed.

#include <cstdint>
#include <string>
#include <vector>

struct CAppOptions {
    std::string gameDir;        // the installation directory; empty: InstPath, then the current directory
    std::string userDir;        // --user-dir: where the engine writes; empty: chosen at start-up
    bool headless = false;      // --headless
    int64_t frames = -1;        // --frames N: close after frame N; -1 for no limit
    std::string inputScript;    // --input FILE
    struct Shot {
        int64_t frame = 0;      // the first frame
        int64_t last = 0;       // the last frame; a range's file names hold '#' for the frame number
        std::string file;
        // The file of `f`: each '#' of a range's name replaced by the frame number.
        std::string FileOf(int64_t f) const {
            if (last == frame) return file;
            std::string out;
            for (char c : file) out += c == '#' ? std::to_string(f) : std::string(1, c);
            return out;
        }
    };
    std::vector<Shot> shots;    // --shot F:FILE.png, --shot F-L:FILE#.png
    bool haveSeed = false;      // --seed N
    uint32_t seed = 0;
    std::string scenario;       // --scenario NAME (Shift-JIS)
    int32_t loadSlot = -1;      // --load SLOT (0..99): resume that saved game; -1 for none
    std::string monitor;        // --monitor FILE
    std::string audioOut;       // --audio-out FILE.wav (headless runs)
    int32_t fullScreen = -1;    // --fullscreen 1, --window 0; -1: the configuration's flag
    std::string zoom;           // --zoom 1|2|fit; empty: the settings file's
    bool integerScale = false;  // --integer-scale
};
