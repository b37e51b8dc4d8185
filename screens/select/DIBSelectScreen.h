#pragma once
// CDIBSelectScreen: the choices of a scenario's SELECT, one button per
// selection item of the save data, laid over the scenario's picture. The
// chosen button's id (or -1 when the player cancels) goes into a game
// variable, and the screen returns to the scenario.

#include <cstdint>

#include "ui/DIBBaseScreen.h"

class CDIBSprite;

// What SELECT gives the selection screen; copied whole.
struct SelectParam {
    static constexpr int32_t kMaxItems = 256;
    int32_t resultVar;
    char overlay[260];            // picture laid over the scenario's; empty for none
    int32_t count;                // choices, 1..256
    int32_t items[kMaxItems];     // selection item numbers in button order
};

class CDIBSelectScreen : public CDIBBaseScreen {
public:
    explicit CDIBSelectScreen(CBaseGame* parent) : CDIBBaseScreen(parent) {}
    ~CDIBSelectScreen() override;

    using CDIBBaseScreen::Initialize;
    // The buttons, the overlay and the first picture; false after an error
    // box, also for a count outside 1..256 or an item outside 0..255.
    bool Initialize(const SelectParam& param);
    void Release() override;
    void Move() override;
    void Draw(CDIBImage* target) override;
    void CopyImage(CDIBImage* target) override;

    // Stores `value` in the result variable and returns to the scenario.
    void OnClose(int32_t value);
    // The opener's picture with the overlay over it, into the back image.
    void UpdateBaseImage();

    const SelectParam& GetParam() const { return mParam; }

private:
    SelectParam mParam{};
    CDIBSprite* mpOverlay = nullptr;
};
