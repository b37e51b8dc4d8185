// Laying out one full message of real prose (about 250 full-width characters
// over several pages, from Debian's Japanese FAQ) against what a program
// would otherwise use to find Japanese line breaks: ICU's strict line-break
// iterator over the same text. The run ends with the ratio and the cost per
// message.

#include <benchmark/benchmark.h>
#include <unicode/brkiter.h>
#include <unicode/locid.h>
#include <unicode/ucnv.h>
#include <unicode/unistr.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bench/RatioCollector.h"
#include "message/MesTextBuffer.h"
#include "platform/Sjis.h"
#include "tests/message/Prose.h"

namespace {

// Real paragraphs that are mostly Japanese, joined up to a message of at
// most 507 bytes (about 250 full-width characters), cut where a character
// may begin a line.
const std::string& Message() {
    static const std::string text = [] {
        std::string joined;
        for (const std::string& p : prose::LoadParagraphs(40)) {
            size_t doubleBytes = 0;
            for (size_t i = 0; i < p.size();) {
                const size_t len = platform::SjisCharLength(p.c_str(), i);
                doubleBytes += len == 2 ? 2 : 0;
                i += len;
            }
            if (doubleBytes * 10 < p.size() * 9) continue;
            joined += p;
            if (joined.size() > 600) break;
        }
        const std::vector<std::string> pieces = prose::SplitForItems(joined, 507);
        return pieces.empty() ? std::string() : pieces.front();
    }();
    return text;
}

void BM_Convert(benchmark::State& state) {
    const std::string& text = Message();
    if (text.empty()) return state.SkipWithError("debian-faq-ja is not installed");
    CMesTextBuffer buf;
    buf.Initialize();
    MesTextSettings& s = buf.Settings();
    s.left = 8, s.top = 8, s.right = 645, s.bottom = 116;
    s.fontSize = 24, s.lineSpacing = 4, s.charSpacing = 1;
    s.kinsoku = s.down = 1;
    OutItem items[3] = {};
    items[0].code = FUNC_CLEAR;
    items[1].isString = 1;
    std::memcpy(items[1].text, text.data(), text.size());
    items[2].code = FUNC_CLICK;
    std::vector<PutRecord> out(512);
    int64_t words = 0;
    for (auto _ : state) {
        buf.Convert(items, 3, out.data(), 512);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    for (const PutRecord& r : out) {
        if (r.kind == PUT_NULL) break;
        words += r.kind == PUT_WORD;
    }
    state.counters["chars"] = static_cast<double>(words);
}

std::unique_ptr<icu::BreakIterator> StrictJapanese() {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::BreakIterator> it(icu::BreakIterator::createLineInstance(icu::Locale("ja@lb=strict"), status));
    return U_SUCCESS(status) ? std::move(it) : nullptr;
}

// ICU over text already in UTF-16: the break opportunities alone.
void BM_IcuLineBreak(benchmark::State& state) {
    const std::string& text = Message();
    if (text.empty()) return state.SkipWithError("debian-faq-ja is not installed");
    auto it = StrictJapanese();
    if (!it) return state.SkipWithError("no ICU line-break iterator");
    const icu::UnicodeString u(text.data(), static_cast<int32_t>(text.size()), "cp932");
    int32_t breaks = 0;
    for (auto _ : state) {
        it->setText(u);
        breaks = 0;
        for (int32_t p = it->first(); p != icu::BreakIterator::DONE; p = it->next()) ++breaks;
        benchmark::DoNotOptimize(breaks);
    }
    state.counters["breaks"] = breaks;
}

// ICU as the engine would have to use it: from the script's Shift-JIS.
void BM_IcuLineBreakFromSjis(benchmark::State& state) {
    const std::string& text = Message();
    if (text.empty()) return state.SkipWithError("debian-faq-ja is not installed");
    auto it = StrictJapanese();
    UErrorCode status = U_ZERO_ERROR;
    UConverter* conv = ucnv_open("cp932", &status);
    if (!it || U_FAILURE(status)) return state.SkipWithError("no ICU line-break iterator or converter");
    std::vector<UChar> u16(text.size() + 1);
    for (auto _ : state) {
        status = U_ZERO_ERROR;
        const int32_t n = ucnv_toUChars(conv, u16.data(), static_cast<int32_t>(u16.size()), text.data(),
                                        static_cast<int32_t>(text.size()), &status);
        icu::UnicodeString u(false, u16.data(), n);
        it->setText(u);
        int32_t breaks = 0;
        for (int32_t p = it->first(); p != icu::BreakIterator::DONE; p = it->next()) ++breaks;
        benchmark::DoNotOptimize(breaks);
    }
    ucnv_close(conv);
}


}  // namespace

BENCHMARK(BM_Convert);
BENCHMARK(BM_IcuLineBreak);
BENCHMARK(BM_IcuLineBreakFromSjis);

int main(int argc, char** argv) {
    return RunWithRatios(argc, argv, [](const RatioCollector& reporter) {
        auto get = [&reporter](const char* name) { return reporter.Time(name); };
        const double ours = get("BM_Convert");
        std::printf("\nOne message of %zu bytes of real prose:\n", Message().size());
        if (ours > 0) std::printf("  %-48s %7.2f us   (goal < 20 us)\n", "Convert (layout with kinsoku)", ours * 1e6);
        for (const char* name : {"BM_IcuLineBreak", "BM_IcuLineBreakFromSjis"}) {
            if (ours > 0 && get(name) > 0) {
                std::printf("  %-48s %7.2f us   their time / ours %5.2f\n", name, get(name) * 1e6, get(name) / ours);
            }
        }
    });
}
