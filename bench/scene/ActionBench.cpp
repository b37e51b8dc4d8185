// The camera and the layer actions in a scenario frame, beside the plain
// recompose of SceneBench.cpp: the benchmark page through a panning camera,
// a full-screen Raster layer (blended and opaque), Rain at its particle cap,
// 2DRot and Scroll against the same layer without an action, and a page
// whose layer names a stopped action. Every measured frame recomposes its
// page; the table after the run gives the ratios and shares of the frame.

#include <benchmark/benchmark.h>

#include <cstdio>

#include "bench/RatioCollector.h"
#include "bench/scene/BenchScene.h"
#include "scene/DIBCamera.h"
#include "scene/DIBSnrAction.h"

namespace {

using namespace benchscene;
using P = SnrActionParam;

// Action 1 defined from `param` and playing.
void PlayAction(CDIBSnrVVram& vv, const P& param) {
    CDIBSnrAction* action = vv.GetAction(1);
    action->Setup(param);
    action->Play();
}

void BM_Pelkora_CameraPan(benchmark::State& state) {
    SceneOnDisplay scene([](CDIBSnrVVram& vv) {
        BuildScene(vv);
        for (int32_t i = 0; i < 4; ++i) vv.GetPrepLayer(i)->SetCameraState(1, 0, 1.0f, 1.0f);
    });
    if (scene.game.Started()) {
        // A slow pan that outlasts any run: the page moves a little every frame.
        CDIBCamera* camera = scene.vv.GetCamera();
        camera->AddMove(400, 300, 0, 0);
        camera->AddMove(600, 340, 0, 0);
        camera->StartMove(3'000'000u);
    }
    RunFrames(state, scene);
}
BENCHMARK(BM_Pelkora_CameraPan)->Unit(benchmark::kMillisecond);

P RasterParam() {
    P p;
    p.SetInt(P::kKind, kActionRaster);
    p.SetInt(P::kRasterPeriod, 2000);
    p.SetInt(P::kRasterAmplitude, 16);
    return p;
}

void BM_Pelkora_RasterBlended(benchmark::State& state) {
    SceneOnDisplay scene([](CDIBSnrVVram& vv) {
        CDIBSnrLayer* layer = vv.GetPrepLayer(0);
        layer->SetImage(kBackground.name);
        layer->SetColor(0x80, 0xFF, 0xFF, 0xFF);
        layer->SetBlend(1);
        layer->SetAction(1);
        PlayAction(vv, RasterParam());
    });
    RunFrames(state, scene);
}
BENCHMARK(BM_Pelkora_RasterBlended)->Unit(benchmark::kMillisecond);

void BM_Pelkora_RasterOpaque(benchmark::State& state) {
    SceneOnDisplay scene([](CDIBSnrVVram& vv) {
        CDIBSnrLayer* layer = vv.GetPrepLayer(0);
        layer->SetImage(kBackground.name);
        layer->SetAction(1);
        PlayAction(vv, RasterParam());
    });
    RunFrames(state, scene);
}
BENCHMARK(BM_Pelkora_RasterOpaque)->Unit(benchmark::kMillisecond);

void BM_Pelkora_Rain2000(benchmark::State& state) {
    SceneOnDisplay scene([](CDIBSnrVVram& vv) {
        CDIBSnrLayer* layer = vv.GetPrepLayer(0);
        layer->SetImage(kBackground.name);
        layer->SetAction(1);
        P p;
        p.SetInt(P::kKind, kActionRain);
        p.SetInt(P::kRainFall, 1000);
        p.SetInt(P::kRainCount, CDIBSnrAction::kMaxRainCount);
        p.SetInt(P::kRainSway, 10);
        p.SetInt(P::kRainWind, 5);
        p.SetRainName(kDrop.name);
        PlayAction(vv, p);
    });
    RunFrames(state, scene);
}
BENCHMARK(BM_Pelkora_Rain2000)->Unit(benchmark::kMillisecond);

// A background and one character at (250, 40), which the actions below move.
void BuildCharacter(CDIBSnrVVram& vv) {
    vv.GetPrepLayer(0)->SetImage(kBackground.name);
    CDIBSnrLayer* layer = vv.GetPrepLayer(1);
    layer->SetImage(kCharacter.name);
    layer->SetPos(250, 40, 0);
}

void BM_Pelkora_NoAction(benchmark::State& state) {
    SceneOnDisplay scene(BuildCharacter);
    RunFrames(state, scene, [](CDIBSnrVVram& vv) { vv.GetLayer(1)->SetPos(250, 40, 0); });
}
BENCHMARK(BM_Pelkora_NoAction)->Unit(benchmark::kMillisecond);

void BM_Pelkora_2DRot(benchmark::State& state) {
    SceneOnDisplay scene([](CDIBSnrVVram& vv) {
        BuildCharacter(vv);
        vv.GetPrepLayer(1)->SetAction(1);
        P p;
        p.SetInt(P::kKind, kAction2DRot);
        p.SetInt(P::kRotPeriod, 4000);
        PlayAction(vv, p);
    });
    RunFrames(state, scene);
}
BENCHMARK(BM_Pelkora_2DRot)->Unit(benchmark::kMillisecond);

void BM_Pelkora_Scroll(benchmark::State& state) {
    SceneOnDisplay scene([](CDIBSnrVVram& vv) {
        BuildCharacter(vv);
        vv.GetPrepLayer(1)->SetAction(1);
        P p;
        p.SetInt(P::kKind, kActionScroll);
        p.SetInt(P::kScrollPeriod, 4000);
        p.SetByte(P::kScrollLoop, 1);
        p.SetInt(P::kScrollCount, 2);
        p.SetInt(P::kScrollX, 250);
        p.SetInt(P::kScrollX + 4, 450);
        p.SetInt(P::kScrollY, 40);
        p.SetInt(P::kScrollY + 4, 40);
        PlayAction(vv, p);
    });
    RunFrames(state, scene);
}
BENCHMARK(BM_Pelkora_Scroll)->Unit(benchmark::kMillisecond);

// Nothing moves, yet the stopped action's changed flag stays set, so the page is recomposed.
void BM_Pelkora_StoppedAction(benchmark::State& state) {
    SceneOnDisplay scene([](CDIBSnrVVram& vv) {
        BuildScene(vv);
        vv.GetPrepLayer(1)->SetAction(1);
        P p;
        p.SetInt(P::kKind, kAction2DRot);
        p.SetInt(P::kRotPeriod, 4000);
        PlayAction(vv, p);
        vv.GetAction(1)->Stop();
    });
    RunFrames(state, scene);
}
BENCHMARK(BM_Pelkora_StoppedAction)->Unit(benchmark::kMillisecond);

void PrintTable(const RatioCollector& r) {
    const auto ratio = [&](const char* name, const char* base, const char* goal) {
        const double a = r.Time(name), b = r.Time(base);
        if (a > 0 && b > 0) std::printf("%-26s %6.2fx of %-22s (goal %s)\n", name + 3, a / b, base + 3, goal);
    };
    const auto share = [&](const char* name, const char* goal) {
        const double a = r.Time(name);
        if (a > 0) std::printf("%-26s %6.1f %% of the 30 ms frame (goal %s)\n", name + 3, a / kFrameBudgetSeconds * 100, goal);
    };
    std::printf("\nScene frames\n");
    ratio("BM_Pelkora_CameraPan", "BM_Pelkora_FullRecompose", "within 1.2x");
    ratio("BM_Pelkora_2DRot", "BM_Pelkora_NoAction", "within 1.1x");
    ratio("BM_Pelkora_Scroll", "BM_Pelkora_NoAction", "within 1.1x");
    share("BM_Pelkora_RasterBlended", "under 20 %");
    share("BM_Pelkora_RasterOpaque", "under 20 %");
    share("BM_Pelkora_Rain2000", "under 20 %");
    share("BM_Pelkora_StoppedAction", "reported");
    share("BM_Pelkora_FullRecompose", "reported");
    share("BM_Pixman_FullRecompose", "reported");
}

}  // namespace

int main(int argc, char** argv) { return RunWithRatios(argc, argv, PrintTable); }
