#pragma once
// The whole engine in-process on the headless platform, for tests,
// benchmarks and fuzzers: a game directory of its own under the temporary
// directory (TMPDIR, else /tmp) with the six archive folders, scenarios
// compiled from the authors' language, pictures made from pixels, the
// engine's start, and frames run one by one so the caller can look at the
// result between them. Nothing here reports through a test framework: every
// step says whether it worked and LastError() says why not.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/AppOptions.h"

class CDIBBaseScreen;
class CDIBSnrVVram;
namespace platform {
class HeadlessSystem;
}

class CGameHarness {
public:
    CGameHarness();
    ~CGameHarness();
    CGameHarness(const CGameHarness&) = delete;
    CGameHarness& operator=(const CGameHarness&) = delete;

    // Makes the game directory and the headless platform. False when the directory cannot be made.
    bool Initialize();
    // Closes the engine when it was started and removes the game directory. Safe to call twice.
    void Release();

    // The game directory, ending in '/'.
    const std::string& GameDir() const { return mDir; }
    // Writes `bytes` as `name` (UTF-8, stored as Shift-JIS) into an archive folder ("MGD", "DATA", ...).
    bool AddFile(const std::string& archive, const std::string& name, const std::string& bytes);
    // Compiles a scenario from source into MSD/NAME.MSD; on errors writes nothing and keeps the diagnostics.
    bool AddScenario(const std::string& name, const std::string& source);
    // Stores a picture as MGD/NAME.MGD (stored encoding) with the given cells (x, y, w, h each; none: one whole cell).
    bool AddPicture(const std::string& name, int32_t width, int32_t height, const std::vector<uint32_t>& pixels,
                    const std::vector<std::array<int32_t, 4>>& cells = {});
    // A hit map DATA/NAME: an 8-bit 800 x 600 bitmap whose value at (x, y) is `value(x, y)`.
    bool AddHitMap(const std::string& name, const std::function<uint8_t(int32_t, int32_t)>& value);

    // The message window's pictures: the parts image GAME_P.MGD (the window
    // base, the button states and the wait mark in the cells the built-in
    // layout names), the buttons' hit map GAME_C.BMP and the name plates
    // NAME_P.MGD (four). Small plain pictures made here, for games whose
    // tests do not bring their own. Initialize writes them; a test that
    // wants one missing removes it.
    bool AddWindowPictures();
    static constexpr int32_t kNamePlates = 4;

    // Starts the engine. Without a factory the engine starts as it would for
    // a player: on the title, or on the scenario the options name (see
    // ScenarioStart); a START scenario that only ends is added when none was
    // given. The seed is 1 unless the options name one.
    bool Start(std::function<CDIBBaseScreen*()> firstScreen = {}, CAppOptions options = {});
    // The options of a start on scenario `name`, as --scenario gives it:
    // for games that hold scenarios but no title pictures.
    static CAppOptions ScenarioStart(const char* name = "START");
    // One started engine for the whole process (fuzzers), made on first use
    // with `prepare` run before the start, and released when the process
    // ends, started on its START scenario. Null when it cannot start or has closed.
    static CGameHarness* Shared(const std::function<bool(CGameHarness&)>& prepare = {});

    // Runs one pass of the main loop (one 30 ms frame). False when the
    // engine is not running or quit during the pass.
    bool RunFrame();
    // Runs up to `count` passes; stops early when the engine quits.
    void RunFrames(int32_t count);
    // One frame of a compositor outside the engine's screens, in the main
    // loop's order: a new dirty frame, Move, the update list, Draw into the back image.
    static void ComposeFrame(CDIBSnrVVram& vvram, bool skip = false);
    // Scripted input from now on (frame numbers count from the engine's start).
    bool SetInput(const std::string& script);

    platform::HeadlessSystem& System() { return *mSystem; }
    bool Started() const { return mStarted; }
    bool Quit() const { return mQuit; }
    // What the window shows, 0x00RRGGBB, with its size.
    bool Capture(std::vector<uint32_t>& pixels, int32_t& width, int32_t& height) const;
    // Writes what the window shows as a PNG file.
    bool SaveShot(const std::string& path) const;
    const std::string& LastError() const { return mError; }

private:
    bool Fail(std::string why);

    std::string mDir;
    std::unique_ptr<platform::HeadlessSystem> mSystem;
    std::string mError;
    bool mStarted = false;
    bool mQuit = false;
};
