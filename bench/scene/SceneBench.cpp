// The cost of a scenario frame: a full recompose of a page (a background and
// three characters, one tinted, one scaled with smoothing) with the copy of
// the update list into the back buffer, and a still frame in which nothing
// changed. pixman composing the same page is measured beside it. The
// "share_of_30ms" counter is the frame's CPU time as a fraction of the 30 ms
// frame (printed with an "s" for seconds: 0.2s means a fifth of the frame).

#include <benchmark/benchmark.h>
#include <pixman.h>

#include <string>
#include <vector>

#include "bench/scene/BenchScene.h"

namespace {

using namespace benchscene;

void BM_Pelkora_FullRecompose(benchmark::State& state) {
    SceneOnDisplay scene;
    // Moving the top layer by nothing still marks the page for recomposing.
    RunFrames(state, scene, [](CDIBSnrVVram& vv) { vv.GetLayer(3)->SetPos(470, 0, 0); });
}
BENCHMARK(BM_Pelkora_FullRecompose)->Unit(benchmark::kMillisecond);

void BM_Pelkora_StillFrame(benchmark::State& state) {
    SceneOnDisplay scene;
    if (!scene.game.Started()) {
        state.SkipWithError("the engine did not start");
        return;
    }
    const int64_t before = scene.vv.GetComposeCount();
    for (auto _ : state) Frame(scene.vv);
    if (scene.vv.GetComposeCount() != before) state.SkipWithError("a still frame recomposed");
    SetShare(state);
}
BENCHMARK(BM_Pelkora_StillFrame)->Unit(benchmark::kMicrosecond);

// pixman composing the same page: the four pictures OVER a cleared page
// (the tint as a solid component-alpha mask, the scaled one through a
// bilinear transform), then the page copied whole into the back buffer.
void BM_Pixman_FullRecompose(benchmark::State& state) {
    std::vector<uint32_t> bg = Pixels(kBackground), ch = Pixels(kCharacter);
    // pixman wants premultiplied colours.
    for (std::vector<uint32_t>* v : {&bg, &ch}) {
        for (uint32_t& p : *v) {
            const uint32_t a = p >> 24;
            p = a << 24 | ((p >> 16 & 0xFF) * a / 255) << 16 | ((p >> 8 & 0xFF) * a / 255) << 8 | (p & 0xFF) * a / 255;
        }
    }
    std::vector<uint32_t> pageBits(800 * 600), backBits(800 * 600);
    pixman_image_t* bgImg = pixman_image_create_bits(PIXMAN_a8r8g8b8, 800, 600, bg.data(), 800 * 4);
    pixman_image_t* chImg =
        pixman_image_create_bits(PIXMAN_a8r8g8b8, kCharacter.width, kCharacter.height, ch.data(), kCharacter.width * 4);
    pixman_image_t* chScaled =
        pixman_image_create_bits(PIXMAN_a8r8g8b8, kCharacter.width, kCharacter.height, ch.data(), kCharacter.width * 4);
    pixman_transform_t t;
    pixman_transform_init_scale(&t, pixman_double_to_fixed(300.0 / 330.0), pixman_double_to_fixed(560.0 / 600.0));
    pixman_image_set_transform(chScaled, &t);
    pixman_image_set_filter(chScaled, PIXMAN_FILTER_BILINEAR, nullptr, 0);
    const pixman_color_t tint = {0xFFFF, 0xC8C8, 0xA0A0, 0xFFFF};
    pixman_image_t* tintImg = pixman_image_create_solid_fill(&tint);
    pixman_image_set_component_alpha(tintImg, 1);
    pixman_image_t* page = pixman_image_create_bits(PIXMAN_a8r8g8b8, 800, 600, pageBits.data(), 800 * 4);
    pixman_image_t* back = pixman_image_create_bits(PIXMAN_a8r8g8b8, 800, 600, backBits.data(), 800 * 4);
    const pixman_color_t clear = {0, 0, 0, 0};
    const pixman_box32_t all = {0, 0, 800, 600};
    for (auto _ : state) {
        pixman_image_fill_boxes(PIXMAN_OP_SRC, page, &clear, 1, &all);
        pixman_image_composite32(PIXMAN_OP_OVER, bgImg, nullptr, page, 0, 0, 0, 0, 0, 0, 800, 600);
        pixman_image_composite32(PIXMAN_OP_OVER, chImg, nullptr, page, 0, 0, 0, 0, 20, 40, 300, 560);
        pixman_image_composite32(PIXMAN_OP_OVER, chImg, tintImg, page, 0, 0, 0, 0, 250, 40, 300, 560);
        pixman_image_composite32(PIXMAN_OP_OVER, chScaled, nullptr, page, 0, 0, 0, 0, 470, 0, 330, 600);
        pixman_image_composite32(PIXMAN_OP_SRC, page, nullptr, back, 0, 0, 0, 0, 0, 0, 800, 600);
        benchmark::DoNotOptimize(backBits.data());
    }
    for (pixman_image_t* i : {bgImg, chImg, chScaled, tintImg, page, back}) pixman_image_unref(i);
    SetShare(state);
}
BENCHMARK(BM_Pixman_FullRecompose)->Unit(benchmark::kMillisecond);

}  // namespace

