// Arbitrary bytes as a scenario file, run by the scenario screen with its
// message window for a bounded number of frames inside a headless engine,
// with clicks, and Ctrl held for a while, so that messages type, wait and
// advance. Nothing the file says may make the engine read or write outside
// its buffers, hang, or crash.

#include <cstdint>
#include <cstring>

#include "base/MainWindow.h"
#include "fuzz/interpreter/FuzzTransitions.h"
#include "harness/GameHarness.h"
#include "input/Input.h"
#include "platform/headless/HeadlessSystem.h"
#include "present/DIBScreenBuffer.h"
#include "scenario/DIBSnrScreen.h"
#include "scenario/SnrBuffer.h"

namespace {

constexpr int32_t kFrames = 48;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // One engine for the whole run (its game has the window's pictures); each
    // input gets a fresh scenario screen.
    CGameHarness* game = CGameHarness::Shared(AddTransitionPictures);
    if (!game) return 0;
    // Past the input's activation delay, once.
    static const bool kAwake = (game->System().AdvanceClock(1000), true);
    (void)kAwake;
    CDIBSnrScreen screen(nullptr);
    SnrStartParam start;
    std::strcpy(start.name, "START");
    if (!screen.Initialize(start)) return 0;
    if (!screen.GetBuffer()->ReadData("FUZZ", data, size, gpMainWindow->GetTitle())) return 0;
    CDIBImage* back = gpMainWindow->GetScreenBuffer()->GetBackImage();
    platform::HeadlessSystem& sys = game->System();
    for (int32_t frame = 0; frame < kFrames && !screen.IsHalted(); ++frame) {
        // A click every fourth frame; Ctrl held through the last third.
        sys.SetMouse(400, 520);
        sys.SetKey(platform::Key::LButton, frame % 4 == 1);
        sys.SetKey(platform::Key::Ctrl, frame >= 2 * kFrames / 3);
        sys.AdvanceClock(30);
        gpMainWindow->GetInput()->Poll();
        screen.Move();
        screen.Draw(back);
    }
    sys.SetKey(platform::Key::LButton, false);
    sys.SetKey(platform::Key::Ctrl, false);
    return 0;
}
