// Writes the snapshot fuzzer's seeds: the interpreter-state buffer as each
// load point of the shared game's scenario left it.
//   fuzz_snapshot_seeds DIR

#include <cstdio>
#include <string>
#include <vector>

#include "base/MainWindow.h"
#include "fuzz/snapshot/SnapshotGame.h"
#include "harness/GameHarness.h"
#include "save/SaveData.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: fuzz_snapshot_seeds DIR\n");
        return 2;
    }
    const std::string dir = argv[1];
    CGameHarness game;
    CAppOptions options;
    options.scenario = snapshot_game::kScenario;
    if (!game.Initialize() || !snapshot_game::AddTo(game) || !game.Start({}, options)) {
        std::fprintf(stderr, "fuzz_snapshot_seeds: %s\n", game.LastError().c_str());
        return 1;
    }
    // Ctrl held passes the messages.
    if (!game.SetInput("20 key Ctrl down\n")) {
        std::fprintf(stderr, "fuzz_snapshot_seeds: %s\n", game.LastError().c_str());
        return 1;
    }
    // Each snapshot as a load point wrote it; the run ends at the scenario's END.
    std::vector<uint8_t> last;
    int32_t written = 0;
    for (int32_t frame = 0; frame < 400 && game.RunFrame(); ++frame) {
        const int32_t size = gpMainWindow->GetSaveData()->StateSize();
        if (size <= 0) continue;
        const uint8_t* state = gpMainWindow->GetSaveData()->StateBuffer();
        const std::vector<uint8_t> now(state, state + size);
        if (now == last) continue;
        last = now;
        const std::string path = dir + "/snapshot" + std::to_string(written++);
        FILE* f = std::fopen(path.c_str(), "wb");
        if (!f) return 1;
        std::fwrite(gpMainWindow->GetSaveData()->StateBuffer(), 1, static_cast<size_t>(size), f);
        std::fclose(f);
    }
    if (written == 0) {
        std::fprintf(stderr, "fuzz_snapshot_seeds: no load point was reached\n");
        return 1;
    }
    return 0;
}
