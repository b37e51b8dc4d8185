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
        int64_t frame = 0;
        std::string file;
    };
    std::vector<Shot> shots;    // --shot F:FILE.png
    bool haveSeed = false;      // --seed N
    uint32_t seed = 0;
    std::string scenario;       // --scenario NAME (Shift-JIS)
    std::string monitor;        // --monitor FILE
    std::string audioOut;       // --audio-out FILE.wav (headless runs)
};
