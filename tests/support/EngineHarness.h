#pragma once
// The headless game of the harness library for GoogleTest tests: each step
// fails the running test with the harness's reason when it does not work.

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "base/AppOptions.h"
#include "harness/GameHarness.h"
#include "tests/support/TestSupport.h"

class CDIBBaseScreen;
class CMainWindowLocal;

namespace pktest {

class EngineHarness {
public:
    EngineHarness();
    EngineHarness(const EngineHarness&) = delete;
    EngineHarness& operator=(const EngineHarness&) = delete;

    // The game directory, ending in '/'.
    std::string GameDir() const { return mGame.GameDir(); }
    // Writes `bytes` as `name` (UTF-8, stored as Shift-JIS) into an archive folder ("MGD", "DATA", ...).
    void AddFile(const std::string& archive, const std::string& name, const std::string& bytes);
    // Compiles a scenario from source (the authors' language) into MSD/NAME.MSD. Fails the test on errors.
    void AddScenario(const std::string& name, const std::string& source);
    // Stores a picture as MGD/NAME.MGD (stored encoding) with the given cells (x, y, w, h each).
    void AddPicture(const std::string& name, int32_t width, int32_t height, const std::vector<uint32_t>& pixels,
                    const std::vector<std::array<int32_t, 4>>& cells = {});
    // A hit map DATA/NAME: an 8-bit 800 × 600 bitmap whose value at (x, y) is `value(x, y)`.
    void AddHitMap(const std::string& name, const std::function<uint8_t(int32_t, int32_t)>& value);

    // Starts the engine (see CGameHarness::Start). False when start-up failed.
    bool Start(std::function<CDIBBaseScreen*()> firstScreen = {}, CAppOptions options = {});
    // Runs passes of the main loop (one 30 ms frame each); stops early when the engine quits.
    void RunFrames(int32_t count) { mGame.RunFrames(count); }
    // Scripted input from now on (the script's frame numbers count from the engine's start).
    void SetInput(const std::string& script);

    platform::HeadlessSystem& System() { return mGame.System(); }
    CGameHarness& Game() { return mGame; }
    CMainWindowLocal* Window() const;
    bool Quit() const { return mGame.Quit(); }
    // What the window shows, 0x00RRGGBB.
    std::vector<uint32_t> Capture() const;
    // Writes the window's picture to the build tree (test-output/NAME.png) for a person to look at.
    void SaveShot(const std::string& name) const;

private:
    CGameHarness mGame;
};

}  // namespace pktest
