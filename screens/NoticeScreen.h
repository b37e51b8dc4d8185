#pragma once
// The stand-in body of a system screen that the game cannot offer yet: the
// opener's picture darkened, with one centred line saying so. Any click,
// Enter, Escape or right click goes back to the opener; Escape and the
// right click sound like a cancel.

#include "ui/DIBBaseScreen.h"

class CDIBNoticeScreen : public CDIBBaseScreen {
public:
    using CDIBBaseScreen::Initialize;
    void Move() override;

protected:
    explicit CDIBNoticeScreen(CBaseGame* parent) : CDIBBaseScreen(parent) {}
    // Paints the notice over the parent's picture; false after the box naming `object`.
    bool InitializeNotice(const char* object);
};
