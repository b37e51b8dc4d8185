// Arbitrary bytes as a scenario file, run by the interpreter for a bounded
// number of frames inside a headless engine. Nothing the file says may make
// the engine read or write outside its buffers, hang, or crash.

#include <cstdint>
#include <cstdlib>

#include "base/MainWindow.h"
#include "fuzz/interpreter/FuzzTransitions.h"
#include "harness/GameHarness.h"
#include "interpreter/DIBSnrBaseScreen.h"
#include "scenario/SnrBuffer.h"

namespace {

constexpr int32_t kFrames = 4;

// One headless engine for the whole run; each input gets a fresh interpreter.
// The game directory goes when the process ends.
bool StartEngine() {
    static CGameHarness* game = nullptr;
    if (game) return gpMainWindow != nullptr;
    game = new CGameHarness;
    if (!game->Initialize() || !AddTransitionPictures(*game) || !game->Start()) return false;
    std::atexit([] {
        delete game;
        game = nullptr;
    });
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!StartEngine()) return 0;
    CDIBSnrBaseScreen screen(nullptr);
    SnrStartParam start;
    if (!screen.Initialize(start)) return 0;
    if (!screen.GetBuffer()->ReadData("FUZZ", data, size, gpMainWindow->GetTitle())) return 0;
    for (int32_t frame = 0; frame < kFrames && !screen.IsHalted(); ++frame) {
        screen.Move();
        DrawTransitionFrame(screen);
    }
    return 0;
}
