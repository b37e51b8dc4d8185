// The title's and the question's set-up files from arbitrary bytes: the
// input, split at its first byte, becomes the files "TITLE" and "CONF" of a
// running headless game; both screens' SetupStatic read them, and the
// button records the screens make are built from the tables they leave.

#include <cstddef>
#include <cstdint>
#include <string>

#include "harness/GameHarness.h"
#include "screens/OverlayPicture.h"
#include "screens/conf/DIBConfScreen.h"
#include "screens/title/DIBTitleScreen.h"
#include "ui/CtrlInfo.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CGameHarness* game = CGameHarness::Shared();
    if (!game || size == 0) return 0;
    const size_t split = 1 + data[0] * (size - 1) / 255;
    const std::string title(reinterpret_cast<const char*>(data + 1), split - 1);
    const std::string conf(reinterpret_cast<const char*>(data + split), size - split);
    if (!game->AddFile("MSD", "TITLE.MSD", title) || !game->AddFile("MSD", "CONF.MSD", conf)) return 0;
    CDIBTitleScreen::SetupStatic();
    CDIBConfScreen::SetupStatic();
    static CtrlInfo info;
    const TitleSetup& t = CDIBTitleScreen::Setup();
    for (int32_t i = 0; i < TitleSetup::kButtons; ++i) {
        MakeButtonRecord(info, t.names[TitleSetup::kParts], t.names[TitleSetup::kHitMap], i, t.hitNo[i], t.pos[i],
                         t.cells[i], t.jump[i]);
    }
    const ConfSetup& c = CDIBConfScreen::Setup();
    for (int32_t i = 0; i < 2; ++i) {
        MakeButtonRecord(info, c.names[ConfSetup::kParts], c.names[ConfSetup::kHitMap], i, c.hitNo[i], c.pos[i],
                         c.cells[i], c.jump[i]);
    }
    return 0;
}
