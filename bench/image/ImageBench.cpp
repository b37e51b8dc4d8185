// Image benchmark: CDIBImage's blitters against the libraries a user would
// pick instead (SDL2's blended blit, pixman's OVER and bilinear composites,
// memcpy), on the same 800 × 600 content with mixed alpha, in one run. The
// run ends with a table of ratios and the cost of a typical frame as a share
// of the 30 ms frame budget.
//
//   build/bench/pk_image_bench [--benchmark_repetitions=5 --benchmark_enable_random_interleaving=true]

#include <SDL.h>
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <algorithm>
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
#include "platform/headless/HeadlessSystem.h"
#include "present/DIBScreenBuffer.h"

namespace {

// Every benchmark shares this 800 × 600 page; SetBytes counts 4 bytes for each pixel, so a full
// page is 1,920,000 bytes an iteration.
constexpr int kW = 800, kH = 600;

// Sprite content: two soft-edged figures on a transparent ground, so rows
// hold transparent runs, opaque interiors and partial alpha at the outlines
// (about 45 % transparent, 50 % opaque, 5 % partial).
uint32_t SpritePixel(int x, int y, int w, int h) {
    // `a` is the larger of each ellipse's inside distance: (1 - d) times the radius is about the
    // pixels inside the outline. Dividing by 6 ramps alpha from 0 to 1 over six pixels. At a
    // head's centre with w = 800 it is 0.09 * 800 / 6 = 12, clamped to 1; outside both shapes it
    // is negative and clamps to 0.
    double a = 0;
    for (int f = 0; f < 2; ++f) {
        // For w = 800 the figures stand at x = 216 and x = 584.
        const double cx = w * (f == 0 ? 0.27 : 0.73);
        const double head = std::hypot((x - cx) / (w * 0.09), (y - h * 0.28) / (h * 0.14));
        // The body's centre at 0.93 h plus its 0.53 h radius runs past the bottom, so the bottom
        // edge cuts the body off.
        const double body = std::hypot((x - cx) / (w * 0.19), (y - h * 0.93) / (h * 0.53));
        a = std::max(a, std::max((1.0 - head) * w * 0.09, (1.0 - body) * w * 0.19) / 6.0);
    }
    // Rounds to the nearest step: a = 0.5 gives 128.
    const uint32_t alpha = static_cast<uint32_t>(std::clamp(a, 0.0, 1.0) * 255.0 + 0.5);
    // Straight (not premultiplied) ARGB: red rises with x, green with y, blue is the low byte of x
    // ^ y. x * 255 / w stays below 256 because x < w.
    return alpha << 24 | uint32_t(x * 255 / w) << 16 | uint32_t(y * 255 / h) << 8 | uint32_t((x ^ y) & 255);
}

// The pixel function is given the image's size, so one function fills images of any size; here it
// is filled pixel by pixel through At.
std::unique_ptr<CDIBImage> MakeImage(int w, int h, uint32_t (*pixel)(int, int, int, int)) {
    auto img = std::make_unique<CDIBImage>();
    img->Create(w, h);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) img->At(x, y) = pixel(x, y, w, h);
    }
    return img;
}

uint32_t BackgroundPixel(int x, int y, int, int) {
    // Opaque; on an 800 × 600 page y / 3 and x / 4 reach at most 199, so both fit their byte.
    return 0xFF000000u | uint32_t(y / 3) << 16 | uint32_t(x / 4) << 8 | 0x60;
}

// Premultiplied copy for pixman, made outside the timed loops.
std::vector<uint32_t> Premultiplied(const CDIBImage& img) {
    // Reads GetPixels as one run of width × height pixels, in the same order as the image.
    std::vector<uint32_t> out(static_cast<size_t>(img.GetWidth()) * img.GetHeight());
    for (size_t i = 0; i < out.size(); ++i) {
        const uint32_t p = img.GetPixels()[i], a = p >> 24;
        // Each channel is scaled by alpha / 255 and rounded: channel 200 with alpha 128 gives
        // (25600 + 127) / 255 = 100.
        auto ch = [&](int s) { return ((p >> s & 255) * a + 127) / 255 << s; };
        out[i] = a << 24 | ch(16) | ch(8) | ch(0);
    }
    return out;
}

// Members are built in declaration order, so sprite and small exist before their premultiplied
// copies read them. Blend and copy benchmarks write into back, so each one starts from what the
// one before left there.
struct Content {
    std::unique_ptr<CDIBImage> sprite = MakeImage(kW, kH, SpritePixel);
    std::unique_ptr<CDIBImage> small = MakeImage(kW / 2, kH / 2, SpritePixel);
    std::unique_ptr<CDIBImage> back = MakeImage(kW, kH, BackgroundPixel);
    std::vector<uint32_t> spritePremul = Premultiplied(*sprite);
    std::vector<uint32_t> smallPremul = Premultiplied(*small);
};

// Built on the first call, which happens before a benchmark's timed loop, so building it is never
// timed. It is never deleted.
Content& Data() {
    static Content* content = new Content;
    return *content;
}

// Bytes = iterations × pixels × 4, so the report shows throughput in bytes a second.
void SetBytes(benchmark::State& state, int64_t pixels) { state.SetBytesProcessed(state.iterations() * pixels * 4); }

// --- Rectangle blend -------------------------------------------------------------

void BltBlendWith(benchmark::State& state, const blit::Kernels* kernels) {
    Content& c = Data();
    // The kernel set is chosen just around the timed loop; SetActive(nullptr) follows it.
    blit::SetActive(kernels);
    for (auto _ : state) {
        c.sprite->BltBlend(c.back.get(), 0, 0, 0, 0, kW, kH, 0xFFFFFFFF);
        // Makes the compiler treat memory as read and written, so the stores of each pass cannot
        // be dropped as unused.
        benchmark::ClobberMemory();
    }
    blit::SetActive(nullptr);
    SetBytes(state, kW * kH);
}

void SdlBlend(benchmark::State& state) {
    Content& c = Data();
    // Both surfaces wrap the existing pixel buffers with a pitch of kW * 4, so SDL blends into the
    // same memory as CDIBImage does.
    SDL_Surface* src = SDL_CreateRGBSurfaceWithFormatFrom(c.sprite->GetPixels(), kW, kH, 32, kW * 4,
                                                          SDL_PIXELFORMAT_ARGB8888);
    SDL_Surface* dst = SDL_CreateRGBSurfaceWithFormatFrom(c.back->GetPixels(), kW, kH, 32, kW * 4,
                                                          SDL_PIXELFORMAT_ARGB8888);
    // Without the blend mode the blit would be a plain copy; ARGB8888 matches the layout that
    // SpritePixel writes.
    SDL_SetSurfaceBlendMode(src, SDL_BLENDMODE_BLEND);
    for (auto _ : state) {
        SDL_BlitSurface(src, nullptr, dst, nullptr);
        benchmark::ClobberMemory();
    }
    // Surfaces made from existing pixels leave that memory to the CDIBImage objects when freed.
    SDL_FreeSurface(src);
    SDL_FreeSurface(dst);
    SetBytes(state, kW * kH);
}

void PixmanOver(benchmark::State& state) {
    Content& c = Data();
    // pixman's a8r8g8b8 is premultiplied, hence spritePremul; the page is opaque, so its straight
    // and premultiplied forms agree.
    pixman_image_t* src = pixman_image_create_bits(PIXMAN_a8r8g8b8, kW, kH, c.spritePremul.data(), kW * 4);
    pixman_image_t* dst = pixman_image_create_bits(PIXMAN_a8r8g8b8, kW, kH, c.back->GetPixels(), kW * 4);
    for (auto _ : state) {
        pixman_image_composite32(PIXMAN_OP_OVER, src, nullptr, dst, 0, 0, 0, 0, 0, 0, kW, kH);
        benchmark::ClobberMemory();
    }
    pixman_image_unref(src);
    pixman_image_unref(dst);
    SetBytes(state, kW * kH);
}

void Memcpy(benchmark::State& state) {
    Content& c = Data();
    for (auto _ : state) {
        // The floor for touching every pixel once; the table measures Copy against it.
        std::memcpy(c.back->GetPixels(), c.sprite->GetPixels(), size_t{kW} * kH * 4);
        benchmark::ClobberMemory();
    }
    SetBytes(state, kW * kH);
}

void Copy(benchmark::State& state) {
    Content& c = Data();
    for (auto _ : state) {
        c.sprite->Copy(c.back.get(), 0, 0, 0, 0, kW, kH);
        benchmark::ClobberMemory();
    }
    SetBytes(state, kW * kH);
}

// --- Bilinear 2× stretch -------------------------------------------------------------

void StretchBlendWith(benchmark::State& state, const blit::Kernels* kernels) {
    Content& c = Data();
    DIBVERTEX v;
    // Maps the 400 × 300 small picture onto the whole 800 × 600 page, exactly 2× on each axis. The
    // true passed below is the flag that the unsmoothed turn passes as false.
    c.small->SetStretchVertex(&v, 0, 0, kW, kH, 0xFFFFFFFF);
    blit::SetActive(kernels);
    for (auto _ : state) {
        c.small->StretchBltBlend(c.back.get(), v, true);
        benchmark::ClobberMemory();
    }
    blit::SetActive(nullptr);
    SetBytes(state, kW * kH);
}

// --- A picture turned by 30 degrees, unsmoothed ----------------------------------------

constexpr double kTurn = 0.5235987755982988;  // 30 degrees

// The small picture's corners turned about its centre, placed at the page's centre.
DIBVERTEX TurnedVertex(const CDIBImage& img) {
    DIBVERTEX v;
    // SetStretchVertex is called on a non-const object, hence the cast. It fills the vertex for
    // the unscaled picture, and the loop then overwrites only the destination corners.
    const_cast<CDIBImage&>(img).SetStretchVertex(&v, 0, 0, img.GetWidth(), img.GetHeight(), 0xFFFFFFFF);
    const double hw = img.GetWidth() / 2.0, hh = img.GetHeight() / 2.0;
    // Corners relative to the centre, in the order top-left, top-right, bottom-right, bottom-left.
    const double cx[4] = {-hw, hw, hw, -hw}, cy[4] = {-hh, -hh, hh, hh};
    for (int i = 0; i < 4; ++i) {
        // Rotation x' = x cos − y sin, y' = x sin + y cos, moved to the page centre (400, 300).
        // For the top-left corner (−200, −150) this gives x = 400 − 173.2 + 75 ≈ 302 and y = 300 −
        // 100 − 129.9 ≈ 70.
        v.dst[i].x = static_cast<int16_t>(std::lround(kW / 2 + cx[i] * std::cos(kTurn) - cy[i] * std::sin(kTurn)));
        v.dst[i].y = static_cast<int16_t>(std::lround(kH / 2 + cx[i] * std::sin(kTurn) + cy[i] * std::cos(kTurn)));
        v.dst[i].z = 0;
    }
    return v;
}

void TurnedBlendWith(benchmark::State& state, const blit::Kernels* kernels) {
    Content& c = Data();
    const DIBVERTEX v = TurnedVertex(*c.small);
    blit::SetActive(kernels);
    for (auto _ : state) {
        c.small->StretchBltBlend(c.back.get(), v, false);
        benchmark::ClobberMemory();
    }
    blit::SetActive(nullptr);
    // Counts the source's 400 × 300 pixels, not the turned footprint, so the turned, unturned and
    // pixman nearest rows count the same work.
    SetBytes(state, kW / 2 * kH / 2);
}

// The same picture unturned, for the cost of the turn itself.
void UnturnedBlend(benchmark::State& state) {
    Content& c = Data();
    for (auto _ : state) {
        // At (200, 150) the unturned picture has the same centre as the turned one.
        c.small->BltBlend(c.back.get(), kW / 4, kH / 4, 0, 0, kW / 2, kH / 2, 0xFFFFFFFF);
        benchmark::ClobberMemory();
    }
    SetBytes(state, kW / 2 * kH / 2);
}

// pixman: the small picture OVER the page through the page-to-picture
// transform `t` with `filter`, into the page's box (x, y, w, h).
void PixmanSmallThrough(benchmark::State& state, const pixman_transform_t& t, pixman_filter_t filter, int x, int y,
                        int w, int h, int64_t pixels) {
    Content& c = Data();
    // The row stride kW * 2 is the small picture's row of kW / 2 pixels at 4 bytes each.
    pixman_image_t* src = pixman_image_create_bits(PIXMAN_a8r8g8b8, kW / 2, kH / 2, c.smallPremul.data(), kW * 2);
    pixman_image_t* dst = pixman_image_create_bits(PIXMAN_a8r8g8b8, kW, kH, c.back->GetPixels(), kW * 4);
    // pixman's transform takes destination coordinates to source coordinates, which is why callers
    // pass the page-to-picture direction.
    pixman_image_set_transform(src, &t);
    pixman_image_set_filter(src, filter, nullptr, 0);
    for (auto _ : state) {
        // Giving src_x, src_y the same x, y as the destination feeds page coordinates into the
        // transform.
        pixman_image_composite32(PIXMAN_OP_OVER, src, nullptr, dst, x, y, 0, 0, x, y, w, h);
        benchmark::ClobberMemory();
    }
    pixman_image_unref(src);
    pixman_image_unref(dst);
    SetBytes(state, pixels);
}

void PixmanTurnedNearest(benchmark::State& state) {
    // Back from the page's centre, turned back, then to the picture's corner.
    pixman_transform_t t;
    // Each later call multiplies onto the left of t, so the steps apply in order. Rotating by cos
    // and −sin undoes the 30-degree turn. Traced: the page centre (400, 300) goes to (0, 0), stays
    // there when rotated, then lands on (200, 150), the picture's centre.
    pixman_transform_init_translate(&t, pixman_double_to_fixed(-kW / 2.0), pixman_double_to_fixed(-kH / 2.0));
    pixman_transform_rotate(&t, nullptr, pixman_double_to_fixed(std::cos(kTurn)),
                            pixman_double_to_fixed(-std::sin(kTurn)));
    pixman_transform_translate(&t, nullptr, pixman_double_to_fixed(kW / 4.0), pixman_double_to_fixed(kH / 4.0));
    // The turned picture's bounding box.
    const int bw = 510, bh = 460;
    // The box's corner is (400 − 255, 300 − 230) = (145, 70); bytes are still counted as the
    // picture's 400 × 300 pixels.
    PixmanSmallThrough(state, t, PIXMAN_FILTER_NEAREST, kW / 2 - bw / 2, kH / 2 - bh / 2, bw, bh, kW / 2 * kH / 2);
}

void PixmanBilinear(benchmark::State& state) {
    pixman_transform_t t;
    // Scaling by 0.5 sends page pixel (x, y) to (x / 2, y / 2) in the picture, which is a 2×
    // enlargement over the whole page.
    pixman_transform_init_scale(&t, pixman_double_to_fixed(0.5), pixman_double_to_fixed(0.5));
    PixmanSmallThrough(state, t, PIXMAN_FILTER_BILINEAR, 0, 0, kW, kH, kW * kH);
}

// --- Text --------------------------------------------------------------------------

// A line of 40 double-byte characters:
// 日本語の文章を四十文字ほど並べて描画の速さを測るための一行です。全角文字だけだ。
constexpr const char kForty[] =
    "\x93\xFA\x96{\x8C\xEA\x82\xCC\x95\xB6\x8F\xCD\x82\xF0\x8El\x8F\x5C\x95\xB6\x8E\x9A\x82\xD9\x82\xC7\x95\xC0\x82\xD7"
    "\x82\xC4\x95`\x89\xE6\x82\xCC\x91\xAC\x82\xB3\x82\xF0\x91\xAA\x82\xE9\x82\xBD\x82\xDF\x82\xCC\x88\xEA\x8Ds\x82\xC5"
    "\x82\xB7\x81" "B\x91S\x8Ap\x95\xB6\x8E\x9A\x82\xBE\x82\xAF\x82\xBE\x81" "B";
constexpr const char kGothic[] = "\x82l\x82r \x83S\x83V\x83" "b\x83N";

void DrawString40(benchmark::State& state) {
    CDIBImage img;
    // 1000 pixels leave room for 40 characters of 24 pixels (960) on an opaque black ground.
    img.Create(1000, 32);
    img.FillFull(0xFF000000);
    if (!img.BeginDrawString(kGothic, 24, 400, false, false, false, 0)) {
        // Without a font the benchmark reports an error and times nothing.
        state.SkipWithError("no font");
        return;
    }
    for (auto _ : state) {
        img.DrawString(0, 4, 0xFFFFFFFF, kForty);
        benchmark::ClobberMemory();
    }
}

// --- A typical frame ------------------------------------------------------------------

// A full-screen background, three 400 × 600 characters and a 760 × 150
// message window blended into the back buffer, then presented to a headless window.
void Frame(benchmark::State& state) {
    Content& c = Data();
    platform::HeadlessSystem sys{platform::HeadlessOptions{}};
    sys.CreateWindow("bench", 0, 0, kW, kH);
    // The headless system is installed before the screen buffer is initialized, and removed after
    // the loop.
    platform::SetSystem(&sys);
    CDIBScreenBuffer screen;
    screen.Initialize();
    // The characters and the message window are built once, outside the timed loop.
    auto chara = MakeImage(400, 600, SpritePixel);
    auto window = MakeImage(760, 150, BackgroundPixel);
    for (auto _ : state) {
        screen.BeginFrame(30);
        // Marking everything dirty makes the update list cover the whole page, so each frame
        // copies the full background before blending.
        screen.AddDirtyAll();
        screen.MakeUpdateList();
        CDIBImage* back = screen.GetBackImage();
        c.back->CopyRects(back, *screen.GetUpdateList());
        // Characters start at x = −100, 150 and 400: the first is clipped by 100 pixels, the last
        // ends exactly at 800, and neighbours overlap.
        for (int i = 0; i < 3; ++i) chara->BltBlend(back, -100 + 250 * i, 0, 0, 0, 400, 600, 0xFFFFFFFF);
        // The window spans 20..780 by 430..580, inside the page.
        window->BltBlend(back, 20, 430, 0, 0, 760, 150, 0xC0FFFFFF);
        screen.Present();
        benchmark::ClobberMemory();
    }
    platform::SetSystem(nullptr);
}


// `get` returns 0 for any benchmark that did not run or was filtered. Each line is printed only
// when its times are positive, so missing rows drop out instead of dividing by zero.
void PrintTable(const std::map<std::string, double>& t, const char* best) {
    auto get = [&](const std::string& name) {
        auto it = t.find(name);
        return it == t.end() ? 0.0 : it->second;
    };
    const double sdl = get("SDL_BlitSurface_blend");
    std::printf("\nSpeed relative to SDL2's blended blit (800 x 600, same sprite content; higher is faster):\n");
    for (const blit::Kernels* k : blit::Available()) {
        const std::string name = std::string("BltBlend/") + k->name;
        // SDL's time over ours: SDL at 2 ms and ours at 0.5 ms prints 4.00x.
        if (get(name) > 0) std::printf("  %-32s %6.2fx\n", name.c_str(), sdl / get(name));
    }
    for (const char* name : {"pixman_OVER", "memcpy"}) {
        if (get(name) > 0) std::printf("  %-32s %6.2fx\n", name, sdl / get(name));
    }
    std::printf("\nRatios (kernel set in use: %s):\n", best);
    const std::string blend = std::string("BltBlend/") + best, stretch = std::string("StretchBltBlend2x/") + best;
    auto ratio = [&](const char* what, double ours, double theirs, const char* goal) {
        if (ours > 0 && theirs > 0) std::printf("  %-44s %6.2f   (%s)\n", what, theirs / ours, goal);
    };
    ratio("BltBlend vs SDL_BlitSurface (their time / ours)", get(blend), sdl, "higher is better");
    ratio("BltBlend vs pixman OVER (their time / ours)", get(blend), get("pixman_OVER"), "goal >= 1");
    ratio("Copy vs memcpy (memcpy time / ours)", get("Copy"), get("memcpy"), "goal >= 0.83, within 1.2x");
    ratio("StretchBltBlend 2x vs pixman bilinear", get(stretch), get("pixman_bilinear_2x"), "goal >= 1");
    const std::string turned = std::string("TurnedBlend30/") + best;
    ratio("Turned 30 degrees vs pixman nearest", get(turned), get("pixman_turned_nearest"), "higher is better");
    ratio("Turned 30 degrees vs unturned (unturned / turned)", get(turned), get("UnturnedBlend"), "the turn's cost");
    if (get("DrawString_40_chars") > 0) {
        std::printf("  %-44s %6.1f us\n", "DrawString, 40 Japanese characters", get("DrawString_40_chars") * 1e6);
    }
    if (get("typical_frame") > 0) {
        std::printf("  %-44s %6.2f ms = %.1f %% of the 30 ms budget\n", "typical frame (blend + present)",
                    get("typical_frame") * 1e3, get("typical_frame") / 0.030 * 100.0);
    }
}

}  // namespace

int main(int argc, char** argv) {
    // Names are built from the kernel set's name so that PrintTable can rebuild them; the two
    // strings must match exactly.
    for (const blit::Kernels* k : blit::Available()) {
        benchmark::RegisterBenchmark((std::string("BltBlend/") + k->name).c_str(), BltBlendWith, k);
    }
    benchmark::RegisterBenchmark("SDL_BlitSurface_blend", SdlBlend);
    benchmark::RegisterBenchmark("pixman_OVER", PixmanOver);
    benchmark::RegisterBenchmark("memcpy", Memcpy);
    benchmark::RegisterBenchmark("Copy", Copy);
    for (const blit::Kernels* k : blit::Available()) {
        benchmark::RegisterBenchmark((std::string("StretchBltBlend2x/") + k->name).c_str(), StretchBlendWith, k);
    }
    benchmark::RegisterBenchmark("pixman_bilinear_2x", PixmanBilinear);
    for (const blit::Kernels* k : blit::Available()) {
        benchmark::RegisterBenchmark((std::string("TurnedBlend30/") + k->name).c_str(), TurnedBlendWith, k);
    }
    benchmark::RegisterBenchmark("UnturnedBlend", UnturnedBlend);
    benchmark::RegisterBenchmark("pixman_turned_nearest", PixmanTurnedNearest);
    benchmark::RegisterBenchmark("DrawString_40_chars", DrawString40);
    benchmark::RegisterBenchmark("typical_frame", Frame);
    // The table's rows are those of the kernel set that is active once all benchmarks have run.
    return RunWithRatios(argc, argv,
                         [](const RatioCollector& reporter) { PrintTable(reporter.times, blit::Active().name); });
}
