#pragma once
// CDIBConfScreen: the yes/no question laid over the screen that asks it. It
// paints the opener's picture, the question's picture over it and the OK and
// Cancel buttons, and hands the answer to the opener's Reaction; the opener
// decides where to go from there.

#include <cstdint>

#include "ui/CtrlInfo.h"
#include "ui/DIBBaseScreen.h"

class CDIBSprite;

// The set-up tables of the question screen, with their built-in defaults
// that the optional set-up file "CONF" overrides.
struct ConfSetup {
    static constexpr int32_t kGroup = 1;
    static constexpr int32_t kPictures = 5;
    enum : int32_t { kParts = kPictures, kHitMap, kNameCount };
    char names[kNameCount][256];                // keys 0..4 pictures, 5 parts, 6 hit map
    int32_t hitNo[2];                           // keys 10, 11
    int32_t pos[2][2];                          // keys 20, 21
    int32_t cells[2][10];                       // keys 30, 31 (five used)
    int32_t jump[2][kJumpRows][kJumpDirs];      // keys 40, 41, repeatable

    void SetDefaults();
};

// What the opener gives the question screen.
struct ConfStartParam {
    int32_t message;       // 0..4: the question picture; another number shows none
    CBaseGame* opener;     // receives Reaction(code, 1 or 0)
    int32_t code;
};

class CDIBConfScreen : public CDIBBaseScreen {
public:
    enum : int32_t { kCtrlOK = 0, kCtrlCancel = 1 };

    explicit CDIBConfScreen(CBaseGame* parent) : CDIBBaseScreen(parent) {}
    ~CDIBConfScreen() override;

    // The defaults, then the set-up file "CONF" when the game has one. Always true.
    static bool SetupStatic();
    static ConfSetup& Setup();

    using CDIBBaseScreen::Initialize;
    // The two buttons, the question picture and the first picture; false after an error box.
    bool Initialize(const ConfStartParam& start);
    void Release() override;
    void Move() override;
    void Draw(CDIBImage* target) override;
    void CopyImage(CDIBImage* target) override;

    void OnCtrlOK();
    void OnCtrlCancel();
    // The opener's picture with the question over it, into the back image.
    void UpdateBaseImage();

private:
    ConfStartParam mStart{};
    CDIBSprite* mpMessage = nullptr;
};
