// Fire and water benchmark: one frame of the Fire transition (three
// automaton steps, the rendering and the stretched blend to 800 × 600), one
// of the Water transition (one step, the mesh rebuild and about 1800
// BltWater cells), and one of the Fire layer action on a 400 × 300 layer,
// beside a plain 800 × 600 copy for scale. The run ends with each frame as
// a share of the 30 ms frame budget, against its goal.
//
//   build/bench/pk_fire_water_bench [--benchmark_repetitions=5]

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "base/Random.h"
#include "bench/RatioCollector.h"
#include "graphics/image/DIBImage.h"
#include "harness/GameHarness.h"
#include "scene/DIBSnrAction.h"
#include "transition/DIBOverlap.h"

namespace {

constexpr int kW = 800, kH = 600;
// Long enough that a benchmark never reaches the end of the transition.
constexpr int32_t kDuration = 1 << 30;

std::unique_ptr<CDIBImage> Image(uint32_t base) {
    auto img = std::make_unique<CDIBImage>();
    img->Create(kW, kH);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) img->At(x, y) = base | uint32_t(y * 255 / kH) << 16 | uint32_t(x * 255 / kW) << 8;
    return img;
}

// The headless engine gives the actions their frame step.
struct Scene {
    CGameHarness game;
    std::unique_ptr<CDIBImage> from = Image(0xFF000040u), to = Image(0xFF0000C0u), target = Image(0xFF000000u);
    bool ok = false;
    Scene() { ok = game.Initialize() && game.Start(); }
};

Scene& Data() {
    static Scene* scene = new Scene;
    return *scene;
}

// One 30 ms frame of a transition: its move and its draw.
void Transition(benchmark::State& state, int32_t kind, int32_t step) {
    Scene& s = Data();
    if (!s.ok) {
        state.SkipWithError("no headless engine");
        return;
    }
    SeedEngineRandom(1);
    CDIBOverlap overlap;
    overlap.InitEffect(s.from.get(), s.to.get(), EffectParam::Make(kind, kDuration));
    if (overlap.GetKind() != kind) state.SkipWithError("the transition was refused");
    // Past the start, so that the flames and the ripples are under way.
    for (int i = 0; i < 60; ++i) overlap.Move(step);
    for (auto _ : state) {
        overlap.Move(step);
        overlap.Draw(s.target.get());
        benchmark::ClobberMemory();
    }
}

void FireTransition(benchmark::State& state) { Transition(state, kEffectFire, 30); }
void WaterTransition(benchmark::State& state) { Transition(state, kEffectWater, 33); }

// One frame of the Fire action burning in front of a 400 × 300 layer.
void FireAction(benchmark::State& state) {
    Scene& s = Data();
    if (!s.ok) {
        state.SkipWithError("no headless engine");
        return;
    }
    CDIBImage picture;
    picture.Create(400, 300);
    picture.FillFull(0xFF406080u);
    SnrActionParam p;
    p.SetInt(SnrActionParam::kKind, kActionFire);
    p.SetInt(SnrActionParam::kFireIntensity, 10000);
    p.SetInt(SnrActionParam::kFireCentre, 400);
    p.SetInt(SnrActionParam::kFireWidth, 800);
    p.SetInt(SnrActionParam::kFireFront, 1);
    CDIBSnrAction action;
    if (!action.Setup(p)) state.SkipWithError("no fire");
    action.Play();
    SnrActionDrawRequest r;
    r.dst = s.target.get();
    r.picture = &picture;
    r.x = 200;
    r.y = 150;
    r.width = 400;
    r.height = 300;
    for (auto _ : state) {
        action.Move(false);
        action.Draw(r);
        benchmark::ClobberMemory();
    }
}

void Copy(benchmark::State& state) {
    Scene& s = Data();
    for (auto _ : state) {
        s.from->Copy(s.target.get(), 0, 0, 0, 0, kW, kH);
        benchmark::ClobberMemory();
    }
}

void PrintTable(const RatioCollector& r) {
    const double copy = r.Time("copy");
    std::printf("\nOne frame, as a share of the 30 ms budget (an 800 x 600 copy takes %.3f ms):\n", copy * 1e3);
    std::printf("  %-18s %10s %10s %8s %12s\n", "frame", "time", "budget", "goal", "copies");
    const struct {
        const char* name;
        double goal;
    } rows[] = {{"fire_transition", 15}, {"water_transition", 15}, {"fire_action", 10}};
    for (const auto& row : rows) {
        const double t = r.Time(row.name);
        if (t <= 0) continue;
        const double share = t / 0.030 * 100.0;
        std::printf("  %-18s %7.3f ms %8.1f %% %6.0f %% %11.1fx %s\n", row.name, t * 1e3, share, row.goal,
                    copy > 0 ? t / copy : 0.0, share < row.goal ? "ok" : "OVER");
    }
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::RegisterBenchmark("fire_transition", FireTransition);
    benchmark::RegisterBenchmark("water_transition", WaterTransition);
    benchmark::RegisterBenchmark("fire_action", FireAction);
    benchmark::RegisterBenchmark("copy", Copy);
    return RunWithRatios(argc, argv, PrintTable);
}
