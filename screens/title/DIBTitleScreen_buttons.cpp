// The title's menu: the menu timer, the five buttons and the quit question's answer.

#include <cstring>

#include "base/MainWindow.h"
#include "base/Trace.h"
#include "flow/RootFlow.h"
#include "platform/Sjis.h"
#include "save/SaveData.h"
#include "scenario/DIBSnrScreen.h"
#include "screens/OverlayPicture.h"
#include "screens/conf/DIBConfScreen.h"
#include "screens/omake/DIBOmakeScreen.h"
#include "screens/option/DIBOptionScreen.h"
#include "screens/saveload/DIBSaveLoadScreen.h"
#include "screens/title/DIBTitleScreen.h"
#include "ui/DIBBaseCtrl.h"

// The title's menu: MoveMenu adds the frame step to the menu timer while the menu waits and, once
// the timer has passed the set-up's menuTime, sends the state back to the opening; otherwise it
// checks the five buttons in id order and runs the handler of the first one decided. Load, Option,
// Extras and End build their screen with this title as parent and pass it to OpenOver, which opens
// it over the title with the matching set-up fade. Start instead replaces the title with the
// scenario screen and fades the music out. The End button's confirmation screen answers through
// Reaction.
EffectParam CDIBTitleScreen::FadeOf(int32_t ms) {
    return ms > 0 ? EffectParam::Make(kEffectFade, ms) : EffectParam::Make(kEffectBlt, 0);
}

void CDIBTitleScreen::CloseGame() {
    gpMainWindow->SetCloseWithoutPrompt();
    gpMainWindow->PostClose();
}

void CDIBTitleScreen::MoveMenu() {
    PK_TRACE();
    // Tested before the step is added: the opening plays in the frame after
    // the one that passed the limit.
    if (mMenuTime > Setup().menuTime) {
        mState = kStateOP;
        mMenuTime = 0;
        return;
    }
    mMenuTime += gpMainWindow->GetFrameStep();
    FocusOnNavigationKey(this, kBtnStart);
    // Only the first decided button acts, and the return after it means a single frame never opens
    // two screens.
    for (int32_t id = kBtnStart; id <= kBtnEnd; ++id) {
        CDIBBaseCtrl* c = GetCtrl(id);
        if (!c || !c->IsDecide()) continue;
        switch (id) {
        case kBtnStart: OnStartBtn(); break;
        case kBtnLoad: OnLoadBtn(); break;
        case kBtnOption: OnOptionBtn(); break;
        case kBtnOmake: OnOmakeBtn(); break;
        // The loop bounds leave only kBtnEnd for this branch.
        default: OnEndBtn(); break;
        }
        return;
    }
}

void CDIBTitleScreen::OpenOver(CDIBBaseScreen* screen, bool made, int32_t fadeMs) {
    CRootFlow* flow = gpMainWindow->GetRootFlow();
    // The flow never took the screen, so it is deleted here before the game closes.
    if (!made || !flow) {
        delete screen;
        CloseGame();
        return;
    }
    // The last argument keeps the title underneath, so the opened screen can come back to it.
    flow->ChangeScreen(FadeOf(fadeMs), nullptr, nullptr, screen, true);
}

void CDIBTitleScreen::OnStartBtn() {
    PK_TRACE();
    const TitleSetup& s = Setup();
    // The replay flag is cleared for the new game; without save data this step is skipped.
    if (CSaveData* save = gpMainWindow->GetSaveData()) save->ReplayFlag() = 0;
    SnrStartParam start;
    start.load = 0;
    start.slot = 0;
    std::strcpy(start.name, "START");
    // SjisCopyCut cuts the title's music name to the field size, so an overlong set-up name is
    // truncated.
    platform::SjisCopyCut(start.returnMusic, sizeof start.returnMusic, s.names[TitleSetup::kMusic]);
    auto* screen = new CDIBSnrScreen(nullptr);
    CRootFlow* flow = gpMainWindow->GetRootFlow();
    // The scenario screen has no parent, and a failed Initialize or a missing flow deletes it and
    // closes the game.
    if (!flow || !screen->Initialize(start)) {
        delete screen;
        CloseGame();
        return;
    }
    BGMChangeParam music;
    music.flags = BGMChangeParam::kFadeOut;
    music.fadeIn = s.startFadeIn;
    music.fadeOut = s.startFadeOut;
    // The title fades out over startFadeOut and the scenario fades in over startFadeIn, each a cut
    // at 0 or less; the music fades out with the same times, and false means the title is not
    // kept.
    const EffectParam deferred = FadeOf(s.startFadeIn);
    flow->ChangeScreen(FadeOf(s.startFadeOut), &deferred, &music, screen, false);
}

void CDIBTitleScreen::OnLoadBtn() {
    PK_TRACE();
    auto* screen = new CDIBSaveLoadScreen(this);
    SaveLoadStartParam start;
    start.mode = 0;
    OpenOver(screen, screen->Initialize(start), Setup().loadFade);
}

void CDIBTitleScreen::OnOptionBtn() {
    PK_TRACE();
    auto* screen = new CDIBOptionScreen(this);
    OpenOver(screen, screen->Initialize(OptionStartParam{}), Setup().optionFade);
}

void CDIBTitleScreen::OnOmakeBtn() {
    PK_TRACE();
    auto* screen = new CDIBOmakeScreen(this);
    OmakeStartParam start;
    platform::SjisCopyCut(start.returnMusic, sizeof start.returnMusic, Setup().names[TitleSetup::kMusic]);
    OpenOver(screen, screen->Initialize(start), Setup().omakeFade);
}

void CDIBTitleScreen::OnEndBtn() {
    PK_TRACE();
    auto* screen = new CDIBConfScreen(this);
    OpenOver(screen, screen->Initialize(ConfStartParam{0, this, 0}), Setup().endFade);
}

int32_t CDIBTitleScreen::Reaction(int32_t code, int32_t answer) {
    PK_TRACE();
    // Codes other than 0 are ignored, and every path returns 0.
    if (code != 0) return 0;
    CRootFlow* flow = gpMainWindow->GetRootFlow();
    if (!flow) return 0;
    const TitleSetup& s = Setup();
    if (answer != 0) {
        // To no screen: the root flow ends the game after the fade, without the question.
        BGMChangeParam music;
        music.flags = BGMChangeParam::kFadeOut;
        music.fadeOut = s.quitFade;
        flow->ChangeScreen(FadeOf(s.quitFade), nullptr, &music, nullptr, false);
    } else {
        // An endBackFade of 0 or less makes the return a cut.
        flow->ReturnScreen(FadeOf(s.endBackFade), nullptr, nullptr, 1);
    }
    return 0;
}
