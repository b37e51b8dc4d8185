// How fast the interpreter runs the commands that finish at once (MOV with
// calculations, IF, JP), and what share of a 30 ms frame a typical scene's
// set-up of 200 such commands takes.

#include <benchmark/benchmark.h>

#include <string>

#include "base/MainWindow.h"
#include "harness/GameHarness.h"
#include "interpreter/DIBSnrBaseScreen.h"
#include "save/SaveData.h"
#include "scenario/SnrBuffer.h"
#include "tools/pksc/Compiler.h"

namespace {

// One headless engine for the whole run, in a game directory under TMPDIR.
bool StartEngine() {
    static CGameHarness game;
    if (game.Started()) return gpMainWindow != nullptr;
    return game.Initialize() && game.Start({}, CGameHarness::ScenarioStart());
}

std::vector<uint8_t> Compile(const std::string& source) {
    const pksc::CompileResult r = pksc::CompileText("BENCH.txt", source);
    return r.ok() ? r.image.Build(nullptr) : std::vector<uint8_t>();
}

// A loop of four fast commands per pass, ending in a wait.
std::string LoopScript(int32_t passes) {
    return "var i = 1\nMOV i, 0\n*loop\nMOV 2, ($i * 3 + 7) % 11\nIF $i, \">=\", " + std::to_string(passes) +
           ", *done\nMOV i, $i + 1\nJP *loop\n*done\nATIMES -1\nAWAIT 0, 900, 901, 902, 903, 904\n";
}

void BM_FastCommands(benchmark::State& state) {
    if (!StartEngine()) {
        state.SkipWithError("the engine did not start");
        return;
    }
    constexpr int32_t kPasses = 250000;  // 4 commands each: one million commands
    const std::vector<uint8_t> script = Compile(LoopScript(kPasses));
    int64_t commands = 0;
    for (auto _ : state) {
        state.PauseTiming();
        CDIBSnrBaseScreen screen(nullptr);
        screen.Initialize(SnrStartParam{});
        screen.GetBuffer()->ReadData("BENCH", script.data(), script.size(), nullptr);
        state.ResumeTiming();
        while (gpMainWindow->GetSaveData()->GetVar(1) < kPasses) screen.Move();
        commands += 4LL * kPasses;
    }
    state.counters["commands/s"] = benchmark::Counter(static_cast<double>(commands), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_FastCommands)->Unit(benchmark::kMillisecond);

// A scene's set-up: 200 commands, then the wait for the player. The time per
// iteration against the 30 ms of a frame is the share the set-up takes.
void BM_SceneSetup(benchmark::State& state) {
    if (!StartEngine()) {
        state.SkipWithError("the engine did not start");
        return;
    }
    std::string source;
    for (int i = 0; i < 200; ++i) source += "MOV " + std::to_string(i % 100) + ", $1 + " + std::to_string(i) + " * 2\n";
    source += "ATIMES -1\nAWAIT 0, 900, 901, 902, 903, 904\n";
    const std::vector<uint8_t> script = Compile(source);
    CDIBSnrBaseScreen screen(nullptr);
    screen.Initialize(SnrStartParam{});
    for (auto _ : state) {
        screen.GetBuffer()->ReadData("SCENE", script.data(), script.size(), nullptr);
        screen.Move();
    }
}
BENCHMARK(BM_SceneSetup)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
