// The title's frames on the demo game, through the whole headless engine
// (input, Move, the update list, Draw and Present): a menu frame, where only
// the name is blended again, and a frame of the name's zoom, each as a share
// of the 30 ms frame. A menu frame must redraw only the name's area.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "base/MainWindow.h"
#include "bench/RatioCollector.h"
#include "flow/RootFlow.h"
#include "harness/GameHarness.h"
#include "present/DIBScreenBuffer.h"
#include "screens/title/DIBTitleScreen.h"

namespace {

// The demo game with a "TITLE" set-up file of its own: `setup` after the
// demo's built-in places. Runs until the title reaches `phase`.
struct TitleGame {
    CGameHarness game;
    CDIBTitleScreen* title = nullptr;
    bool ok = false;
    TitleGame(const std::string& setup, int32_t state, int32_t phase) {
        if (!game.Initialize()) return;
        std::filesystem::copy(PK_GAME_DIR, game.GameDir(),
                              std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
        if (!game.AddScenario("TITLE", setup) || !game.Start()) return;
        for (int i = 0; i < 600 && !ok; ++i) {
            game.RunFrame();
            CRootFlow* flow = gpMainWindow ? gpMainWindow->GetRootFlow() : nullptr;
            title = flow ? dynamic_cast<CDIBTitleScreen*>(flow->GetCurrentScreen()) : nullptr;
            ok = title && !flow->IsChanging() && title->GetState() == state && title->GetPhase() == phase;
        }
    }
};

// The area presented in the last frame, in pixels.
double PresentedArea() {
    const std::vector<RgnRect>* list = gpMainWindow->GetScreenBuffer()->GetUpdateList();
    double area = 0;
    if (list) {
        for (const RgnRect& r : *list) area += static_cast<double>(r.right - r.left) * (r.bottom - r.top);
    }
    return area;
}

void BM_TitleMenuFrame(benchmark::State& state) {
    // The menu never times out while measured.
    TitleGame t("#0 0, 66, 2147483647\n", CDIBTitleScreen::kStateMenu, 0);
    if (!t.ok) return state.SkipWithError("the title's menu was not reached");
    for (auto _ : state) t.game.RunFrame();
    state.counters["presented_px"] = PresentedArea();
}

void BM_TitleZoomFrame(benchmark::State& state) {
    // A zoom long enough to outlast the measurement (10 minutes).
    TitleGame t("#0 0, 50, 14, 9, 100, 100, 600000\n", CDIBTitleScreen::kStateName, 11);
    if (!t.ok) return state.SkipWithError("the name's zoom was not reached");
    for (auto _ : state) t.game.RunFrame();
    if (t.title->GetPhase() != 11) state.SkipWithError("the zoom ended while measured");
    state.counters["presented_px"] = PresentedArea();
}

}  // namespace

BENCHMARK(BM_TitleMenuFrame);
BENCHMARK(BM_TitleZoomFrame);

int main(int argc, char** argv) {
    return RunWithRatios(argc, argv, [](const RatioCollector& reporter) {
        std::printf("\nThe title's frames as shares of the 30 ms frame (goals: menu < 1 %%, zoom < 5 %%):\n");
        for (const char* name : {"BM_TitleMenuFrame", "BM_TitleZoomFrame"}) {
            const double t = reporter.Time(name);
            if (t > 0) std::printf("  %-20s %8.1f us   %5.2f %%\n", name + 3, t * 1e6, t / 0.030 * 100);
        }
    });
}
