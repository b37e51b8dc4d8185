// The demo game played through in-process on the headless engine, from a
// copy of the built game directory, as a player would play it: clicks,
// the cancel key, the AUTO button and Shift held on the second pass. The
// play goes START, CHAPTER1, SOUND, LAYERS, CAMERA, EFFECTS, the choice, END to the
// title's menu and New game back to START with
// no box; on the way it checks the typing, the page scroll, the wait
// mark's pulse, hiding the window, and pins a few frames by their hashes.

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "base/MainWindow.h"
#include "graphics/image/DIBImage.h"
#include "message/DIBMesWnd.h"
#include "platform/Png.h"
#include "platform/headless/HeadlessSystem.h"
#include "present/DIBScreenBuffer.h"
#include "save/SaveData.h"
#include "scenario/DIBSnrScreen.h"
#include "scenario/SnrBuffer.h"
#include "flow/RootFlow.h"
#include "screens/select/DIBSelectScreen.h"
#include "screens/title/DIBTitleScreen.h"
#include "tests/app/DemoSession.h"
#include "tests/support/EngineHarness.h"
#include "tests/support/SceneGame.h"

namespace {

using platform::Key;

class DemoPlay : public ::testing::Test, protected pktest::DemoSession {
protected:
    void SetUp() override {
        // The demo's own files over the harness's plain window pictures.
        quitFails = true;
        pinPrefix = "demo-play-";
        CopyGame();
        StartScenario("START");
    }

    // The pointer goes back to the middle after each click.
    void ClickAt(int32_t x, int32_t y) {
        DemoSession::ClickAt(x, y);
        engine.System().SetMouse(400, 300);
    }
    // Clicks each wait away until the scenario is `next`; the frames it took.
    int ClickThrough(const std::string& next, int limit) {
        const int from = frame;
        for (int i = 0; i < limit && Name() != next; ++i) {
            if (Wnd().IsWaitIconShown()) Tap(Key::LButton);
            else Frame();
            if (HasFatalFailure()) break;
        }
        EXPECT_EQ(Name(), next) << "frame " << frame;
        return frame - from;
    }

    std::string Name() const { return screen->GetBuffer()->GetName(); }
    CDIBMesWnd& Wnd() { return *screen->GetMesWnd(); }
    uint64_t ScreenHash() { return pktest::FrameHash(Back()); }
    // A hash of the composed screen over the window's text area.
    uint64_t TextAreaHash() {
        const MesTextSettings& t = Wnd().TextBuffer().Settings();
        const DIBVERTEX& at = Wnd().GetWndVertex();
        uint64_t h = 1469598103934665603ull;
        for (int32_t y = t.top; y <= t.bottom; ++y) {
            for (int32_t x = t.left; x <= t.right; ++x) {
                h ^= Back().At(at.dst[0].x + x, at.dst[0].y + y);
                h *= 1099511628211ull;
            }
        }
        return h;
    }
    int32_t WaitMarkWidth() {
        const DIBVERTEX& v = Wnd().GetWaitVertex();
        return v.dst[1].x - v.dst[0].x;
    }
};

TEST_F(DemoPlay, TheChapterPlaysThroughAndStartsOver) {
    SaveConfigRecord& config = gpMainWindow->GetSaveData()->Config();
    config.textSpeed = 128;
    config.autoSpeed = 128;

    // The first message types character by character.
    ASSERT_TRUE(RunUntil([&] { return Wnd().IsEnd(); }, 300));
    std::set<uint64_t> typing;
    std::vector<int32_t> drawn;
    for (int i = 0; i < 8; ++i) {
        Frame();
        typing.insert(TextAreaHash());
        drawn.push_back(Wnd().GetDrawnCount());
    }
    EXPECT_EQ(typing.size(), 8u) << "the text area changes in every frame while typing";
    EXPECT_GT(drawn.back(), drawn.front());
    EXPECT_LT(drawn.back() - drawn.front(), 14) << "one or two characters a frame";

    // The cancel key hides the window and freezes the typing; a second brings both back.
    const int32_t before = Wnd().GetDrawnCount();
    const uint64_t shownText = TextAreaHash();
    Tap(Key::RButton);
    EXPECT_FALSE(Wnd().IsShown());
    const uint64_t hiddenText = TextAreaHash();
    EXPECT_NE(hiddenText, shownText) << "the window is gone from the screen";
    for (int i = 0; i < 10; ++i) Frame();
    EXPECT_EQ(Wnd().GetDrawnCount(), before) << "hidden, nothing types";
    EXPECT_EQ(TextAreaHash(), hiddenText);
    Tap(Key::RButton);
    EXPECT_TRUE(Wnd().IsShown());
    const int32_t resumed = Wnd().GetDrawnCount();
    EXPECT_GE(resumed, before);
    Frame();
    EXPECT_GT(Wnd().GetDrawnCount(), resumed) << "the typing goes on where it stopped";

    // The wait mark pulses.
    ASSERT_TRUE(RunUntil([&] { return Wnd().IsWaitIconShown(); }, 100));
    Pin("first-message", 8721946120878885944ull);
    std::set<int32_t> widths;
    for (int i = 0; i < 20; ++i) {
        widths.insert(WaitMarkWidth());
        Frame();
    }
    EXPECT_GE(widths.size(), 3u) << "the mark's drawn size changes over a second";
    EXPECT_GT(*widths.begin(), 0);

    // The long prologue scrolls a full page away. The first pass clicks
    // each wait away in the frame it shows, and is timed from MSG 1 on.
    int pass1From = -1;
    bool scrolled = false;
    for (int i = 0; i < 2000 && Name() == "START"; ++i) {
        if (pass1From < 0 && Wnd().GetMessageId() == 1 && Wnd().IsEnd()) pass1From = frame;
        if (Wnd().GetMessageId() == 2 && Wnd().GetScrollOffset() > 40 && !scrolled) {
            scrolled = true;
            Pin("page-scroll", 14056568579071555686ull);
        }
        if (Wnd().IsWaitIconShown()) Tap(Key::LButton);
        else Frame();
        ASSERT_FALSE(HasFatalFailure());
    }
    const int pass1Frames = frame - pass1From;
    EXPECT_TRUE(scrolled) << "a page scrolled away in the prologue";
    ASSERT_EQ(Name(), "CHAPTER1");

    // The AUTO button: from here on the messages advance with no more clicks.
    ASSERT_TRUE(RunUntil([&] { return Wnd().IsWaitIconShown(); }, 300));
    Pin("chapter-title", 12495307580915146441ull);
    const MesWndSetup& setup = CDIBMesWnd::Setup();
    ClickAt(setup.pos[kMesAUTO][0] + 20, setup.pos[kMesAUTO][1] + 9);
    EXPECT_TRUE(Wnd().IsAuto()) << "the AUTO button";
    for (const char* next : {"SOUND", "LAYERS"}) {
        ASSERT_TRUE(RunUntil([&] { return Name() == next; }, 6000)) << next << " by itself, frame " << frame;
    }
    // A speaker's line under the scene, with its name plate.
    ASSERT_TRUE(RunUntil([&] { return Wnd().GetMessageId() == 1 && Wnd().IsWaitIconShown(); }, 6000));
    EXPECT_EQ(Wnd().GetShownNameNo(), 1) << "AKANE's plate";
    Pin("name-plate", 16149957941675635564ull);
    // LAYERS' last message, and the window closed after it: the night then
    // stays until a click, as do the transitions' last.
    ASSERT_TRUE(RunUntil([&] { return Wnd().GetMessageId() == 18 && !Wnd().IsEnd() && !Wnd().IsOpen(); }, 6000))
        << "LAYERS' messages by themselves, frame " << frame;
    EXPECT_TRUE(Wnd().IsAuto());
    for (int i = 0; i < 40; ++i) Frame();
    EXPECT_EQ(Name(), "LAYERS") << "the night waits for a click";
    for (int i = 0; i < 400 && Name() != "CHOICE"; ++i) {
        Tap(Key::LButton);
        for (int j = 0; j < 30; ++j) Frame();
    }
    ASSERT_EQ(Name(), "CHOICE");
    // The choice: the hill. Its scene ends the story, and END leads to the
    // title's menu; New game there starts the demo over.
    CRootFlow* flow = gpMainWindow->GetRootFlow();
    ASSERT_TRUE(RunUntil([&] { return dynamic_cast<CDIBSelectScreen*>(flow->GetCurrentScreen()) && !flow->IsChanging(); }, 3000));
    ClickAt(300, 280);
    ASSERT_TRUE(RunUntil([&] { return dynamic_cast<CDIBTitleScreen*>(flow->GetCurrentScreen()) && !flow->IsChanging(); }, 6000))
        << "the hill's scene runs by itself to END, frame " << frame;
    EXPECT_EQ(gpMainWindow->GetSaveData()->GetVar(12), 0) << "the hill";
    screen = nullptr;
    ClickAt(621 + 75, 373 + 18);
    ASSERT_TRUE(RunUntil([&] { return (screen = dynamic_cast<CDIBSnrScreen*>(flow->GetCurrentScreen())) != nullptr; }, 200));
    ASSERT_EQ(Name(), "START") << "the demo starts over";

    // The second pass, in a new game's window: AUTO again; the cancel key
    // turns it off (the window stays), and Shift held passes the read messages.
    ASSERT_TRUE(RunUntil([&] { return Wnd().IsEnd(); }, 300));
    ClickAt(setup.pos[kMesAUTO][0] + 20, setup.pos[kMesAUTO][1] + 9);
    EXPECT_TRUE(Wnd().IsAuto());
    ASSERT_TRUE(RunUntil([&] { return Wnd().GetMessageId() == 1 && Wnd().IsEnd(); }, 300));
    Tap(Key::RButton);
    EXPECT_FALSE(Wnd().IsAuto());
    EXPECT_TRUE(Wnd().IsShown());
    engine.System().SetKey(Key::Shift, true);
    ASSERT_TRUE(RunUntil([&] { return Wnd().GetMessageId() == 1 && Wnd().IsEnd(); }, 300));
    const int pass2From = frame;
    EXPECT_TRUE(RunUntil([&] { return Name() == "CHAPTER1"; }, 2 * pass1Frames)) << "no clicks needed";
    const int pass2Frames = frame - pass2From;
    engine.System().SetKey(Key::Shift, false);
    // Shift passes each wait in its first frame but types at the text
    // speed (only Ctrl types at once), so it is as quick as a click on every
    // wait the moment it shows, without any.
    RecordProperty("pass1Frames", pass1Frames);
    RecordProperty("pass2Frames", pass2Frames);
    EXPECT_LE(pass2Frames, pass1Frames - 8) << pass2Frames << " frames against " << pass1Frames;

    const std::vector<std::string>& shown = engine.System().Boxes();
    EXPECT_EQ(shown.size(), boxes) << shown.back();
}

}  // namespace
