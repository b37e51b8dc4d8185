// Transition benchmark: one frame of the fade, the mask dissolve (a first-stage
// frame of variant 0, variants 1 and 2) and the opening shape wipe at
// 800 × 600, with every kernel set, beside pixman doing the same cross-fade
// (the to image through a solid mask of alpha a over a copy of the from
// image; a speed reference only, its rounding differs). The run ends with a
// table of ratios and shares of the 30 ms frame budget.
//
//   build/bench/pk_transition_bench [--benchmark_repetitions=5]

#include <benchmark/benchmark.h>
#include <pixman.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bench/RatioCollector.h"
#include "graphics/image/BlitKernels.h"
#include "graphics/image/DIBImage.h"
#include "harness/GameHarness.h"
#include "transition/DIBOverlap.h"

namespace {

constexpr int kW = 800, kH = 600;

uint32_t Day(int x, int y) { return 0xFF000000u | uint32_t(y * 255 / kH) << 16 | uint32_t(x * 255 / kW) << 8 | 0xC0; }
uint32_t Night(int x, int y) { return 0xFF000000u | uint32_t((x ^ y) & 63) << 16 | 0x2000u | uint32_t(y * 127 / kH); }

std::vector<uint32_t> Pixels(uint32_t (*pixel)(int, int)) {
    std::vector<uint32_t> out(kW * kH);
    for (int y = 0; y < kH; ++y) {
        for (int x = 0; x < kW; ++x) out[y * kW + x] = pixel(x, y);
    }
    return out;
}

std::unique_ptr<CDIBImage> Image(uint32_t (*pixel)(int, int)) {
    auto img = std::make_unique<CDIBImage>();
    img->Create(kW, kH);
    const std::vector<uint32_t> p = Pixels(pixel);
    std::memcpy(img->GetPixels(), p.data(), p.size() * 4);
    return img;
}

// The headless engine (for its sprite cache) with a gradient mask and a disc shape, and the images.
struct Scene {
    CGameHarness game;
    std::unique_ptr<CDIBImage> from = Image(Day), to = Image(Night), target = Image(Day);
    bool ok = false;
    Scene() {
        std::vector<uint32_t> mask = Pixels([](int x, int y) { return 0xFF000000u | uint32_t((x + y) * 255 / (kW + kH)); });
        std::vector<uint32_t> disc = Pixels([](int x, int y) {
            return std::hypot(x - kW / 2.0, y - kH / 2.0) < 336 ? 0xFFFFFFFFu : 0xFF000000u;
        });
        ok = game.Initialize() && game.AddPicture("MASK", kW, kH, mask) && game.AddPicture("SHAPE", kW, kH, disc) &&
             game.Start({}, CGameHarness::ScenarioStart());
    }
};

Scene& Data() {
    static Scene* scene = new Scene;
    return *scene;
}

EffectParam Record(int32_t kind, int32_t variant, const char* file, int32_t soft) {
    EffectParam p = EffectParam::Make(kind, 1000);
    int32_t at = CDIBOverlap::kVariantOffset;
    p.PutInt(at, variant);
    p.PutName(at, file);
    p.PutInt(at, soft);
    return p;
}

struct Kind {
    const char* name;
    EffectParam record;
    int32_t elapsed;
};

void Frame(benchmark::State& state, const Kind& kind, const blit::Kernels* kernels) {
    Scene& s = Data();
    if (!s.ok) {
        state.SkipWithError("no headless engine");
        return;
    }
    blit::SetActive(kernels);
    CDIBOverlap overlap;
    overlap.InitEffect(s.from.get(), s.to.get(), kind.record);
    overlap.Move(kind.elapsed);
    if (overlap.GetKind() != kind.record.type) state.SkipWithError("the transition was refused");
    for (auto _ : state) {
        overlap.Draw(s.target.get());
        benchmark::ClobberMemory();
    }
    blit::SetActive(nullptr);
    state.SetBytesProcessed(state.iterations() * int64_t{kW} * kH * 4);
}

// The cross-fade at a = 102: a copy of the from image, then the to image over it through a solid mask.
void PixmanCrossFade(benchmark::State& state) {
    Scene& s = Data();
    pixman_image_t* to = pixman_image_create_bits(PIXMAN_a8r8g8b8, kW, kH, s.to->GetPixels(), kW * 4);
    pixman_image_t* dst = pixman_image_create_bits(PIXMAN_a8r8g8b8, kW, kH, s.target->GetPixels(), kW * 4);
    const pixman_color_t alpha = {0, 0, 0, 102 * 257};
    pixman_image_t* mask = pixman_image_create_solid_fill(&alpha);
    for (auto _ : state) {
        std::memcpy(s.target->GetPixels(), s.from->GetPixels(), size_t{kW} * kH * 4);
        pixman_image_composite32(PIXMAN_OP_OVER, to, mask, dst, 0, 0, 0, 0, 0, 0, kW, kH);
        benchmark::ClobberMemory();
    }
    pixman_image_unref(mask);
    pixman_image_unref(to);
    pixman_image_unref(dst);
    state.SetBytesProcessed(state.iterations() * int64_t{kW} * kH * 4);
}

const Kind kKinds[] = {
    {"Fade", EffectParam::Make(kEffectFade, 1000), 400},
    {"Alpha0_stage1", Record(kEffectAlpha, 0, "MASK", 255), 200},
    {"Alpha1", Record(kEffectAlpha, 1, "MASK", 255), 500},
    {"Alpha2", Record(kEffectAlpha, 2, "MASK", 64), 500},
    {"Wipe0", Record(kEffectWipe, 0, "SHAPE", 0), 500},
};

void PrintTable(const std::map<std::string, double>& t, const char* best) {
    auto get = [&](const std::string& name) {
        auto it = t.find(name);
        return it == t.end() ? 0.0 : it->second;
    };
    const double pixman = get("pixman_crossfade");
    std::printf("\nOne 800 x 600 frame (kernel set in use: %s); pixman's cross-fade %.3f ms:\n", best, pixman * 1e3);
    std::printf("  %-16s %10s %10s %14s %14s\n", "kind", "reference", best, "pixman/ours", "30 ms budget");
    for (const Kind& k : kKinds) {
        const double ours = get(std::string(k.name) + "/" + best), ref = get(std::string(k.name) + "/reference");
        if (ours <= 0) continue;
        std::printf("  %-16s %8.3f ms %7.3f ms %13.2fx %12.1f %%\n", k.name, ref * 1e3, ours * 1e3,
                    pixman > 0 ? pixman / ours : 0.0, ours / 0.030 * 100.0);
    }
    std::printf("  (goals: Fade and Alpha0_stage1 at least on par with pixman, every kind under 10 %%)\n");
}

}  // namespace

int main(int argc, char** argv) {
    for (const Kind& k : kKinds) {
        for (const blit::Kernels* set : blit::Available()) {
            benchmark::RegisterBenchmark((std::string(k.name) + "/" + set->name).c_str(), Frame, k, set);
        }
    }
    benchmark::RegisterBenchmark("pixman_crossfade", PixmanCrossFade);
    return RunWithRatios(argc, argv,
                         [](const RatioCollector& reporter) { PrintTable(reporter.times, blit::Active().name); });
}
