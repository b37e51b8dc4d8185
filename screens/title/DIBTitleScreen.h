#pragma once
// CDIBTitleScreen: the game's first screen and the one it returns to. At
// launch it plays the opening movie, then presents itself (a first picture
// changing to a second, then to the menu picture with its buttons, and the
// game's name zooming into place); the menu offers New game, Load, Option,
// Extras and End, and replays the opening when left alone long enough.

#include <cstdint>

#include "graphics/image/DIBImage.h"
#include "ui/CtrlInfo.h"
#include "transition/EffectParam.h"
#include "ui/DIBBaseScreen.h"

class CDIBOverlap;
class CDIBSprite;

// The set-up tables of the title, with their built-in defaults that the
// optional set-up file "TITLE" overrides.
struct TitleSetup {
    static constexpr int32_t kGroup = 0;
    static constexpr int32_t kButtons = 5;
    enum : int32_t {
        kFirst = 0, kMaskA, kSecond, kMaskB, kMenu, kMaskC,  // key 0
        kParts, kHitMap, kMusic, kMovie,                     // keys 1..4
        kNameCount
    };
    char names[kNameCount][256];
    int32_t hitNo[kButtons];                         // keys 10..14
    int32_t pos[kButtons][2];                        // keys 20..24
    int32_t cells[kButtons][10];                     // keys 30..34 (five used)
    int32_t jump[kButtons][kJumpRows][kJumpDirs];    // keys 40..44, repeatable
    int32_t nameX, nameY, nameDW, nameDH, zoomMs;    // key 50
    int32_t opFadeOut, opFadeIn;                     // key 60
    int32_t startFadeOut, startFadeIn;               // key 61
    int32_t loadFade;                                // key 62
    int32_t optionFade;                              // key 63
    int32_t omakeFade;                               // key 64
    int32_t endFade, quitFade, endBackFade;          // key 65
    int32_t menuTime;                                // key 66

    void SetDefaults();
};

class CDIBTitleScreen : public CDIBBaseScreen {
public:
    enum : int32_t { kBtnStart = 0, kBtnLoad, kBtnOption, kBtnOmake, kBtnEnd };
    enum : int32_t { kStateOP = 0, kStateName = 1, kStateMenu = 2 };

    explicit CDIBTitleScreen(CBaseGame* parent) : CDIBBaseScreen(parent) {}
    ~CDIBTitleScreen() override;

    // The defaults, then the set-up file "TITLE" when the game has one. Always true.
    static bool SetupStatic();
    static TitleSetup& Setup();

    using CDIBBaseScreen::Initialize;
    // Start mode 0 begins with the opening, any other in the menu. False
    // after an error box; the caller then closes the game.
    bool Initialize(int32_t startMode);
    void Release() override;
    void Move() override;
    void Draw(CDIBImage* target) override;
    void CopyImage(CDIBImage* target) override;
    // The quit question's answer: yes ends the game, no comes back.
    int32_t Reaction(int32_t code, int32_t answer) override;
    EffectParam* GetCallEffectParam(EffectParam* param) override;
    // Gives back the pictures a scenario left in the save data's image slots.
    void OnChangeScreen1st() override;

    void MoveOP();
    void MoveName();
    void MoveMenu();
    // The current picture into the back image (never the name: Draw and
    // CopyImage lay it on top, so it is blended exactly once).
    void UpdateBaseImage();
    // Rebuilds the name's vertex from its motion and marks its area changed.
    void UpdateNameVB();

    void OnStartBtn();
    void OnLoadBtn();
    void OnOptionBtn();
    void OnOmakeBtn();
    void OnEndBtn();

    int32_t GetState() const { return mState; }
    int32_t GetPhase() const { return mPhase; }
    int32_t GetPictureIndex() const { return mPictureIndex; }
    int32_t GetMenuTime() const { return mMenuTime; }
    bool IsNameVisible() const { return mNameMotion.user != 0; }
    const DIBVERTEX& GetNameVertex() const { return mNameVertex; }
    const CDIBOverlap* GetOverlap() const { return mpOverlap; }

private:
    // A fade of `ms`; a time of 0 or less is a cut.
    static EffectParam FadeOf(int32_t ms);
    // Ends the game without the quit question.
    static void CloseGame();
    // Hands `screen` to the root flow over this one, kept, with a fade of
    // `fadeMs`; a screen that could not be made (`made` false) is deleted
    // and closes the game.
    void OpenOver(CDIBBaseScreen* screen, bool made, int32_t fadeMs);
    // Lays the name over `target` when it is visible.
    void BlendName(CDIBImage* target);
    // Starts the overlap from `from` to `to` over 1000 ms: the mask
    // dissolve when `mask` names one, else a fade.
    void StartChange(CDIBImage* from, CDIBImage* to, const char* mask);
    // The presentation's wait for a picture change, cut short by the skip keys.
    void WaitChange();
    // The skip keys are down or the player turned effects off.
    bool SkipRequested() const;

    CDIBSprite* mpPicture[3] = {};
    CDIBSprite* mpParts = nullptr;
    bool mShown = false;
    SprtMotion mNameMotion{};  // user: the name is visible
    DIBVERTEX mNameVertex{};
    int32_t mMenuTime = 0;
    bool mFirstOpening = false;
    CDIBOverlap* mpOverlap = nullptr;
    int32_t mPictureIndex = 0;
    int32_t mState = kStateOP;
};
