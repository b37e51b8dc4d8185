// The save data against the plain operations doing the same work.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "bench/RatioCollector.h"
#include "graphics/image/DIBImage.h"
#include "platform/headless/HeadlessSystem.h"
#include "save/SaveData.h"
#include "tests/support/FakeMainWindow.h"

namespace {

// The 30 ms frame in seconds. PrintTable divides a CPU time in seconds by it, so 0.3 ms per
// iteration prints as 0.0003 / 0.030 * 100 = 1 % of a frame.
constexpr double kFrame = 0.030;

// A save data on a fresh write directory, with a quick save's contents:
// the standard thumbnail, a 4 KiB state and 50 read-text records of 1 KiB.
struct Rig {
    // The headless system is set before the main window and save data are built, and the
    // destructor clears it only after both have been released, the reverse order.
    Rig() {
        char pattern[] = "/tmp/pk_save_bench_XXXXXX";
        // mkdtemp replaces the XXXXXX of pattern in place, so dir takes the created directory's
        // name; if mkdtemp fails, dir is /tmp.
        dir = mkdtemp(pattern) ? pattern : "/tmp";
        platform::SetSystem(&sys);
        window = std::make_unique<pktest::FakeMainWindow>(
            CStartup{dir + "/", dir + "/", CGameConfig::Defaults(), CAppOptions{}});
        save = std::make_unique<CSaveData>();
        save->Initialize();
        save->ThumbnailMode() = 30;
        save->CreateSaveSum(nullptr);
        save->StateSize() = 4096;
        for (int i = 0; i < 50; ++i) {
            save->SetSnrName(("SCENE" + std::to_string(i)).c_str());
            save->SetKidokuFlag(8000);
        }
        save->MakeSaveDirectory();
    }
    ~Rig() {
        save.reset();
        window.reset();
        platform::SetSystem(nullptr);
        // The path is wrapped in single quotes for the shell; a failed removal is only reported on
        // stderr.
        std::string cmd = "rm -rf '" + dir + "'";
        if (std::system(cmd.c_str()) != 0) std::fprintf(stderr, "could not remove %s\n", dir.c_str());
    }
    std::string dir;
    platform::HeadlessSystem sys{platform::HeadlessOptions{}};
    std::unique_ptr<pktest::FakeMainWindow> window;
    std::unique_ptr<CSaveData> save;
};

// A function-local static, built on first use by whichever benchmark runs first and shared by all
// the rest, so slots and files written by one benchmark stay for the next.
Rig& TheRig() {
    static Rig rig;
    return rig;
}

void LPT_MainThread(benchmark::State& state) {
    Rig& rig = TheRig();
    // Only PostConfig is timed; FlushConfig runs once after the loop, outside the measured
    // iterations.
    for (auto _ : state) rig.save->PostConfig();
    rig.save->FlushConfig();
}
BENCHMARK(LPT_MainThread);

void QuickSave_Ours(benchmark::State& state) {
    Rig& rig = TheRig();
    for (auto _ : state) benchmark::DoNotOptimize(rig.save->SaveGame(0));
}
BENCHMARK(QuickSave_Ours);

// The same bytes the same way with nothing around them.
void QuickSave_BareCalls(benchmark::State& state) {
    Rig& rig = TheRig();
    std::vector<uint8_t> bytes;
    // The slot bytes are built once, outside the loop, so the loop measures only the file work a
    // save does with them.
    rig.save->BuildSlotBytes(bytes);
    const std::string path = rig.dir + "/SAVE/GAME00.SAV", tmp = path + ".tmp";
    for (auto _ : state) {
        // Each iteration writes a temporary file, flushes it, renames it over GAME00.SAV and then
        // flushes the SAVE directory so the rename itself is on disk.
        const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        benchmark::DoNotOptimize(::write(fd, bytes.data(), bytes.size()));
        ::fsync(fd);
        ::close(fd);
        ::rename(tmp.c_str(), path.c_str());
        const int d = ::open((rig.dir + "/SAVE").c_str(), O_RDONLY | O_DIRECTORY);
        ::fsync(d);
        ::close(d);
    }
}
BENCHMARK(QuickSave_BareCalls);

// The two fsyncs of a save alone (file and directory).
void QuickSave_FsyncsAlone(benchmark::State& state) {
    Rig& rig = TheRig();
    const std::string path = rig.dir + "/SAVE/GAME00.SAV";
    for (auto _ : state) {
        // Opened without O_CREAT or O_TRUNC and nothing written, so only the two flushes and their
        // opens and closes are timed; the file comes from an earlier save into slot 0.
        const int fd = ::open(path.c_str(), O_WRONLY);
        ::fsync(fd);
        ::close(fd);
        const int d = ::open((rig.dir + "/SAVE").c_str(), O_RDONLY | O_DIRECTORY);
        ::fsync(d);
        ::close(d);
    }
}
BENCHMARK(QuickSave_FsyncsAlone);

void Scramble1MiB_Ours(benchmark::State& state) {
    std::vector<uint8_t> buffer(1 << 20, 7);
    CSaveData::Scramble(buffer.data(), buffer.size(), "Pelkora");  // the key stream is made once
    for (auto _ : state) {
        // Scramble is given one buffer, so each iteration reworks the same 1 MiB in place;
        // ClobberMemory keeps those writes from being optimized away.
        CSaveData::Scramble(buffer.data(), buffer.size(), "Pelkora");
        benchmark::ClobberMemory();
    }
}
BENCHMARK(Scramble1MiB_Ours);

void Scramble1MiB_Memcpy(benchmark::State& state) {
    // The same 1 MiB copied once per iteration, the baseline for the scramble ratio in PrintTable.
    std::vector<uint8_t> a(1 << 20, 7), b(1 << 20);
    for (auto _ : state) {
        std::memcpy(b.data(), a.data(), a.size());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(Scramble1MiB_Memcpy);

void LoadGame_CheckAndParse(benchmark::State& state) {
    Rig& rig = TheRig();
    std::vector<uint8_t> bytes;
    rig.save->BuildSlotBytes(bytes);
    for (auto _ : state) benchmark::DoNotOptimize(rig.save->LoadSlotBytes(bytes.data(), bytes.size()));
}
BENCHMARK(LoadGame_CheckAndParse);

void GetSubTitle_PageOf14(benchmark::State& state) {
    Rig& rig = TheRig();
    // Slots 1 to 14 are saved before timing, so each GetSubTitle call reads a real slot.
    for (int32_t slot = 1; slot <= 14; ++slot) rig.save->SaveGame(slot);
    for (auto _ : state) {
        for (int32_t slot = 1; slot <= 14; ++slot) {
            char subtitle[64];
            CDIBImage* thumb = nullptr;
            uint64_t time = 0;
            rig.save->GetSubTitle(slot, subtitle, &thumb, &time);
            // GetSubTitle returns a thumbnail image that the caller owns, so it is deleted on
            // every call.
            delete thumb;
        }
    }
}
BENCHMARK(GetSubTitle_PageOf14);

// A line is printed only when every time it uses is above zero, which also keeps each ratio from
// dividing by zero.
void PrintTable(const RatioCollector& t) {
    auto get = [&t](const char* n) { return t.Time(n); };
    std::printf("\nSave data (CPU time):\n");
    if (get("LPT_MainThread") > 0)
        std::printf("  LPT main-thread share (CONFIG.SAV bytes, 50 x 1 KiB records) %6.3f %% of a frame (goal: under 2 %%)\n",
                    get("LPT_MainThread") / kFrame * 100);
    if (get("QuickSave_Ours") > 0 && get("QuickSave_BareCalls") > 0)
        std::printf("  quick save, ours / bare calls                                %6.3fx   (goal: at most 1.2x)\n",
                    get("QuickSave_Ours") / get("QuickSave_BareCalls"));
    if (get("QuickSave_FsyncsAlone") > 0)
        std::printf("  the two fsyncs alone                                         %6.3f ms\n", get("QuickSave_FsyncsAlone") * 1e3);
    if (get("Scramble1MiB_Ours") > 0 && get("Scramble1MiB_Memcpy") > 0)
        std::printf("  scramble 1 MiB / memcpy                                      %6.3fx   (goal: at most 4x)\n",
                    get("Scramble1MiB_Ours") / get("Scramble1MiB_Memcpy"));
    if (get("LoadGame_CheckAndParse") > 0)
        std::printf("  LoadGame check and parse                                     %6.3f %% of a frame (goal: under 5 %%)\n",
                    get("LoadGame_CheckAndParse") / kFrame * 100);
    if (get("GetSubTitle_PageOf14") > 0)
        std::printf("  GetSubTitle, a page of 14 slots                              %6.3f %% of a frame (goal: under 10 %%)\n",
                    get("GetSubTitle_PageOf14") / kFrame * 100);
}

}  // namespace

int main(int argc, char** argv) { return RunWithRatios(argc, argv, PrintTable); }
