// The message window's drawing. UpdateTextImage of a full page (75
// characters, each drawn into its block and baked against the window base)
// side by side with the images library's DrawString of the same text in
// one call; and the window's whole frame (input, Move and Draw onto an
// 800 x 600 picture) while typing two new characters a frame and while
// showing a whole page at once (skip), as a share of the 30 ms frame.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>

#include "bench/RatioCollector.h"
#include "graphics/image/DIBImage.h"
#include "tests/message/MesWndRig.h"

namespace {

constexpr int32_t kPage = 75;  // three lines of 25 full-width characters

class BenchWnd : public CDIBMesWnd {
public:
    BenchWnd() : CDIBMesWnd(nullptr) {}
    using CDIBMesWnd::UpdateTextImage;
};

// A started, open window with a full page laid out (and not yet typed).
struct Page {
    mesrig::Rig rig;
    BenchWnd* wnd = nullptr;
    bool ok = false;
    Page() {
        wnd = new BenchWnd;
        ok = rig.Start(wnd);
        if (!ok) return;
        rig.OpenNow();
        rig.Message(mesrig::Kana(kPage));
    }
};

void BM_UpdateTextImage(benchmark::State& state) {
    Page page;
    if (!page.ok) return state.SkipWithError("the window could not be made");
    // Record 0 is the clear; the characters follow.
    for (auto _ : state) page.wnd->UpdateTextImage(1, kPage, true);
    state.counters["chars"] = kPage;
}

void BM_DrawStringOneCall(benchmark::State& state) {
    const std::string text = mesrig::Kana(kPage);
    CDIBImage image;
    // Wide enough that no character is clipped away.
    if (!image.Create(kPage * 24 + 8, 30)) return state.SkipWithError("no image");
    // "ＭＳ ゴシック", as the window selects it.
    if (!image.BeginDrawString(CMesTextBuffer::GetFontFace(0), 24, 400, false, false, false, 0)) {
        return state.SkipWithError("no font");
    }
    for (auto _ : state) image.DrawString(0, 0, 0xFFFFFFFFu, text.c_str());
}

// Frames that type two new characters each (text speed 171: 67 characters
// a second, 20 tenths a 30 ms frame).
void BM_FrameTyping(benchmark::State& state) {
    mesrig::Rig rig;
    if (!rig.Start()) return state.SkipWithError("the window could not be made");
    rig.OpenNow();
    rig.save.Config().textSpeed = 171;
    CDIBImage target;
    target.Create(800, 600);
    const std::string text = mesrig::Kana(kPage);
    rig.Message(text);
    for (auto _ : state) {
        if (rig.Wnd().IsWaitIconShown()) {
            state.PauseTiming();
            rig.Tap(platform::Key::LButton);
            rig.Frame();
            rig.Frame();
            rig.Message(text);
            rig.Frame();  // the first frame of a run draws nothing yet
            state.ResumeTiming();
        }
        rig.Frame();
        rig.Wnd().Draw(&target);
    }
}

// A whole page at once: the message starts and is shown, skipped and ended
// in one frame.
void BM_FrameSkipPage(benchmark::State& state) {
    mesrig::Rig rig;
    if (!rig.Start()) return state.SkipWithError("the window could not be made");
    rig.OpenNow();
    rig.save.Config().skipMode = 0;
    rig.Wnd().SetMesSkip(true);
    CDIBImage target;
    target.Create(800, 600);
    const std::string text = mesrig::Kana(kPage);
    for (auto _ : state) {
        rig.Message(text);
        rig.Frame();
        rig.Wnd().Draw(&target);
    }
    if (rig.Wnd().IsEnd()) state.SkipWithError("the skipped page did not end in its frame");
}

}  // namespace

BENCHMARK(BM_UpdateTextImage);
BENCHMARK(BM_DrawStringOneCall);
BENCHMARK(BM_FrameTyping);
BENCHMARK(BM_FrameSkipPage);

int main(int argc, char** argv) {
    return RunWithRatios(argc, argv, [](const RatioCollector& reporter) {
        auto get = [&reporter](const char* name) { return reporter.Time(name); };
        const double ours = get("BM_UpdateTextImage"), theirs = get("BM_DrawStringOneCall");
        std::printf("\nA full page of %d characters:\n", kPage);
        if (ours > 0 && theirs > 0) {
            std::printf("  %-40s %8.1f us\n  %-40s %8.1f us   ours / DrawString %5.2f\n", "UpdateTextImage", ours * 1e6,
                        "DrawString, one call", theirs * 1e6, ours / theirs);
        }
        std::printf("The window's frame, as a share of 30 ms:\n");
        if (get("BM_FrameTyping") > 0) {
            std::printf("  %-40s %8.1f us   %5.2f %%   (goal < 2 %%)\n", "typing, two new characters",
                        get("BM_FrameTyping") * 1e6, get("BM_FrameTyping") / 0.03 * 100);
        }
        if (get("BM_FrameSkipPage") > 0) {
            std::printf("  %-40s %8.1f us   %5.2f %%   (goal < 10 %%)\n", "a whole page at once (skip)",
                        get("BM_FrameSkipPage") * 1e6, get("BM_FrameSkipPage") / 0.03 * 100);
        }
    });
}
