// The title under the virtual clock: the launch with its opening and
// presentation, the name's zoom, skipping, the menu timer, the five buttons
// and the screens they open, the quit question, and the way back from a
// finished scenario.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "app/MainWindow_local.h"
#include "base/MainWindow.h"
#include "flow/RootFlow.h"
#include "graphics/sprite/SpriteCache.h"
#include "save/SaveData.h"
#include "scenario/DIBSnrScreen.h"
#include "screens/conf/DIBConfScreen.h"
#include "screens/omake/DIBOmakeScreen.h"
#include "screens/option/DIBOptionScreen.h"
#include "screens/saveload/DIBSaveLoadScreen.h"
#include "screens/title/DIBTitleScreen.h"
#include "tests/screens/ScreenRig.h"
#include "transition/DIBOverlap.h"
#include "video/DIBMovieScreen.h"

namespace {

using pktest::ButtonPlace;

// The flat colours of the two presentation pictures and of the menu picture.
constexpr uint32_t kFirst = 0xFF402020u, kSecond = 0xFF204020u, kMenu = 0xFF202040u;
// The default places of the five buttons, with hit numbers 0..4.
constexpr ButtonPlace kButton[5] = {{621, 373, 0}, {621, 418, 1}, {621, 463, 2}, {621, 508, 3}, {621, 553, 4}};

class Title : public ::testing::Test {
public:
    // Registers the three flat title pictures, 26 parts cells, the five button places, five
    // question panels, and the question's two places at (240, 280) and (420, 280).
    void SetUp() override {
        AddFlat("TITLE01", kFirst);
        AddFlat("TITLE02", kSecond);
        AddFlat("TITLE", kMenu);
        // Cell 0, the name, is 40 × 20 like the button cells.
        rig.AddParts("TITLE_P", 26);
        rig.AddHitMap("TITLE_C.BMP", {kButton[0], kButton[1], kButton[2], kButton[3], kButton[4]});
        const char* const conf[5] = {"CONF01_B", "CONF02_B", "CONF03_B", "CONF04_B", "CONF05_B"};
        for (const char* name : conf) rig.AddPanel(name, 0xFF808080u);
        rig.AddParts("CONF_P", 11);
        rig.AddHitMap("CONF_C.BMP", {{240, 280, 0}, {420, 280, 1}});
    }
    void AddFlat(const std::string& name, uint32_t color) {
        rig.engine.AddPicture(name, 800, 600, std::vector<uint32_t>(800 * 600, color));
    }
    // Starts at launch (the opening), or in the menu as a finished scenario does.
    void Launch(const std::string& setup = "") {
        // The setup text is registered under the name TITLE. When the text is empty nothing is
        // registered, and the title keeps its defaults.
        if (!setup.empty()) rig.engine.AddScenario("TITLE", setup);
        ASSERT_TRUE(rig.engine.Start());
    }
    void MenuStart(const std::function<void()>& before = {}) {
        // `before` runs inside the start callback, where the global main window already exists.
        // The title is then created with argument 1.
        ASSERT_TRUE(rig.engine.Start([before] {
            if (before) before();
            return gpMainWindow->CreateTitleScreen(1);
        }));
        // Past the input's activation delay.
        rig.engine.RunFrames(40);
    }
    // Null while the game has no root flow.
    CDIBBaseScreen* Current() const { return rig.Flow() ? rig.Flow()->GetCurrentScreen() : nullptr; }
    template <class T>
    T* CurrentAs() const { return dynamic_cast<T*>(Current()); }
    // The title, current or set aside under another screen.
    CDIBTitleScreen* TitleScreen() const {
        if (auto* t = CurrentAs<CDIBTitleScreen>()) return t;
        // Searches the set-aside stack from index 0 when the title is not current.
        for (int32_t i = 0; rig.Flow() && i < rig.Flow()->GetStackCount(); ++i) {
            if (auto* t = dynamic_cast<CDIBTitleScreen*>(rig.Flow()->GetStackScreen(i))) return t;
        }
        return nullptr;
    }
    // Runs frames until `done` holds (checked after each); the frames run, or -1 past `limit`.
    int32_t RunUntil(const std::function<bool()>& done, int32_t limit = 400) {
        // `done` is only checked after a frame, so the result is at least 1. A condition that
        // already holds still costs one frame.
        for (int32_t n = 1; n <= limit; ++n) {
            rig.engine.RunFrames(1);
            if (done()) return n;
        }
        return -1;
    }
    bool InMenu() const {
        CDIBTitleScreen* t = CurrentAs<CDIBTitleScreen>();
        // Clicks only land when the title is current, is in its menu state, and no change is
        // running.
        return t && t->GetState() == CDIBTitleScreen::kStateMenu && !rig.Flow()->IsChanging();
    }
    // Clicks button `id` of the title (the pointer starts outside the window).
    void Click(int32_t id, int32_t delay = 1) {
        // Aims 10 pixels into the button's 40 × 20 cell. The move lands `delay` frames from now,
        // the press 2 frames later and the release 4 frames later.
        const int32_t x = kButton[id].x + 10, y = kButton[id].y + 10;
        rig.Input("0 move " + std::to_string(x) + " " + std::to_string(y) + "\n2 key LButton down\n4 key LButton up\n",
                  delay);
    }
    // Launches and plays the opening and the presentation through to the menu.
    void ReachMenuByOpening() {
        Launch();
        // 400 frames cover the opening's fades, both picture changes and the zoom.
        ASSERT_GT(RunUntil([this] { return InMenu(); }, 400), 0);
    }
    pktest::ScreenRig rig;
};

TEST_F(Title, TheLaunchPlaysTheOpeningWithCutsThenPresentsTheMenu) {
    Launch();
    // The opening's fades at launch are 1 ms: the movie screen is current at once.
    EXPECT_LE(RunUntil([this] { return CurrentAs<CDIBMovieScreen>() != nullptr && !rig.Flow()->IsChanging(); }), 10);
    CDIBMovieScreen* movie = CurrentAs<CDIBMovieScreen>();
    ASSERT_NE(movie, nullptr);
    // The opening movie's parameters: its file, the music to return to, and whether it can be
    // skipped.
    EXPECT_STREQ(movie->GetParam().name, "OP.MPG");
    EXPECT_STREQ(movie->GetParam().returnMusic, "M01");
    EXPECT_EQ(movie->GetParam().skippable, 1);
    // Without a player the movie returns at once, over two 1000 ms fades.
    const int32_t back = RunUntil([this] { return CurrentAs<CDIBTitleScreen>() != nullptr && !rig.Flow()->IsChanging(); });
    // Two 1000 ms fades are about 2 × 34 frames of 30 ms; 66..72 allows for rounding.
    EXPECT_GE(back, 66);
    EXPECT_LE(back, 72);
    CDIBTitleScreen* t = CurrentAs<CDIBTitleScreen>();
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->GetState(), CDIBTitleScreen::kStateName);
    // First picture to second (1000 ms), second to the menu (1000 ms).
    const int32_t second = RunUntil([t] { return t->GetPhase() == 2; });
    EXPECT_GE(second, 33);
    EXPECT_LE(second, 36);
    EXPECT_EQ(t->GetPictureIndex(), 2);
    EXPECT_FALSE(t->IsNameVisible());
    const int32_t zoom = RunUntil([t] { return t->GetPhase() == 11; });
    EXPECT_GE(zoom, 33);
    EXPECT_LE(zoom, 37);
    EXPECT_TRUE(t->IsNameVisible());
    // A click during the zoom is not a button press: it only ends the zoom.
    Click(CDIBTitleScreen::kBtnOption, 0);
    ASSERT_GT(RunUntil([t] { return t->GetState() == CDIBTitleScreen::kStateMenu; }, 40), 0);
    // Ten more frames give a stray press time to open a screen, had it counted.
    rig.engine.RunFrames(10);
    EXPECT_EQ(Current(), t) << "the press during the zoom opened nothing";
    // After the zoom the buttons work.
    Click(CDIBTitleScreen::kBtnOption);
    EXPECT_GT(RunUntil([this] { return CurrentAs<CDIBOptionScreen>() != nullptr; }, 80), 0);
}

TEST_F(Title, TheNameHalfwayThroughItsZoom) {
    // A zoom of 60 ms: the first zoom frame is e = L / 2; the rest are the defaults.
    Launch("#0 0, 50, 14, 9, 100, 100, 60\n");
    CDIBTitleScreen* t = nullptr;
    ASSERT_GT(RunUntil([&] {
        t = TitleScreen();
        return t && t->GetState() == CDIBTitleScreen::kStateName && t->GetPhase() == 11;
    }), 0);
    const DIBVERTEX& v = t->GetNameVertex();
    EXPECT_EQ(v.dst[0].x, -11);
    EXPECT_EQ(v.dst[0].y, -16);
    // At the halfway point, half of the added 100 × 100 is 50 × 50, centred on (14, 9). That gives
    // 14 − 25 = −11 and 9 − 25 = −16, and the alpha is half of 255, 127.
    EXPECT_EQ(v.dst[2].x - v.dst[0].x + 1, 40 + 50) << "W + 50";
    EXPECT_EQ(v.dst[2].y - v.dst[0].y + 1, 20 + 50) << "H + 50";
    EXPECT_EQ(v.color >> 24, 127u);
    EXPECT_EQ(v.color & 0xFFFFFFu, 0xFFFFFFu);
}

struct SkipKey {
    const char* name;
    const char* down;
};
void PrintTo(const SkipKey& k, std::ostream* os) { *os << k.name; }

class TitleSkip : public Title, public ::testing::WithParamInterface<SkipKey> {};

TEST_P(TitleSkip, APressFinishesAPictureChangeAndTheZoomInTheNextFrame) {
    Launch();
    CDIBTitleScreen* t = nullptr;
    ASSERT_GT(RunUntil([&] {
        t = CurrentAs<CDIBTitleScreen>();
        return t && t->GetPhase() == 1 && !rig.Flow()->IsChanging();
    }), 0);
    // A click counts only with the pointer over the window.
    rig.Input("0 move 300 200\n", 0);
    rig.engine.RunFrames(3);
    ASSERT_EQ(t->GetPhase(), 1);
    // With the default delay, the press lands in the first frame run. The overlap is already
    // inactive in the second.
    rig.Input(std::string("0 ") + GetParam().down + "\n1 " + GetParam().name + " up\n");
    // The press lands in the first frame; the change has ended in the next.
    EXPECT_EQ(RunUntil([t] { return !t->GetOverlap()->IsActive(); }), 2);
    EXPECT_EQ(t->GetPictureIndex(), 1);
    ASSERT_GT(RunUntil([t] { return t->GetPhase() == 11; }), 0);
    // Two frames into the zoom, so the second press falls inside it.
    rig.engine.RunFrames(2);
    rig.Input(std::string("0 ") + GetParam().down + "\n1 " + GetParam().name + " up\n");
    EXPECT_EQ(RunUntil([t] { return t->GetState() == CDIBTitleScreen::kStateMenu; }), 2);
}
INSTANTIATE_TEST_SUITE_P(Keys, TitleSkip,
                         ::testing::Values(SkipKey{"key Enter", "key Enter down"}, SkipKey{"key LButton", "key LButton down"}),
                         [](const ::testing::TestParamInfo<SkipKey>& p) {
                             // Drops the leading "key " (four characters), giving test names Enter
                             // and LButton.
                             return std::string(p.param.name).substr(4);
                         });

TEST_F(Title, NoneEffectPassesTheWholePresentation) {
    Launch();
    // Set right after launch, before the title's presentation begins.
    gpMainWindow->GetSaveData()->ConfigExt().noneEffect = true;
    ASSERT_GT(RunUntil([this] {
        auto* t = CurrentAs<CDIBTitleScreen>();
        return t && t->GetState() == CDIBTitleScreen::kStateName && !rig.Flow()->IsChanging();
    }), 0);
    // Without effects the menu comes within 12 frames, instead of the roughly 100 frames the
    // changes and the zoom take.
    EXPECT_LE(RunUntil([this] { return InMenu(); }), 12) << "not the 100 frames of the changes and the zoom";
}

TEST_F(Title, ZoomTimeZeroShowsTheNameStillAndTheMenuWorksInTheNextFrame) {
    Launch("#0 0, 50, 14, 9, 100, 100, 0\n");
    CDIBTitleScreen* t = nullptr;
    ASSERT_GT(RunUntil([&] {
        t = CurrentAs<CDIBTitleScreen>();
        return t && t->GetState() == CDIBTitleScreen::kStateName && t->GetPhase() == 11;
    }), 0);
    // A zoom time of 0 draws the name at its own place, fully opaque, from the first zoom frame
    // on.
    EXPECT_EQ(t->GetNameVertex().dst[0].x, 14);
    EXPECT_EQ(t->GetNameVertex().dst[0].y, 9);
    EXPECT_EQ(t->GetNameVertex().color, 0xFFFFFFFFu);
    EXPECT_EQ(RunUntil([t] { return t->GetState() == CDIBTitleScreen::kStateMenu; }), 1);
}

TEST_F(Title, AMenuStartWorksAtOnceAndGivesBackTheScenariosPictures) {
    MenuStart([] {
        CSaveData* save = gpMainWindow->GetSaveData();
        // Pictures are put in slots 5 and 200 before the title is created. A menu start must leave
        // both empty.
        save->ImageSlot(5) = gpMainWindow->GetSpriteCache()->Read("TITLE01");
        save->ImageSlot(200) = gpMainWindow->GetSpriteCache()->Read("TITLE02");
    });
    ASSERT_TRUE(InMenu());
    EXPECT_EQ(gpMainWindow->GetSaveData()->ImageSlot(5), nullptr);
    EXPECT_EQ(gpMainWindow->GetSaveData()->ImageSlot(200), nullptr);
    EXPECT_TRUE(CurrentAs<CDIBTitleScreen>()->IsNameVisible());
    Click(CDIBTitleScreen::kBtnLoad);
    ASSERT_GT(RunUntil([this] { return CurrentAs<CDIBSaveLoadScreen>() != nullptr; }, 40), 0);
    EXPECT_EQ(CurrentAs<CDIBSaveLoadScreen>()->GetMode(), 0) << "the title opens it to load";
}

TEST_F(Title, TheOpeningPlaysAgainAfter125SecondsWithKey60sFades) {
    MenuStart();
    CDIBTitleScreen* t = nullptr;
    ASSERT_GT(RunUntil([&] { return (t = CurrentAs<CDIBTitleScreen>()) && InMenu(); }), 0);
    int32_t last = 0;
    // 125 s is about 4167 frames of 30 ms, hence the limit of 4300. `last` keeps the menu time
    // from the final frame still in the menu state. 4167 × 30 = 125 010 is the first multiple of
    // 30 above 125 000.
    ASSERT_GT(RunUntil([&] {
        if (t->GetState() == CDIBTitleScreen::kStateMenu) last = t->GetMenuTime();
        return t->GetState() == CDIBTitleScreen::kStateOP;
    }, 4300), 0);
    EXPECT_EQ(last, 125010) << "the frame that saw 125 010 stopped the menu";
    EXPECT_EQ(t->GetMenuTime(), 0);
    // The next frame starts the opening, now with the 1000 ms fades.
    rig.engine.RunFrames(1);
    ASSERT_TRUE(rig.Flow()->IsChanging());
    EXPECT_NE(dynamic_cast<CDIBMovieScreen*>(rig.Flow()->GetNextScreen()), nullptr);
    // At least 30 frames: this opening fades over 1000 ms, not the 1 ms used at launch.
    EXPECT_GE(RunUntil([this] { return CurrentAs<CDIBMovieScreen>() != nullptr; }), 30);
}

TEST_F(Title, TheMenuTimeIsKeptAcrossAVisitToTheOptionScreen) {
    MenuStart();
    CDIBTitleScreen* t = nullptr;
    ASSERT_GT(RunUntil([&] { return (t = CurrentAs<CDIBTitleScreen>()) && InMenu(); }), 0);
    rig.engine.RunFrames(100);
    Click(CDIBTitleScreen::kBtnOption, 0);
    ASSERT_GT(RunUntil([this] { return CurrentAs<CDIBOptionScreen>() != nullptr; }, 80), 0);
    const int32_t before = t->GetMenuTime();
    rig.engine.RunFrames(100);
    // After 100 frames on the option screen, the title's count has not moved.
    EXPECT_EQ(t->GetMenuTime(), before) << "the count pauses while another screen is current";
    rig.Input("0 key Escape down\n1 key Escape up\n", 0);
    ASSERT_GT(RunUntil([this] { return InMenu(); }, 40), 0);
    EXPECT_GE(t->GetMenuTime(), before);
    // The frames of the way back may add up to three 30 ms steps.
    EXPECT_LE(t->GetMenuTime(), before + 30 * 3);
}

TEST_F(Title, QuitAnsweredNoFadesBackIn300Ms) {
    MenuStart();
    ASSERT_GT(RunUntil([this] { return InMenu(); }), 0);
    CDIBTitleScreen* t = CurrentAs<CDIBTitleScreen>();
    Click(CDIBTitleScreen::kBtnEnd, 0);
    ASSERT_GT(RunUntil([this] { return CurrentAs<CDIBConfScreen>() != nullptr && !rig.Flow()->IsChanging(); }, 40), 0);
    // (430, 290) lies in the question's second place (420..459 by 280..299).
    rig.Input("0 move 430 290\n2 key LButton down\n4 key LButton up\n", 0);
    ASSERT_GT(RunUntil([this] { return rig.Flow()->IsChanging(); }, 20), 0);
    const int32_t back = RunUntil([this] { return !rig.Flow()->IsChanging(); }, 40);
    // 300 ms is about 10 frames.
    EXPECT_GE(back, 10);
    EXPECT_LE(back, 12);
    EXPECT_EQ(Current(), t);
    EXPECT_FALSE(rig.engine.Quit());
}

TEST_F(Title, QuitAnsweredYesEndsTheGameWithoutTheQuestion) {
    MenuStart();
    ASSERT_GT(RunUntil([this] { return InMenu(); }), 0);
    Click(CDIBTitleScreen::kBtnEnd, 0);
    ASSERT_GT(RunUntil([this] { return CurrentAs<CDIBConfScreen>() != nullptr && !rig.Flow()->IsChanging(); }, 40), 0);
    // (250, 290) lies in the question's first place (240..279).
    rig.Input("0 move 250 290\n2 key LButton down\n4 key LButton up\n", 0);
    ASSERT_GT(RunUntil([this] { return rig.Flow()->IsChanging(); }, 20), 0);
    EXPECT_EQ(rig.Flow()->GetNextScreen(), nullptr) << "to no screen";
    rig.engine.RunFrames(60);
    EXPECT_TRUE(rig.engine.Quit());
    // No box may contain the quit question's text; the next check then requires no box at all.
    for (const std::string& box : rig.Boxes()) EXPECT_EQ(box.find("終了しますか"), std::string::npos) << box;
    EXPECT_TRUE(rig.Boxes().empty());
}

TEST_F(Title, NewGameStartsTheFirstScenarioAndItsEndComesBackToTheMenu) {
    // The first scenario sets variable 10 to 7 and ends, which leads back to a new title.
    rig.engine.AddScenario("START", "MOV 10, 7\nEND\n");
    MenuStart();
    ASSERT_GT(RunUntil([this] { return InMenu(); }), 0);
    Click(CDIBTitleScreen::kBtnStart, 0);
    ASSERT_GT(RunUntil([this] { return rig.Flow()->IsChanging(); }, 20), 0);
    auto* snr = dynamic_cast<CDIBSnrScreen*>(rig.Flow()->GetNextScreen());
    ASSERT_NE(snr, nullptr);
    EXPECT_EQ(gpMainWindow->GetSaveData()->ReplayFlag(), 0);
    // Out over 1000 ms, in over 1000 ms; the title is not kept.
    const int32_t in = RunUntil([this] { return !rig.Flow()->IsChanging(); });
    EXPECT_GE(in, 66);
    EXPECT_LE(in, 72);
    EXPECT_EQ(Current(), snr);
    // With a stack count of 0, nothing is set aside under the scenario.
    EXPECT_EQ(rig.Flow()->GetStackCount(), 0);
    // END: a new title in the menu.
    ASSERT_GT(RunUntil([this] { return InMenu(); }), 0);
    EXPECT_NE(CurrentAs<CDIBTitleScreen>(), nullptr);
    EXPECT_EQ(gpMainWindow->GetSaveData()->GetVar(10), 7);
    EXPECT_FALSE(rig.engine.Quit());
}

struct Opened {
    const char* name;
    int32_t button;
    int32_t fadeMs;
    std::function<bool(CDIBBaseScreen*)> is;
};
void PrintTo(const Opened& o, std::ostream* os) { *os << o.name; }

class TitleOpens : public Title, public ::testing::WithParamInterface<Opened> {};

TEST_P(TitleOpens, TheButtonOpensItsScreenWithItsFadeAndComesBack) {
    MenuStart();
    ASSERT_GT(RunUntil([this] { return InMenu(); }), 0);
    CDIBTitleScreen* t = CurrentAs<CDIBTitleScreen>();
    Click(GetParam().button, 0);
    ASSERT_GT(RunUntil([this] { return rig.Flow()->IsChanging(); }, 20), 0);
    // `is` checks the kind of the screen the title is changing to.
    ASSERT_TRUE(GetParam().is(rig.Flow()->GetNextScreen()));
    const int32_t frames = RunUntil([this] { return !rig.Flow()->IsChanging(); });
    // Option gives 1500 / 30 + 1 = 51, accepting 50..53. Load and Extras give 300 / 30 + 1 = 11,
    // accepting 10..13.
    const int32_t expected = GetParam().fadeMs / 30 + 1;
    EXPECT_GE(frames, expected - 1);
    EXPECT_LE(frames, expected + 2);
    // The title sits at the top of the set-aside stack.
    EXPECT_EQ(rig.Flow()->GetStackScreen(rig.Flow()->GetStackCount() - 1), t) << "the title is kept";
    rig.engine.RunFrames(5);
    const int32_t cancels = rig.Sounds(0);
    rig.Input("0 key RButton down\n1 key RButton up\n", 0);
    ASSERT_GT(RunUntil([this] { return InMenu(); }, 40), 0);
    EXPECT_EQ(Current(), t);
    EXPECT_EQ(rig.Sounds(0) - cancels, 1) << "the right click sounds like a cancel";
}
INSTANTIATE_TEST_SUITE_P(
    Buttons, TitleOpens,
    ::testing::Values(
        Opened{"Load", 1, 300, [](CDIBBaseScreen* s) { return dynamic_cast<CDIBSaveLoadScreen*>(s) != nullptr; }},
        Opened{"Option", 2, 1500, [](CDIBBaseScreen* s) { return dynamic_cast<CDIBOptionScreen*>(s) != nullptr; }},
        Opened{"Extras", 3, 300,
               [](CDIBBaseScreen* s) {
                   auto* o = dynamic_cast<CDIBOmakeScreen*>(s);
                   // Besides its kind, the extras screen must carry M01 as its return music.
                   return o && std::string(o->GetReturnMusic()) == "M01";
               }}),
    [](const ::testing::TestParamInfo<Opened>& p) { return std::string(p.param.name); });

TEST_F(Title, ANoticeScreenLeavesOnEnterWithoutTheCancelSound) {
    MenuStart();
    ASSERT_GT(RunUntil([this] { return InMenu(); }), 0);
    Click(CDIBTitleScreen::kBtnOmake, 0);
    ASSERT_GT(RunUntil([this] { return CurrentAs<CDIBOmakeScreen>() != nullptr && !rig.Flow()->IsChanging(); }, 40), 0);
    const int32_t cancels = rig.Sounds(0);
    // Enter leaves the notice screen, and the count of sound 0 does not change.
    rig.Input("0 key Enter down\n1 key Enter up\n", 0);
    ASSERT_GT(RunUntil([this] { return InMenu(); }, 40), 0);
    EXPECT_EQ(rig.Sounds(0), cancels);
}

TEST_F(Title, AMissingPictureFailsTheStartWithTheReadBox) {
    // TITLE02 is replaced by bytes that are not a picture. The title's start fails, the game
    // closes for want of a first screen, and the first box names the object and the file.
    rig.engine.AddFile("MGD", "TITLE02.MGD", "not a picture");
    EXPECT_TRUE(rig.engine.Start());
    rig.engine.RunFrames(5);
    EXPECT_TRUE(rig.engine.Quit()) << "no first screen closes the game";
    ASSERT_FALSE(rig.Boxes().empty());
    EXPECT_NE(rig.Boxes()[0].find("OBJECT:CDIBTitleScreen\nFILE:TITLE02"), std::string::npos) << rig.Boxes()[0];
}

TEST_F(Title, ThePictureOfAnotherSizeIsClipped) {
    rig.engine.AddPicture("TITLE", 300, 700, std::vector<uint32_t>(300 * 700, kMenu));
    MenuStart();
    ASSERT_GT(RunUntil([this] { return InMenu(); }), 0);
    // (100, 590) lies inside the 300 × 700 picture. (500, 300) lies right of its 300-pixel width
    // and stays black.
    EXPECT_EQ(rig.Shown(100, 590), kMenu & 0xFFFFFFu);
    EXPECT_EQ(rig.Shown(500, 300), 0u) << "what the picture does not cover is black";
}

// A careless "TITLE": a value of the wrong kind ends its entry and keeps
// what came before it; rows outside 0..255 are ignored; huge zoom values
// stay inside the picture's arithmetic; a fade of 0 is a cut.
TEST_F(Title, TheSetupFileKeepsWhatCameBeforeAWrongValue) {
    // The entry starting 65 keeps 200 and stops at "x". The entry starting 50 keeps (20, 30) and
    // stops at "wide", so nameDW and zoomMs stay at their defaults. The row-256 entry is dropped,
    // the row-0 entry sets the down jump to 1, and the entry starting 62 sets a load fade of 0.
    Launch("#0 0, 65, 200, \"x\", 5\n"
           "#0 0, 50, 20, 30, \"wide\", 100, 60\n"
           "#0 0, 40, 256, 9, 9, 9, 9, 9\n"
           "#0 0, 40, 0, -1, 1, -1, -1, 1\n"
           "#0 0, 62, 0\n");
    const TitleSetup& s = CDIBTitleScreen::Setup();
    EXPECT_EQ(s.endFade, 200);
    EXPECT_EQ(s.quitFade, 1000) << "the wrong kind stops the entry";
    EXPECT_EQ(s.endBackFade, 300);
    EXPECT_EQ(s.nameX, 20);
    EXPECT_EQ(s.nameY, 30);
    EXPECT_EQ(s.nameDW, 100);
    EXPECT_EQ(s.zoomMs, 1000);
    EXPECT_EQ(s.jump[0][0][kJumpDown], 1);
    EXPECT_EQ(s.loadFade, 0);
    ASSERT_GT(RunUntil([this] { return InMenu(); }), 0);
    Click(CDIBTitleScreen::kBtnLoad, 0);
    ASSERT_GT(RunUntil([this] { return rig.Flow()->IsChanging(); }, 20), 0);
    EXPECT_LE(RunUntil([this] { return CurrentAs<CDIBSaveLoadScreen>() != nullptr && !rig.Flow()->IsChanging(); }), 3)
        << "a fade of 0 is a cut";
}

TEST_F(Title, HugeZoomValuesKeepTheNameInItsArithmetic) {
    // int32 extremes for the name's place and added size must still give an alpha of at most 255,
    // reach the menu, and keep the game running.
    Launch("#0 0, 50, 2147483647, -2147483648, 2147483647, -2147483647, 60\n");
    CDIBTitleScreen* t = nullptr;
    ASSERT_GT(RunUntil([&] {
        t = TitleScreen();
        return t && t->GetState() == CDIBTitleScreen::kStateName && t->GetPhase() == 11;
    }), 0);
    EXPECT_LE(t->GetNameVertex().color >> 24, 255u);
    EXPECT_GT(RunUntil([t] { return t->GetState() == CDIBTitleScreen::kStateMenu; }), 0);
    rig.engine.RunFrames(3);
    EXPECT_FALSE(rig.engine.Quit());
}

// A concrete fixture with an empty body, so a plain TEST can build it twice and call its SetUp and
// helpers directly.
struct TitleRun : Title {
    void TestBody() override {}
};

// The menu reached through the opening and a menu start look the same: the
// name is blended once into each.
TEST(TitleFrames, TheOpeningsMenuAndAMenuStartAreIdentical) {
    std::vector<uint32_t> frames[2];
    for (int32_t run = 0; run < 2; ++run) {
        // Each run builds a fresh fixture, and with it a new engine, before its frame is captured.
        TitleRun t;
        t.SetUp();
        if (run == 0) {
            t.ReachMenuByOpening();
        } else {
            t.MenuStart();
            ASSERT_GT(t.RunUntil([&t] { return t.InMenu(); }), 0);
        }
        t.rig.engine.RunFrames(5);
        frames[run] = t.rig.engine.Capture();
        if (run == 1) t.rig.engine.SaveShot("title-menu-start");
    }
    ASSERT_EQ(frames[0].size(), frames[1].size());
    // Index (9 + 5) × 800 + 14 + 5 is pixel (19, 14), five pixels into the name's cell at its
    // default place (14, 9).
    EXPECT_TRUE(frames[0] == frames[1]);
    // The name's cell over the menu picture, blended exactly once.
    EXPECT_EQ(frames[1][static_cast<size_t>(9 + 5) * 800 + 14 + 5],
              pktest::ScreenRig::Blended(pktest::ScreenRig::CellColor(0), kMenu));
}

}  // namespace
