// Arbitrary bytes as the interpreter-state buffer of a saved game: a
// scenario screen created to resume it reads the snapshot when it is
// entered, and runs a few frames when it resumed. Nothing in the bytes may
// make it read outside the buffer, hang or crash; a snapshot it refuses
// shows the box and leaves the game.

#include <cstdint>
#include <cstring>

#include "base/MainWindow.h"
#include "fuzz/snapshot/SnapshotGame.h"
#include "graphics/image/DIBImage.h"
#include "harness/GameHarness.h"
#include "present/DIBScreenBuffer.h"
#include "save/SaveData.h"
#include "scenario/DIBSnrScreen.h"

namespace {

constexpr int32_t kFrames = 8;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!CGameHarness::Shared(snapshot_game::AddTo)) return 0;
    CSaveData* save = gpMainWindow->GetSaveData();
    const size_t used = size < static_cast<size_t>(CSaveData::kStateSize) ? size : CSaveData::kStateSize;
    if (used) std::memcpy(save->StateBuffer(), data, used);
    save->StateSize() = static_cast<int32_t>(used);
    // The snapshot travels in slot 0, as a saved game's does.
    if (!save->SaveGame(0)) return 0;
    CDIBSnrScreen screen(nullptr);
    SnrStartParam start;
    start.load = 1;
    if (!screen.Initialize(start)) return 0;
    screen.OnChangeScreen1st();
    CDIBImage* back = gpMainWindow->GetScreenBuffer()->GetBackImage();
    for (int32_t frame = 0; frame < kFrames && !screen.IsHalted(); ++frame) {
        screen.Move();
        screen.Draw(back);
    }
    return 0;
}
