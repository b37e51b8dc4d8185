// Arbitrary bytes as the save data's files. The first byte picks the file:
// 0 a slot file (its header read for the Load screen, then loaded into the
// running headless game), 1 CONFIG.SAV, 2 "CGLIST", 3 "SCENELIST"; the rest
// is the file. Nothing in them may make the save data read outside them,
// allocate without bound, hang or crash; a refused file changes nothing.

#include <cstdint>
#include <memory>
#include <string>

#include "base/MainWindow.h"
#include "graphics/image/DIBImage.h"
#include "harness/GameHarness.h"
#include "platform/Files.h"
#include "save/SaveData.h"
#include "scenario/SnrBuffer.h"

namespace {

bool NoScenarios(CGameHarness&) { return true; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || !CGameHarness::Shared(NoScenarios)) return 0;
    CSaveData* save = gpMainWindow->GetSaveData();
    const uint8_t* file = data + 1;
    const size_t length = size - 1;
    switch (data[0] % 4) {
        case 0: {
            if (!save->MakeSaveDirectory()) return 0;
            // Written plainly: the fuzzer tests the reader, not the disk.
            const std::string path = save->WriteFilePath("GAME01.SAV");
            const platform::FileHandle f = platform::OpenFile(path, platform::OpenMode::Write);
            if (f == platform::kNoFile) return 0;
            platform::WriteFile(f, file, static_cast<int64_t>(length));
            platform::CloseFile(f);
            char subtitle[64];
            CDIBImage* thumbnail = nullptr;
            uint64_t time = 0;
            save->GetSubTitle(1, subtitle, &thumbnail, &time);
            delete thumbnail;
            save->LoadGame(1);
            break;
        }
        case 1: save->LoadConfigBytes(file, length); break;
        default: {
            CSnrBuffer reader;
            reader.Initialize();
            if (!reader.ReadData("LIST", file, length, gpMainWindow->GetTitle())) return 0;
            if (data[0] % 4 == 2) save->ReadCGList(reader);
            else save->ReadSceneList(reader);
            break;
        }
    }
    return 0;
}
