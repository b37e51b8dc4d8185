// The demo game from its title, in-process on the headless engine from a
// copy of the built game directory: the opening and the menu, New game
// through the story to the choice, each branch's scene and END back to the
// menu, the whole play with the keyboard alone, and the quit question.
// Frames at the key moments are pinned by their hashes and saved as PNGs.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "base/MainWindow.h"
#include "flow/RootFlow.h"
#include "graphics/image/DIBImage.h"
#include "message/DIBMesWnd.h"
#include "platform/Png.h"
#include "platform/headless/HeadlessSystem.h"
#include "present/DIBScreenBuffer.h"
#include "save/SaveData.h"
#include "scenario/DIBSnrScreen.h"
#include "scenario/SnrBuffer.h"
#include "screens/conf/DIBConfScreen.h"
#include "screens/select/DIBSelectScreen.h"
#include "screens/title/DIBTitleScreen.h"
#include "tests/app/DemoSession.h"
#include "tests/support/EngineHarness.h"
#include "tests/support/SceneGame.h"

namespace {

using platform::Key;

constexpr int32_t kWay = 12;  // the choice's variable in the demo's common.inc

class DemoTitle : public ::testing::Test, protected pktest::DemoSession {
protected:
    void SetUp() override {
        pinPrefix = "demo-title-";
        CopyGame();
    }
    CRootFlow* Flow() const { return gpMainWindow->GetRootFlow(); }
    template <class T>
    T* Current() const {
        return Flow() && !Flow()->IsChanging() ? dynamic_cast<T*>(Flow()->GetCurrentScreen()) : nullptr;
    }
    bool InMenu() const {
        auto* t = Current<CDIBTitleScreen>();
        return t && t->GetState() == CDIBTitleScreen::kStateMenu;
    }
    std::string Scenario() const {
        auto* s = Flow() ? dynamic_cast<CDIBSnrScreen*>(Flow()->GetCurrentScreen()) : nullptr;
        return s && s->GetBuffer() ? s->GetBuffer()->GetName() : "";
    }
    // The title's button `id` (the built-in places, 45 apart).
    void ClickButton(int32_t id) { ClickAt(621 + 75, 373 + 45 * id + 18); }
    // Passes the story with Ctrl held (skipping text and effects) and the
    // advance key tapped, until `done`.
    bool SkipUntil(const std::function<bool()>& done, Key advance, int limit = 6000) {
        engine.System().SetKey(Key::Ctrl, true);
        for (int i = 0; i < limit && !done() && !engine.Quit(); i += 2) {
            if (i % 10 == 0) Tap(advance);
            else {
                Frame();
                Frame();
            }
        }
        engine.System().SetKey(Key::Ctrl, false);
        return done();
    }
    bool AtChoice() const { return Current<CDIBSelectScreen>() != nullptr; }
};

// Launch, the menu, New game, the story to the choice, one branch, END.
class DemoBranch : public DemoTitle, public ::testing::WithParamInterface<int32_t> {};

TEST_P(DemoBranch, FromTheTitleThroughTheChoiceBackToTheMenu) {
    StartGame();
    engine.System().SetMouse(-10, -10);
    ASSERT_TRUE(RunUntil([&] { return InMenu(); }, 400)) << "the opening and the presentation by themselves";
    for (int i = 0; i < 5; ++i) Frame();
    const uint64_t menu = Pin("menu", 17901584509546969584ull);
    ClickButton(CDIBTitleScreen::kBtnStart);
    ASSERT_TRUE(RunUntil([&] { return Scenario() == "START"; }, 200));
    ASSERT_TRUE(SkipUntil([&] { return AtChoice(); }, Key::LButton)) << "frame " << frame << " in " << Scenario();
    EXPECT_EQ(Scenario(), "");
    for (int i = 0; i < 5; ++i) Frame();
    Pin("choice", 15764354185025423851ull);
    const int32_t branch = GetParam();
    ClickAt(400, branch == 0 ? 285 : 347);
    ASSERT_TRUE(RunUntil([&] { return Scenario() == "CHOICE"; }, 100));
    EXPECT_EQ(gpMainWindow->GetSaveData()->GetVar(kWay), branch);
    // The branch's first message, typed out.
    CDIBMesWnd* wnd = dynamic_cast<CDIBSnrScreen*>(Flow()->GetCurrentScreen())->GetMesWnd();
    ASSERT_TRUE(RunUntil([&] { return wnd->IsWaitIconShown(); }, 600));
    Pin(branch == 0 ? "hill" : "station", branch == 0 ? 1244615964470230070ull : 3802775621333956808ull);
    ASSERT_TRUE(SkipUntil([&] { return InMenu(); }, Key::LButton, 2000)) << "END leads to the title's menu";
    engine.System().SetMouse(-10, -10);
    for (int i = 0; i < 10; ++i) Frame();
    EXPECT_EQ(pktest::FrameHash(Back()), menu) << "the menu after END is the menu after the opening";
    EXPECT_FALSE(engine.Quit());
    ExpectNoNewBox();
}
INSTANTIATE_TEST_SUITE_P(Ways, DemoBranch, ::testing::Values(0, 1),
                         [](const ::testing::TestParamInfo<int32_t>& p) { return p.param == 0 ? "Hill" : "Station"; });

TEST_F(DemoTitle, TheWholePlayWithTheKeyboardAlone) {
    StartGame();
    ASSERT_TRUE(RunUntil([&] { return InMenu(); }, 400));
    // Down focuses New game; Enter presses it.
    Tap(Key::Down);
    Tap(Key::Enter);
    ASSERT_TRUE(RunUntil([&] { return Scenario() == "START"; }, 200)) << "New game by the keyboard";
    ASSERT_TRUE(SkipUntil([&] { return AtChoice(); }, Key::Enter)) << "frame " << frame << " in " << Scenario();
    // Escape cancels the choice (-1), and the scene asks again.
    Tap(Key::Escape);
    ASSERT_TRUE(RunUntil([&] { return Scenario() == "CHOICE"; }, 60));
    EXPECT_EQ(gpMainWindow->GetSaveData()->GetVar(kWay), -1);
    ASSERT_TRUE(RunUntil([&] { return AtChoice(); }, 60)) << "asked again";
    Tap(Key::Down);
    Tap(Key::Down);
    Tap(Key::Enter);
    ASSERT_TRUE(RunUntil([&] { return Scenario() == "CHOICE"; }, 60));
    EXPECT_EQ(gpMainWindow->GetSaveData()->GetVar(kWay), 1) << "the second choice by Down, Down, Enter";
    ASSERT_TRUE(SkipUntil([&] { return InMenu(); }, Key::Enter, 2000));
    // End, answered no with the keyboard, then yes: Down gives New game the
    // focus, Up goes round to End; the question starts on its Cancel.
    Tap(Key::Down);
    Tap(Key::Up);
    Tap(Key::Enter);
    ASSERT_TRUE(RunUntil([&] { return Current<CDIBConfScreen>() != nullptr; }, 60)) << "End is above New game";
    for (int i = 0; i < 5; ++i) Frame();
    Pin("quit-question", 2557338789768068346ull);
    Tap(Key::Right);
    Tap(Key::Enter);
    ASSERT_TRUE(RunUntil([&] { return InMenu(); }, 60)) << "no: back to the menu";
    EXPECT_FALSE(engine.Quit());
    Tap(Key::Down);
    Tap(Key::Up);
    Tap(Key::Enter);
    ASSERT_TRUE(RunUntil([&] { return Current<CDIBConfScreen>() != nullptr; }, 60));
    Tap(Key::Left);
    Tap(Key::Left);
    Tap(Key::Enter);
    ASSERT_TRUE(RunUntil([&] { return engine.Quit(); }, 100)) << "yes ends the game";
    ExpectNoNewBox();
}

TEST_F(DemoTitle, AChapterStartsDirectlyAndTheStorysEndReachesTheMenu) {
    CAppOptions options = CGameHarness::ScenarioStart("CHAPTER1");
    StartGame(options);
    ASSERT_TRUE(RunUntil([&] { return Scenario() == "CHAPTER1"; }, 60));
    engine.System().SetMouse(400, 300);
    ASSERT_TRUE(SkipUntil([&] { return AtChoice(); }, Key::LButton));
    ClickAt(400, 285);
    ASSERT_TRUE(SkipUntil([&] { return InMenu(); }, Key::LButton, 2000));
    ExpectNoNewBox();
}

}  // namespace
