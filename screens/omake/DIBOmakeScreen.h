#pragma once
// CDIBOmakeScreen: the extras screen (galleries and scene replay), opened by
// the title. For now a notice that the screen is not available yet, laid
// over the opener.

#include "screens/NoticeScreen.h"

// What the title gives the extras screen.
struct OmakeStartParam {
    char returnMusic[64] = {};  // played again when the screen is left; may be empty
};

class CDIBOmakeScreen : public CDIBNoticeScreen {
public:
    explicit CDIBOmakeScreen(CBaseGame* parent) : CDIBNoticeScreen(parent) {}

    using CDIBNoticeScreen::Initialize;
    // False after an error box.
    bool Initialize(const OmakeStartParam& start);
    const char* GetReturnMusic() const { return mStart.returnMusic; }

private:
    OmakeStartParam mStart;
};
