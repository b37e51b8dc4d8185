// Geometric transition benchmark: one frame (Move + Draw) of each geometric
// kind at 800 × 600 in the middle of its time, beside a Fade frame, with the
// kernel set in use. The run ends with a table of each kind's share of the
// 30 ms frame and LensFlare's ratio to the Fade (its background is an exact
// cross-fade, the Fade's is >> 8).
//
//   build/bench/pk_geom_transition_bench [--benchmark_repetitions=5]

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "bench/RatioCollector.h"
#include "graphics/image/DIBImage.h"
#include "harness/GameHarness.h"
#include "transition/DIBOverlap.h"

namespace {

constexpr int kW = 800, kH = 600, kDuration = 1000;

std::unique_ptr<CDIBImage> Image(uint32_t (*pixel)(int, int)) {
    auto img = std::make_unique<CDIBImage>();
    img->Create(kW, kH);
    for (int y = 0; y < kH; ++y) {
        for (int x = 0; x < kW; ++x) img->At(x, y) = pixel(x, y);
    }
    return img;
}

uint32_t Day(int x, int y) { return 0xFF000000u | uint32_t(y * 255 / kH) << 16 | uint32_t(x * 255 / kW) << 8 | 0xC0; }
uint32_t Night(int x, int y) { return 0xFF000000u | uint32_t((x ^ y) & 63) << 16 | 0x2000u | uint32_t(y * 127 / kH); }

// The headless engine with a flare of twelve cells: the full-screen glow and
// eleven 64 × 64 discs in a row below it.
struct Scene {
    CGameHarness game;
    std::unique_ptr<CDIBImage> from = Image(Day), to = Image(Night), target = Image(Day);
    bool ok = false;
    Scene() {
        const int h = kH + 64;
        std::vector<uint32_t> flare(size_t{kW} * h);
        std::vector<std::array<int32_t, 4>> cells = {{0, 0, kW, kH}};
        for (int i = 0; i < 11; ++i) cells.push_back({i * 64, kH, 64, 64});
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < kW; ++x) {
                const double r = y < kH ? std::hypot(x - 400.0, y - 300.0) / 500 : std::hypot(x % 64 - 32.0, y - kH - 32.0) / 32;
                const uint32_t a = r < 1 ? uint32_t(255 * (1 - r)) : 0;
                flare[size_t(y) * kW + x] = a << 24 | 0xFFE0C0u;
            }
        }
        ok = game.Initialize() && game.AddPicture("FLARE", kW, h, flare, cells) && game.Start();
    }
};

Scene& Data() {
    static Scene* scene = new Scene;
    return *scene;
}

EffectParam Record(int32_t kind, std::vector<int32_t> ints) {
    EffectParam p = EffectParam::Make(kind, kDuration);
    int32_t at = 4;
    for (int32_t v : ints) p.PutInt(at, v);
    return p;
}

// The flare with its window from `start` to `end`.
EffectParam Flare(int32_t start, int32_t end) {
    EffectParam p = EffectParam::Make(kEffectLensFlare, kDuration);
    int32_t at = 4;
    p.PutName(at, "FLARE");
    p.PutInt(at, start);
    p.PutInt(at, end);
    p.PutInt(at, 0);
    return p;
}

struct Kind {
    const char* name;
    EffectParam record;
    int32_t elapsed;
};

const Kind kKinds[] = {
    {"Fade", EffectParam::Make(kEffectFade, kDuration), 400},
    {"Rotate", Record(kEffectRotate, {0}), 700},
    {"LensFlare_flash", Flare(0, kDuration), 450},
    {"LensFlare_background", Flare(2 * kDuration, 3 * kDuration), 450},
    {"Twist", Record(kEffectTwist, {0}), 300},
    {"Bound", Record(kEffectBound, {1, 2, 30, 40}), 300},
    {"Kacchin", Record(kEffectKacchin, {0}), 500},
    {"Glass", Record(kEffectGlass, {0}), 300},
    {"RotDoor", Record(kEffectRotDoor, {0}), 300},
    {"Blur", Record(kEffectBlur, {10}), 500},
};

void Frame(benchmark::State& state, const Kind& kind) {
    Scene& s = Data();
    if (!s.ok) {
        state.SkipWithError("no headless engine");
        return;
    }
    CDIBOverlap overlap;
    overlap.InitEffect(s.from.get(), s.to.get(), kind.record);
    overlap.Move(kind.elapsed);
    if (overlap.GetKind() != kind.record.type) state.SkipWithError("the transition was refused");
    for (auto _ : state) {
        // A step of 0 keeps the frame in the middle while Glass, RotDoor and Blur still do their Move's work.
        overlap.Move(0);
        overlap.Draw(s.target.get());
        benchmark::ClobberMemory();
    }
}

void PrintTable(const RatioCollector& r) {
    const double fade = r.Time("Fade");
    std::printf("\nOne 800 x 600 frame (Move + Draw), CPU time:\n");
    std::printf("  %-22s %10s %14s\n", "kind", "time", "30 ms budget");
    for (const Kind& k : kKinds) {
        const double t = r.Time(k.name);
        if (t > 0) std::printf("  %-22s %7.3f ms %12.1f %%\n", k.name, t * 1e3, t / 0.030 * 100.0);
    }
    const double background = r.Time("LensFlare_background");
    if (fade > 0 && background > 0) {
        std::printf("  LensFlare background / Fade: %.2fx (goal: at most 2x)\n", background / fade);
    }
    std::printf("  (goal: every kind under 20 %%)\n");
}

}  // namespace

int main(int argc, char** argv) {
    for (const Kind& k : kKinds) benchmark::RegisterBenchmark(k.name, Frame, k);
    return RunWithRatios(argc, argv, PrintTable);
}
