#pragma once
// CDIBOptionScreen: the settings screen, opened by the title and the
// message window's system button. For now a notice that the screen is not
// available yet, laid over the opener.

#include <cstdint>

#include "screens/NoticeScreen.h"

// What the opener gives the settings screen; the screen takes nothing from it yet.
struct OptionStartParam {
    int32_t reserved = 0;
};

class CDIBOptionScreen : public CDIBNoticeScreen {
public:
    explicit CDIBOptionScreen(CBaseGame* parent) : CDIBNoticeScreen(parent) {}

    using CDIBNoticeScreen::Initialize;
    // False after an error box.
    bool Initialize(const OptionStartParam& start);
};
