#pragma once
// CDIBSaveLoadScreen: the save and load screen, opened by the title (load)
// and the message window (save or load). For now a notice that the screen is
// not available yet, laid over the opener.

#include <cstdint>

#include "screens/NoticeScreen.h"

// What the opener gives the save/load screen.
struct SaveLoadStartParam {
    uint8_t mode = 0;  // 1 save, 0 load
};

class CDIBSaveLoadScreen : public CDIBNoticeScreen {
public:
    explicit CDIBSaveLoadScreen(CBaseGame* parent) : CDIBNoticeScreen(parent) {}

    using CDIBNoticeScreen::Initialize;
    // False after an error box.
    bool Initialize(const SaveLoadStartParam& start);
    uint8_t GetMode() const { return mMode; }

private:
    uint8_t mMode = 0;
};
