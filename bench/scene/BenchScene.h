#pragma once
// The benchmark page shared by the scene benchmarks: a headless game with a
// background and a character picture, the page of a background and three
// characters, and the frame's CPU time as a share of the 30 ms frame.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "harness/GameHarness.h"
#include "scene/DIBSnrLayer.h"
#include "scene/DIBSnrVVram.h"
#include "transition/DIBOverlap.h"

namespace benchscene {

inline constexpr double kFrameBudgetSeconds = 0.030;

// The time per iteration as a share of the 30 ms frame.
inline void SetShare(benchmark::State& state) {
    state.counters["share_of_30ms"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * kFrameBudgetSeconds,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

struct Picture {
    const char* name;
    int32_t width, height;
};
inline constexpr Picture kBackground = {"BENCHBG", 800, 600};
inline constexpr Picture kCharacter = {"BENCHCH", 300, 560};
inline constexpr Picture kDrop = {"BENCHDROP", 4, 16};

// A background gradient, and a character: an opaque figure with a soft edge on a clear ground.
inline uint32_t PixelOf(const Picture& p, int32_t x, int32_t y) {
    if (p.width == kBackground.width) return 0xFF000000u | (x * 255 / 799) << 16 | (y * 255 / 599) << 8 | 0x60u;
    const int32_t dx = x - p.width / 2, dy = y - p.height / 2;
    const int32_t d = dx * dx * 4 + dy * dy * 1;
    const int32_t r = p.width * p.width;
    const uint32_t a = d < r * 9 / 10 ? 255 : d < r ? 128 : 0;
    return a << 24 | ((y & 0xFF) << 16) | 0x80C0u;
}

inline std::vector<uint32_t> Pixels(const Picture& p) {
    std::vector<uint32_t> px(static_cast<size_t>(p.width) * p.height);
    for (int32_t y = 0; y < p.height; ++y) {
        for (int32_t x = 0; x < p.width; ++x) px[static_cast<size_t>(y) * p.width + x] = PixelOf(p, x, y);
    }
    return px;
}

// A headless game with the pictures in its image archive.
class BenchGame {
public:
    BenchGame() {
        bool ok = mGame.Initialize();
        for (const Picture& p : {kBackground, kCharacter, kDrop}) ok = ok && mGame.AddPicture(p.name, p.width, p.height, Pixels(p));
        mStarted = ok && mGame.Start({}, CGameHarness::ScenarioStart());
    }
    bool Started() const { return mStarted; }

private:
    CGameHarness mGame;
    bool mStarted = false;
};

// The benchmark scene on the compositor's page on display.
inline void BuildScene(CDIBSnrVVram& vv) {
    vv.GetPrepLayer(0)->SetImage(kBackground.name);
    CDIBSnrLayer* plain = vv.GetPrepLayer(1);
    plain->SetImage(kCharacter.name);
    plain->SetPos(20, 40, 0);
    CDIBSnrLayer* tinted = vv.GetPrepLayer(2);
    tinted->SetImage(kCharacter.name);
    tinted->SetPos(250, 40, 0);
    tinted->SetColor(255, 255, 200, 160);
    CDIBSnrLayer* scaled = vv.GetPrepLayer(3);
    scaled->SetImage(kCharacter.name);
    scaled->SetPos(470, 0, 0);
    scaled->SetBaseSize(330, 600);
    scaled->SetAnti(1);
}

inline void Frame(CDIBSnrVVram& vv) { CGameHarness::ComposeFrame(vv); }

// Builds a page with `build` on the prepared page and brings it on display.
inline void ShowScene(CDIBSnrVVram& vv, void (*build)(CDIBSnrVVram&) = BuildScene) {
    build(vv);
    Frame(vv);
    vv.GetOverlap()->InitEffect(vv.GetImage(), vv.GetPrepImage(), EffectParam::Make(kEffectBlt, 1));
    for (int i = 0; i < 4; ++i) Frame(vv);
}

// The game with a page on display (the benchmark scene unless `build` makes another).
struct SceneOnDisplay {
    explicit SceneOnDisplay(void (*build)(CDIBSnrVVram&) = BuildScene) {
        if (!game.Started()) return;
        vv.Initialize();
        ShowScene(vv, build);
    }
    BenchGame game;
    CDIBSnrVVram vv;
};

// Runs the page on display frame after frame; `touch`, when given, marks it
// changed first. A frame that did not recompose makes the figure worthless.
inline void RunFrames(benchmark::State& state, SceneOnDisplay& scene, void (*touch)(CDIBSnrVVram&) = nullptr) {
    if (!scene.game.Started()) {
        state.SkipWithError("the engine did not start");
        return;
    }
    CDIBSnrVVram& vv = scene.vv;
    const int64_t before = vv.GetComposeCount();
    for (auto _ : state) {
        if (touch) touch(vv);
        Frame(vv);
    }
    if (vv.GetComposeCount() - before != static_cast<int64_t>(state.iterations())) {
        state.SkipWithError("a frame did not recompose");
    }
    SetShare(state);
}

}  // namespace benchscene
