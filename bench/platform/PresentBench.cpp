// The present path of the SDL window, through the platform interface the
// engine uses: a still frame (empty update region), a message-window-sized
// change (800 × 150 at the bottom) and a whole-picture change, each in the
// 1× window (800 × 600), the 2× window (1600 × 1200) and full screen. The
// engine's own work per presented frame (the copy into the window image and
// the texture upload) is timed apart from the renderer's (clear, copy and
// SDL_RenderPresent); the run ends with the engine's cost at 2× and in full
// screen relative to 1×, which should stay within 1.1× since the renderer
// does all the scaling.
//
// Needs an X display (SDL's x11 driver): DISPLAY for 1× and full screen, and
// PK_BENCH_DISPLAY_2X for the 2× window when DISPLAY's screen is too small
// for it. scripts/present-bench.sh starts both under Xvfb.
//
//   build/bench/pk_present_bench [--benchmark_repetitions=3]

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bench/RatioCollector.h"
#include "platform/System.h"

namespace {

constexpr int32_t kW = 800, kH = 600;
// How long the X server gets after each presented frame.
constexpr uint32_t kSettleMs = 10;

enum class Form { One, Two, Full };
enum class Frame { Still, Message, Whole };

const char* FormName(Form f) { return f == Form::One ? "1x" : f == Form::Two ? "2x" : "full"; }
const char* FrameName(Frame f) { return f == Frame::Still ? "still" : f == Frame::Message ? "message" : "whole"; }

// The window of one form, kept across the calls Google Benchmark makes for
// one benchmark; a benchmark of another form makes a new one.
struct Window {
    std::unique_ptr<platform::System> sys;
    Form form = Form::One;
    std::string renderer, error;
    int drawableW = 0, drawableH = 0;
};

Window& Current() {
    static Window w;
    return w;
}

// Waits (handling the window's events as the engine would) until the
// drawable has the size the form asks for; false after two seconds.
bool Settle(platform::System& sys, int wantW, int wantH, int& w, int& h) {
    SDL_Renderer* r = SDL_GetRenderer(static_cast<SDL_Window*>(sys.NativeWindow()));
    for (int i = 0; i < 200; ++i) {
        platform::Event e;
        while (sys.PollEvent(e)) {
        }
        if (r && SDL_GetRendererOutputSize(r, &w, &h) == 0 && w == wantW && h == wantH) return true;
        SDL_Delay(10);
    }
    return false;
}

void Open(Form form) {
    Window& w = Current();
    if (w.sys && w.form == form) return;
    w.sys.reset();
    w.form = form;
    w.error.clear();
    // SDL reads DISPLAY when it starts, so each form starts SDL anew.
    static const std::string display = std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "";
    const char* twoX = std::getenv("PK_BENCH_DISPLAY_2X");
    setenv("DISPLAY", form == Form::Two && twoX && *twoX ? twoX : display.c_str(), 1);
    std::string error;
    w.sys = platform::CreateSdlSystem(error);
    if (!w.sys || !w.sys->CreateWindow("pk_present_bench", 0, 0, kW, kH)) {
        w.error = "no window: " + error;
        w.sys.reset();
        return;
    }
    platform::System& sys = *w.sys;
    sys.ShowWindow();
    int wantW = kW, wantH = kH;
    if (form == Form::Two) {
        sys.SetClientSize(2 * kW, 2 * kH);
        wantW = 2 * kW;
        wantH = 2 * kH;
    } else if (form == Form::Full) {
        platform::DisplayInfo d;
        sys.GetDesktop(d);
        sys.SetFullScreen(true);
        wantW = d.width;
        wantH = d.height;
    }
    if (!Settle(sys, wantW, wantH, w.drawableW, w.drawableH)) {
        w.error = "drawable " + std::to_string(w.drawableW) + "x" + std::to_string(w.drawableH) + ", not " +
                  std::to_string(wantW) + "x" + std::to_string(wantH) + " (screen too small?)";
        w.sys.reset();
        return;
    }
    SDL_RendererInfo info;
    SDL_Renderer* r = SDL_GetRenderer(static_cast<SDL_Window*>(sys.NativeWindow()));
    w.renderer = r && SDL_GetRendererInfo(r, &info) == 0 ? info.name : "?";
}

// Two pictures that differ in every pixel, presented in turn, so every
// presented rectangle carries changed pixels without the loop drawing.
struct Pictures {
    std::vector<uint32_t> a, b;
    Pictures() : a(static_cast<size_t>(kW) * kH), b(a.size()) {
        for (size_t i = 0; i < a.size(); ++i) {
            const auto v = static_cast<uint32_t>(i * 2654435761u);
            a[i] = 0xFF000000u | (v & 0xFFFFFFu);
            b[i] = 0xFF000000u | (~v & 0xFFFFFFu);
        }
    }
};

void BM_Present(benchmark::State& state, Form form, Frame frame) {
    Open(form);
    Window& w = Current();
    if (!w.sys) {
        state.SkipWithError(w.error.c_str());
        for (auto _ : state) {
        }
        return;
    }
    static const Pictures pictures;
    const platform::Rect message{0, kH - 150, kW, kH};
    const platform::Rect whole{0, 0, kW, kH};
    const platform::Rect* rect = frame == Frame::Message ? &message : frame == Frame::Whole ? &whole : nullptr;
    const int32_t count = rect ? 1 : 0;
    platform::System& sys = *w.sys;
    int64_t uploads0, presents0, uploadNs0, showNs0;
    sys.GetPresentCounts(uploads0, presents0);
    sys.GetPresentTimes(uploadNs0, showNs0);
    // A game presents every 30 ms, long after the renderer's threads and the
    // X server have finished the frame before. Reading one pixel back waits
    // for the renderer, and a pause for the server, so that neither runs
    // beside the next upload, as in no game.
    SDL_Renderer* renderer = SDL_GetRenderer(static_cast<SDL_Window*>(sys.NativeWindow()));
    const SDL_Rect onePixel{0, 0, 1, 1};
    uint32_t readBack = 0;
    bool odd = false;
    for (auto _ : state) {
        const std::vector<uint32_t>& p = odd ? pictures.b : pictures.a;
        odd = !odd;
        sys.Present(p.data(), kW, kH, kW * 4, rect, count);
        if (rect && renderer) {
            SDL_RenderReadPixels(renderer, &onePixel, SDL_PIXELFORMAT_ARGB8888, &readBack, 4);
            SDL_Delay(kSettleMs);
        }
    }
    int64_t uploads, presents, uploadNs, showNs;
    sys.GetPresentCounts(uploads, presents);
    sys.GetPresentTimes(uploadNs, showNs);
    const auto iterations = static_cast<double>(state.iterations());
    const double shown = static_cast<double>(presents - presents0);
    state.counters["uploads"] = static_cast<double>(uploads - uploads0) / iterations;
    state.counters["presents"] = shown / iterations;
    // Per presented frame; a still frame presents none and costs nothing here.
    state.counters["engine_us"] = shown > 0 ? static_cast<double>(uploadNs - uploadNs0) / shown / 1e3 : 0;
    state.counters["present_ms"] = shown > 0 ? static_cast<double>(showNs - showNs0) / shown / 1e6 : 0;
    state.SetLabel(w.renderer + " " + std::to_string(w.drawableW) + "x" + std::to_string(w.drawableH));
}

// Keeps the counters beside the times, for the table after the run.
class Collector : public RatioCollector {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs) {
            if (r.error_occurred || r.iterations == 0) continue;
            if (r.run_type == Run::RT_Aggregate && r.aggregate_name != "median") continue;
            for (const auto& c : r.counters) counters[r.run_name.function_name][c.first] = c.second.value;
            labels[r.run_name.function_name] = r.report_label;
        }
        RatioCollector::ReportRuns(runs);
    }
    double Counter(Form form, Frame frame, const char* name) const {
        auto it = counters.find(Name(form, frame));
        if (it == counters.end()) return 0;
        auto c = it->second.find(name);
        return c == it->second.end() ? 0 : c->second;
    }
    static std::string Name(Form form, Frame frame) {
        return std::string("Present/") + FormName(form) + "/" + FrameName(frame);
    }
    std::map<std::string, std::map<std::string, double>> counters;
    std::map<std::string, std::string> labels;
};

void PrintTable(const Collector& c) {
    const Form forms[] = {Form::One, Form::Two, Form::Full};
    std::printf("\nRenderer and drawable per form:");
    for (Form f : forms) {
        auto it = c.labels.find(Collector::Name(f, Frame::Whole));
        std::printf("  %s: %s", FormName(f), it == c.labels.end() ? "(not run)" : it->second.c_str());
    }
    std::printf("\n\nEngine cost per presented frame (copy into the window image + texture upload), us,\n"
                "and relative to 1x (goal: within 1.1x):\n");
    std::printf("%-8s %9s %9s %9s %8s %8s\n", "frame", "1x", "2x", "full", "2x/1x", "full/1x");
    for (Frame fr : {Frame::Message, Frame::Whole}) {
        const double one = c.Counter(Form::One, fr, "engine_us");
        const double two = c.Counter(Form::Two, fr, "engine_us");
        const double full = c.Counter(Form::Full, fr, "engine_us");
        std::printf("%-8s %9.1f %9.1f %9.1f %8.2f %8.2f\n", FrameName(fr), one, two, full, one > 0 ? two / one : 0,
                    one > 0 ? full / one : 0);
    }
    std::printf("\nRenderer cost per presented frame (clear, copy, SDL_RenderPresent), ms:\n");
    std::printf("%-8s %9s %9s %9s\n", "frame", "1x", "2x", "full");
    for (Frame fr : {Frame::Message, Frame::Whole})
        std::printf("%-8s %9.2f %9.2f %9.2f\n", FrameName(fr), c.Counter(Form::One, fr, "present_ms"),
                    c.Counter(Form::Two, fr, "present_ms"), c.Counter(Form::Full, fr, "present_ms"));
    std::printf("\nStill frame, uploads and presents per frame (goal: 0):");
    for (Form f : forms)
        std::printf("  %s %g/%g", FormName(f), c.Counter(f, Frame::Still, "uploads"),
                    c.Counter(f, Frame::Still, "presents"));
    std::printf("\n");
}

}  // namespace

int main(int argc, char** argv) {
    // The benchmark is for X11 (Xvfb in scripts/present-bench.sh).
    setenv("SDL_VIDEODRIVER", "x11", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) {
        std::printf("pk_present_bench: no X display (DISPLAY is not set), nothing measured\n");
        return 0;
    }
    {
        std::string error;
        auto probe = platform::CreateSdlSystem(error);
        if (!probe || !probe->CreateWindow("pk_present_bench", 0, 0, kW, kH)) {
            std::printf("pk_present_bench: X display %s is not usable (%s), nothing measured\n", display,
                        error.empty() ? SDL_GetError() : error.c_str());
            return 0;
        }
    }
    for (Form form : {Form::One, Form::Two, Form::Full})
        for (Frame frame : {Frame::Still, Frame::Message, Frame::Whole})
            benchmark::RegisterBenchmark(Collector::Name(form, frame).c_str(), BM_Present, form, frame)
                ->UseRealTime()
                ->Unit(benchmark::kMicrosecond);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    Collector reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    Current().sys.reset();
    PrintTable(reporter);
    benchmark::Shutdown();
    return 0;
}
