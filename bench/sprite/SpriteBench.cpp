// Decoding an 800 × 600 picture from each MGD encoding against libpng
// decoding the same picture from a plain PNG, and looking names up in an
// archive of 10 000 entries against a hash map. Real pictures from Debian's
// libsixel-examples, scaled to the screen size. The run ends with the
// ratios of each engine path to its rival.
//
//   build/bench/pk_sprite_bench [--benchmark_min_time=...]

#include <benchmark/benchmark.h>
#include <png.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "graphics/sprite/DIBSprite.h"
#include "graphics/sprite/MgdFormat.h"
#include "platform/Files.h"
#include "platform/Paths.h"
#include "platform/Sjis.h"
#include "resources/ArchiveFormat.h"
#include "resources/FileJoin.h"
#include "tools/mgdconv/PngFile.h"

namespace {

// The benchmarks all decode at this size, and Scale stretches every source picture to it.
constexpr int32_t kWidth = 800, kHeight = 600;
// Source file names are appended to this directory path.
const char kImages[] = "/usr/share/doc/libsixel-examples/examples/images/";

// Bilinear scaling of a picture to the screen size.
std::vector<uint32_t> Scale(const std::vector<uint32_t>& src, int32_t sw, int32_t sh) {
    std::vector<uint32_t> out(static_cast<size_t>(kWidth) * kHeight);
    for (int32_t y = 0; y < kHeight; ++y) {
        // Maps the centre of each output pixel into the source. For sh = 300: y = 0 gives −0.25,
        // which truncates to row 0 with weight clamped to 0; y = 599 gives 299.25, where y0 and y1
        // are both clamped to row 299, so edge rows repeat.
        const double fy = (y + 0.5) * sh / kHeight - 0.5;
        const int32_t y0 = std::clamp(static_cast<int32_t>(fy), 0, sh - 1), y1 = std::min(y0 + 1, sh - 1);
        const double wy = std::clamp(fy - y0, 0.0, 1.0);
        for (int32_t x = 0; x < kWidth; ++x) {
            const double fx = (x + 0.5) * sw / kWidth - 0.5;
            const int32_t x0 = std::clamp(static_cast<int32_t>(fx), 0, sw - 1), x1 = std::min(x0 + 1, sw - 1);
            const double wx = std::clamp(fx - x0, 0.0, 1.0);
            uint32_t p = 0;
            // Each of the four 8-bit channels, alpha included, is interpolated on its own at
            // shifts 0, 8, 16 and 24, and rounded with +0.5.
            for (int c = 0; c < 32; c += 8) {
                auto at = [&](int32_t xx, int32_t yy) { return static_cast<double>(src[static_cast<size_t>(yy) * sw + xx] >> c & 0xFF); };
                const double v = (at(x0, y0) * (1 - wx) + at(x1, y0) * wx) * (1 - wy) +
                                 (at(x0, y1) * (1 - wx) + at(x1, y1) * wx) * wy;
                p |= static_cast<uint32_t>(v + 0.5) << c;
            }
            out[static_cast<size_t>(y) * kWidth + x] = p;
        }
    }
    return out;
}

struct Picture {
    std::vector<uint32_t> pixels;
    // Keyed by the encoding constant, with one entry for each of kMgdStored, kMgdSGD and kMgdPNG.
    std::map<uint16_t, std::vector<uint8_t>> mgd;  // by encoding
    std::vector<uint8_t> png;                      // a plain PNG of the same picture
};

// Caches each picture in a static map, so it is read, scaled and encoded only once, on first use.
// References stay valid because std::map does not move entries on insert.
const Picture& GetPicture(const std::string& file) {
    static std::map<std::string, Picture> pictures;
    auto it = pictures.find(file);
    if (it != pictures.end()) return it->second;
    // The entry is created before the file is read, but a failed read exits the process, so a
    // half-built entry is never returned.
    Picture& p = pictures[file];
    int32_t w, h;
    std::vector<uint32_t> src;
    std::string why;
    if (!ReadPngRgba(kImages + file, w, h, src, why)) {
        std::fprintf(stderr, "cannot read %s: %s\n", file.c_str(), why.c_str());
        std::exit(1);
    }
    p.pixels = Scale(src, w, h);
    // A single cell covering the whole 800 × 600 picture.
    MgdCell whole;
    whole.width = kWidth;
    whole.height = kHeight;
    for (uint16_t e : {kMgdStored, kMgdSGD, kMgdPNG}) {
        BuildMgd(e, kWidth, kHeight, p.pixels.data(), {whole}, 4, p.mgd[e], why);
    }
    // A plain PNG of the same scaled pixels, used as input for the libpng rival.
    EncodeMgdPNG(p.pixels.data(), kWidth, kHeight, p.png);
    return p;
}

void DecodeMgd(benchmark::State& state, const std::string& file, uint16_t encoding) {
    const std::vector<uint8_t>& mgd = GetPicture(file).mgd.at(encoding);
    // One sprite is reused, and each iteration decodes the whole MGD again into it. The bytes
    // counter records the encoded size.
    CDIBSprite sprite;
    for (auto _ : state) {
        if (!sprite.ReadMemory("BENCH", mgd.data(), mgd.size())) state.SkipWithError("decode failed");
        benchmark::DoNotOptimize(sprite.GetPixels());
    }
    state.counters["bytes"] = static_cast<double>(mgd.size());
}

// What a user would write with libpng: its simplified reader into BGRA.
void DecodeLibpng(benchmark::State& state, const std::string& file) {
    const std::vector<uint8_t>& png = GetPicture(file).png;
    std::vector<uint8_t> out(static_cast<size_t>(kWidth) * kHeight * 4);
    for (auto _ : state) {
        png_image image;
        // libpng's simplified API needs the struct zeroed and its version set before begin_read.
        std::memset(&image, 0, sizeof image);
        image.version = PNG_IMAGE_VERSION;
        if (!png_image_begin_read_from_memory(&image, png.data(), png.size())) state.SkipWithError("libpng failed");
        image.format = PNG_FORMAT_BGRA;
        // A row stride of 0 lets libpng use the packed width × 4 bytes, which matches the size of
        // out.
        if (!png_image_finish_read(&image, nullptr, out.data(), 0, nullptr)) state.SkipWithError("libpng failed");
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["bytes"] = static_cast<double>(png.size());
}

// ---------------------------------------------------------------- lookups

constexpr int32_t kEntries = 10000;

// Gives each index a distinct name, because i % 5 and i / 5 together recover i. For example, i = 7
// gives "EV0001_B.MGD". The longest name, "SYS_1999_C.MGD", is 14 characters.
std::string EntryName(int32_t i) {
    static const char* const kPrefixes[] = {"BG", "CG_", "EV", "SYS_", "ST"};
    char name[32];
    std::snprintf(name, sizeof name, "%s%04d_%c.MGD", kPrefixes[i % 5], i / 5, 'A' + i % 3);
    return name;
}

// An FJSYS archive of 10 000 names, in lookup order or (another tool's
// collation) reversed, written to a temporary directory.
struct Archive {
    std::string dir;
    CFileJoin sorted, reversed;
    std::unordered_map<std::string, int32_t> map;  // the rival: upper-cased names
    Archive() {
        const std::string root = platform::TemporaryDirectory();
        std::string templ = root + "/pk-bench-XXXXXX";
        // If mkdtemp fails, the files are written straight into the temporary root.
        dir = mkdtemp(templ.data()) ? templ : root;
        std::vector<ArchiveEntryInfo> entries;
        // Every entry is one byte long.
        for (int32_t i = 0; i < kEntries; ++i) entries.push_back({EntryName(i), 1});
        SortArchiveEntries(entries);
        std::vector<uint8_t> header;
        std::vector<uint64_t> offsets;
        std::string why;
        LayoutArchive(kArchiveFJSYS, entries, header, offsets, why);
        // Appends one filler byte per entry, matching the size of 1 given to each entry.
        header.resize(header.size() + kEntries, 0x55);
        platform::WriteFileAtomic(dir + "/SORTED", header.data(), header.size());
        std::vector<uint8_t> reversedBytes = header;
        // Swaps record i with record kEntries − 1 − i, so only the record table after the fixed
        // header is reversed; the bytes after the table are copied as they are.
        for (int32_t i = 0; i < kEntries; ++i) {
            std::memcpy(&reversedBytes[kFJSYSHeaderSize + kFJSYSRecordSize * i],
                        &header[kFJSYSHeaderSize + kFJSYSRecordSize * (kEntries - 1 - i)], kFJSYSRecordSize);
        }
        platform::WriteFileAtomic(dir + "/REVERSED", reversedBytes.data(), reversedBytes.size());
        sorted.Initialize(dir.c_str(), "SORTED", ".MGD");
        reversed.Initialize(dir.c_str(), "REVERSED", ".MGD");
        // The rival map is keyed by upper-cased name, and its value is the entry's index in sorted
        // order.
        for (int32_t i = 0; i < kEntries; ++i) map.emplace(Upper(entries[i].name), i);
    }
    // Runs at exit because the Archive is a function-local static. The archives are released
    // before their files and the directory are removed.
    ~Archive() {
        sorted.Release();
        reversed.Release();
        platform::RemoveFile(dir + "/SORTED");
        platform::RemoveFile(dir + "/REVERSED");
        ::rmdir(dir.c_str());
    }
    static std::string Upper(std::string s) {
        for (char& c : s) c = static_cast<char>(platform::AsciiUpper(static_cast<uint8_t>(c)));
        return s;
    }
};

Archive& GetArchive() {
    static Archive archive;
    return archive;
}

// Names asked for: hits in lower case (as scripts write them), or misses
// spread over the whole range.
std::vector<std::string> Queries(bool hits) {
    std::vector<std::string> q;
    for (int32_t i = 0; i < 1024; ++i) {
        const int32_t n = (i * 7919) % kEntries;
        // A miss puts 'X' at position 3, for example "EV0001_B.MGD" becomes "EV0X001_B.MGD". Every
        // generated name has a digit or '_' at position 3, so the query can never match.
        std::string name = hits ? EntryName(n) : EntryName(n).insert(3, "X");
        // The query is lower-cased by hand with +32, so the lookups must match regardless of case.
        for (char& c : name) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
        q.push_back(name);
    }
    return q;
}

void LookupEngine(benchmark::State& state, bool hits, bool reversed) {
    CFileJoin& join = reversed ? GetArchive().reversed : GetArchive().sorted;
    const std::vector<std::string> names = Queries(hits);
    size_t i = 0;
    for (auto _ : state) {
        // & 1023 cycles through the 1024 queries. Every answer is checked against hits, so a wrong
        // result marks the run as failed.
        const int32_t index = join.FileSearch(names[i++ & 1023].c_str(), true);
        if ((index >= 0) != hits) state.SkipWithError("wrong answer");
        benchmark::DoNotOptimize(index);
    }
}

// Open and Close as every user calls them (name completion included).
void OpenEngine(benchmark::State& state, bool hits) {
    CFileJoin& join = GetArchive().sorted;
    std::vector<std::string> names = Queries(hits);
    // Drops the four-character ".mgd", because Open is given the name without its extension.
    for (std::string& n : names) n.erase(n.size() - 4);  // without the extension
    size_t i = 0;
    for (auto _ : state) {
        const bool found = join.Open(names[i++ & 1023].c_str());
        if (found != hits) state.SkipWithError("wrong answer");
        join.Close();
    }
}

void LookupMap(benchmark::State& state, bool hits) {
    const auto& map = GetArchive().map;
    const std::vector<std::string> names = Queries(hits);
    size_t i = 0;
    for (auto _ : state) {
        // The rival pays for upper-casing each query into a new string, which is the same
        // case-folding work the engine does.
        const auto it = map.find(Archive::Upper(names[i++ & 1023]));
        if ((it != map.end()) != hits) state.SkipWithError("wrong answer");
        benchmark::DoNotOptimize(it);
    }
}

void Register() {
    for (const char* file : {"snake.png", "vimperator3.png"}) {
        const std::string f = file;
        benchmark::RegisterBenchmark(("decode/" + f + "/stored").c_str(), DecodeMgd, f, kMgdStored);
        benchmark::RegisterBenchmark(("decode/" + f + "/sgd").c_str(), DecodeMgd, f, kMgdSGD);
        benchmark::RegisterBenchmark(("decode/" + f + "/mgd-png").c_str(), DecodeMgd, f, kMgdPNG);
        benchmark::RegisterBenchmark(("decode/" + f + "/libpng").c_str(), DecodeLibpng, f);
    }
    for (bool hits : {true, false}) {
        const std::string kind = hits ? "hit" : "miss";
        benchmark::RegisterBenchmark(("lookup/" + kind + "/engine").c_str(), LookupEngine, hits, false);
        benchmark::RegisterBenchmark(("lookup/" + kind + "/engine-other-order").c_str(), LookupEngine, hits, true);
        benchmark::RegisterBenchmark(("lookup/" + kind + "/engine-open").c_str(), OpenEngine, hits);
        benchmark::RegisterBenchmark(("lookup/" + kind + "/unordered_map").c_str(), LookupMap, hits);
    }
}

// Collects each benchmark's time per iteration for the ratios.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    // CPU nanoseconds per iteration, keyed by benchmark name. Aggregate rows are skipped, so with
    // repetitions the last repetition's value is the one kept.
    std::map<std::string, double> ns;
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs) {
            if (r.run_type == Run::RT_Iteration && r.iterations > 0) {
                ns[r.benchmark_name()] = r.cpu_accumulated_time * 1e9 / static_cast<double>(r.iterations);
            }
        }
        // Forwards to the console reporter so the usual output still appears.
        ConsoleReporter::ReportRuns(runs);
    }
};

}  // namespace

int main(int argc, char** argv) {
    // Initialize must parse the flags before Register, because the benchmark names are built at
    // run time.
    benchmark::Initialize(&argc, argv);
    Register();
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    auto ratio = [&](const std::string& a, const std::string& b) {
        // A ratio is skipped when either benchmark did not run, for example when it was filtered
        // out.
        if (!reporter.ns.count(a) || !reporter.ns.count(b)) return;
        std::printf("%-40s / %-32s = %6.3f\n", a.c_str(), b.c_str(), reporter.ns[a] / reporter.ns[b]);
    };
    std::printf("\nCPU time ratios (below 1: the engine is faster)\n");
    for (const char* file : {"snake.png", "vimperator3.png"}) {
        const std::string base = std::string("decode/") + file + "/";
        for (const char* e : {"stored", "sgd", "mgd-png"}) ratio(base + e, base + "libpng");
    }
    for (const char* kind : {"hit", "miss"}) {
        const std::string base = std::string("lookup/") + kind + "/";
        for (const char* e : {"engine", "engine-other-order", "engine-open"}) ratio(base + e, base + "unordered_map");
    }
    std::printf("\nSize of each encoding against stored\n");
    for (const char* file : {"snake.png", "vimperator3.png"}) {
        // Uses the cached picture, or builds it now if the decode benchmarks were filtered out.
        // Each size is shown as a percentage of the stored encoding.
        const Picture& p = GetPicture(file);
        const double stored = static_cast<double>(p.mgd.at(kMgdStored).size());
        std::printf("%-16s sgd %5.1f %%   mgd-png %5.1f %%   plain png %5.1f %%\n", file,
                    100.0 * static_cast<double>(p.mgd.at(kMgdSGD).size()) / stored,
                    100.0 * static_cast<double>(p.mgd.at(kMgdPNG).size()) / stored,
                    100.0 * static_cast<double>(p.png.size()) / stored);
    }
    benchmark::Shutdown();
    return 0;
}
