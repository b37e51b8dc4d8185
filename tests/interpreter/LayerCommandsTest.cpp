// The image, layer, camera, action and transition commands, run from
// compiled scripts by the interpreter on a headless game: their parameter
// rules and error boxes, whether the run goes on after them, their worked
// values, the page swap of OVERLAP and the debug monitor's layer reports.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "scene/DIBCamera.h"
#include "scene/DIBSnrAction.h"
#include "scene/DIBSnrLayer.h"
#include "scene/DIBSnrVVram.h"
#include "save/SaveData.h"
#include "platform/Png.h"
#include "interpreter/DIBSnrBaseScreen.h"
#include "scenario/SnrBuffer.h"
#include "tests/support/SceneGame.h"
#include "tools/pksc/Compiler.h"
#include "transition/DIBOverlap.h"
#include "transition/EffectParam.h"

namespace {

using pktest::SceneGame;

constexpr uint32_t kBlue = 0xFF2040A0u;

// The interpreter with its OVERLAP decoder in reach.
class TestScreen : public CDIBSnrBaseScreen {
public:
    TestScreen() : CDIBSnrBaseScreen(nullptr) {}
    // Decodes the current command as OVERLAP would.
    bool Overlap(EffectParam& param) {
        FetchParams();
        return MakeOverlapParam(param);
    }
};

class LayerCommands : public pktest::SharedGameTest<true> {
protected:
    void SetUp() override {
        SharedGameTest::SetUp();
        game.Solid("BG", 800, 600, kBlue);
        game.Solid("CHA", 100, 200, 0xFFFF0000u);
        game.Solid("CHB", 100, 200, 0xFF00FF00u);
        game.Solid("DROP", 4, 8, 0xFFFFFFFFu);
        mBoxes = game.Sys().Boxes().size();
    }
    void TearDown() override {
        screen.reset();
        // Image slots outlive a scenario; give their pictures back between tests.
        CSaveData* save = gpMainWindow->GetSaveData();
        for (int32_t i = 0; i < CSaveData::kSlotCount; ++i) {
            if (save->ImageSlot(i)) game.Cache()->Free(save->ImageSlot(i));
            save->ImageSlot(i) = nullptr;
        }
    }

    // A fresh interpreter running `source`.
    void Start(const std::string& source) {
        screen = std::make_unique<TestScreen>();
        ASSERT_TRUE(screen->Initialize(SnrStartParam{}));
        const pksc::CompileResult r = pksc::CompileText("T", source);
        ASSERT_TRUE(r.ok()) << r.errors[0].Format();
        mScript = r.image.Build(nullptr);
        ASSERT_TRUE(screen->GetBuffer()->ReadData("T", mScript.data(), mScript.size(), nullptr));
        game.ClearMonitorLog();
    }
    // Runs main-loop frames with the test's interpreter in place of the screens.
    void Frames(int n) { game.Frames(*screen, n); }
    // The texts of the boxes shown since the test began (after the caption).
    std::vector<std::string> NewBoxes() const { return game.BoxesSince(mBoxes); }
    // The monitor lines about layers.
    std::string LayerLog() const {
        std::istringstream in(game.MonitorLog());
        std::string line, out;
        while (std::getline(in, line)) {
            if (line.rfind("Lay", 0) == 0) out += line + "\n";
        }
        return out;
    }
    CDIBSnrVVram* VV() { return screen->GetVVram(); }
    const SnrLayerProp& Prep(int32_t i) { return VV()->GetPrepLayer(i)->GetProp(); }

    SceneGame& game = Game();
    std::unique_ptr<TestScreen> screen;

private:
    std::vector<uint8_t> mScript;
    size_t mBoxes = 0;
};

// Each faulty command ends the game with its box; "#id!" writes a command
// past the compiler's own checks.
TEST_F(LayerCommands, ParameterErrorsAreFatalBoxesNamingTheFault) {
    struct Case {
        const char* script;
        const char* box;
    };
    const Case cases[] = {
        {"#100! 1", "【IMREAD】パラメータ数が不正エラー(パラメータ数：1個)"},
        {"#100! 1, 2", "【IMREAD】パラメータタイプが不正エラー(パラメータ：2番)"},
        {"#100! 256, \"BG\"", "【IMREAD】パラメータが不正エラー(パラメータ：1番)"},
        {"#101! -1", "【IMFREE】パラメータが不正エラー(パラメータ：1番)"},
        {"#102! \"BG\", 0", "【LYIMAGE】パラメータタイプが不正エラー(パラメータ：1番)"},
        {"#102! 16, \"BG\"", "【LYIMAGE】パラメータが不正エラー(パラメータ：1番)"},
        {"#102! 0, 256", "【LYIMAGE】パラメータが不正エラー(パラメータ：2番)"},
        {"#103! 0, 1, 2", "【LYPOS】パラメータ数が不正エラー(パラメータ数：3個)"},
        {"#103! -1, 1, 2, 3", "【LYPOS】パラメータが不正エラー(パラメータ：1番)"},
        {"#104! 0, 1, \"x\"", "【LYSIZE】パラメータタイプが不正エラー(パラメータ：3番)"},
        {"#105! 16, 1, 2, 3, 4", "【LYCOLOR】パラメータが不正エラー(パラメータ：1番)"},
        {"#106! 0", "【LYBLEND】パラメータ数が不正エラー(パラメータ数：1個)"},
        {"#107! 0, 1, 2", "【LYANTI】パラメータ数が不正エラー(パラメータ数：3個)"},
        {"#108! 0, -2", "【LYACTION】パラメータが不正エラー(パラメータ：2番)"},
        {"#108! 0, 256", "【LYACTION】パラメータが不正エラー(パラメータ：2番)"},
        {"#109! 0, 1, 1, 100", "【LYCAMSTATE】パラメータ数が不正エラー(パラメータ数：4個)"},
        {"#111! 0, 100, 1, 2, 3", "【CAMMOVE】パラメータ数が不正エラー(パラメータ数：5個)"},
        {"#111! 0, 100, 1, 2, 3, \"w\"", "【CAMMOVE】パラメータタイプが不正エラー(パラメータ：6番)"},
        {"#112! 256, 0", "【CURSOR】パラメータが不正エラー(パラメータ：1番)"},
        {"#112! 0, 16", "【CURSOR】パラメータが不正エラー(パラメータ：2番)"},
        {"#2015! 1", "【ACTMAKE】パラメータ数が不正エラー(パラメータ数：1個)"},
        {"#2015! 0, \"x\"", "【ACTMAKE】パラメータタイプが不正エラー(パラメータ：2番)"},
        {"#2015! \"x\", 0, 1", "【ACTMAKE】パラメータタイプが不正エラー(パラメータ：1番)"},
        {"#2015! 256, 0, 1, 2, 3", "【ACTMAKE】パラメータが不正エラー(パラメータ：1番)"},
        {"#2015! 0, 0, 1, 2", "【ACTMAKE】パラメータ数が不正エラー(パラメータ数：4個)"},
        {"#2015! 0, 1, 1, 0, 0, 1, 2", "【ACTMAKE】パラメータ数が不正エラー(パラメータ数：7個)"},
        {"#2015! 0, 3, 1, 2, 3, 4, 5", "【ACTMAKE】パラメータタイプが不正エラー(パラメータ：7番)"},
        {"#2015! 0, 4, 1, 2, 3", "【ACTMAKE】パラメータ数が不正エラー(パラメータ数：5個)"},
        // Values the kinds divide by or loop over.
        {"#2015! 0, 0, 0, 2, 0", "【ACTMAKE】パラメータが不正エラー(パラメータ：3番)"},
        {"#2015! 0, 1, -5, 0, 0, 1, 2, 3", "【ACTMAKE】パラメータが不正エラー(パラメータ：3番)"},
        {"#2015! 0, 2, 1073741824, 0, 0, 8, 0", "【ACTMAKE】パラメータが不正エラー(パラメータ：3番)"},
        {"#2015! 0, 3, 0, 10, 0, 0, \"DROP\"", "【ACTMAKE】パラメータが不正エラー(パラメータ：3番)"},
        {"#2015! 0, 3, 1000, 2001, 0, 0, \"DROP\"", "【ACTMAKE】パラメータが不正エラー(パラメータ：4番)"},
        {"#2015! 0, 3, 1000, -1, 0, 0, \"DROP\"", "【ACTMAKE】パラメータが不正エラー(パラメータ：4番)"},
        {"#2015! 0, 4, 1000001, 400, 800, 1", "【ACTMAKE】パラメータが不正エラー(パラメータ：3番)"},
        {"#111! 0, -1, 1, 2, 3, 4", "【CAMMOVE】パラメータが不正エラー(パラメータ：2番)"},
        {"#2016! -1", "【ACTFREE】パラメータが不正エラー(パラメータ：1番)"},
        {"#2017! 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10", "【ACTPLAY】パラメータ数が不正エラー(パラメータ数：11個)"},
        {"#2017!", "【ACTPLAY】パラメータ数が不正エラー(パラメータ数：0個)"},
        {"#2017! 0, \"x\"", "【ACTPLAY】パラメータタイプが不正エラー(パラメータ：2番)"},
        {"#2018! 0, 300", "【ACTSTOP】パラメータが不正エラー(パラメータ：2番)"},
        {"#2019! 256", "【SCREENACT】パラメータが不正エラー(パラメータ：1番)"},
        {"#2019! \"x\"", "【SCREENACT】パラメータタイプが不正エラー(パラメータ：1番)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        const size_t before = NewBoxes().size();
        Start(std::string(c.script) + "\nLYPOS 0, 99, 0, 0\nEND\n");
        Frames(2);
        const std::vector<std::string> boxes = NewBoxes();
        ASSERT_EQ(boxes.size(), before + 1);
        EXPECT_EQ(boxes.back(), c.box);
        EXPECT_TRUE(screen->IsHalted());
        EXPECT_NE(Prep(0).x, 99);
    }
}

// OVERLAP decodes its parameters on its second frame; every type error names parameter 2.
TEST_F(LayerCommands, OverlapParameterErrors) {
    struct Case {
        const char* script;
        const char* box;
    };
    const Case cases[] = {
        {"#110!", "【OVERLAP】パラメータ数が不正エラー(パラメータ数：0個)"},
        {"#110! \"x\", 1", "【OVERLAP】パラメータタイプが不正エラー(パラメータ：2番)"},
        {"#110! 0", "【OVERLAP】パラメータ数が不正エラー(パラメータ数：1個)"},
        {"#110! 0, \"x\"", "【OVERLAP】パラメータタイプが不正エラー(パラメータ：2番)"},
        {"#110! 2, 1, 2", "【OVERLAP】パラメータ数が不正エラー(パラメータ数：3個)"},
        {"#110! 2, 1, 2, 3", "【OVERLAP】パラメータタイプが不正エラー(パラメータ：2番)"},
        {"#110! 5, 1, 2, 3, 4, 5", "【OVERLAP】パラメータタイプが不正エラー(パラメータ：2番)"},
        {"#110! 7, 1, 2, 3, 4", "【OVERLAP】パラメータ数が不正エラー(パラメータ数：5個)"},
        {"#110! 10, 1, 2", "【OVERLAP】パラメータ数が不正エラー(パラメータ数：3個)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        const size_t before = NewBoxes().size();
        Start(std::string(c.script) + "\nEND\n");
        Frames(1);
        EXPECT_EQ(NewBoxes().size(), before);
        Frames(1);
        ASSERT_EQ(NewBoxes().size(), before + 1);
        EXPECT_EQ(NewBoxes().back(), c.box);
        EXPECT_TRUE(screen->IsHalted());
    }
}

// The commands that let the run go on are followed in the same frame; the
// others end the frame's run. A marker after each stopping command counts the frames.
TEST_F(LayerCommands, WhichCommandsLetTheRunGoOn) {
    Start(R"(IMREAD 0, "CHA"
IMFREE 0
LYIMAGE 1, "CHB"
LYPOS 1, 1, 2, 3
LYSIZE 1, 10, 10
LYCOLOR 1, 255, 255, 255, 255
LYBLEND 1, 0
LYANTI 1, 1
LYACTION 1, 0
LYCAMSTATE 1, 1, 0, 100, 100
CURSOR 9, 2
ACTMAKE 0, 0, 1000, 0, 0
LYPOS 0, 1, 0, 0
ACTPLAY 0
LYPOS 0, 2, 0, 0
ACTSTOP 0
LYPOS 0, 3, 0, 0
ACTFREE 0
LYPOS 0, 4, 0, 0
SCREENACT -1
LYPOS 0, 5, 0, 0
FACE 1, "x"
LYPOS 0, 6, 0, 0
END
)");
    for (int frame = 1; frame <= 6; ++frame) {
        Frames(1);
        EXPECT_EQ(Prep(0).x, frame);
    }
    EXPECT_EQ(Prep(1).x, 1);
    EXPECT_EQ(Prep(1).anti, 1);
    EXPECT_EQ(Prep(1).wRate, 1.0f);
    EXPECT_TRUE(NewBoxes().empty());
}

TEST_F(LayerCommands, LayerValuesAndTheirReports) {
    Start(R"(LYIMAGE 3, "CHA"
LYPOS 3, -50, 20, 7
LYSIZE 3, 400, 0
LYCOLOR 0, 300, -5, 128, 255
LYBLEND 3, 5
LYANTI 3, -1
LYACTION 4, -1
LYACTION 5, 255
LYCAMSTATE 6, 0, 7, 25, -250
FACE
END
)");
    Frames(1);
    EXPECT_EQ(Prep(3).x, -50);
    EXPECT_EQ(Prep(3).baseWidth, 400);
    EXPECT_EQ(Prep(0).color, 0xFF0080FFu);
    EXPECT_EQ(Prep(3).blend, 1);
    EXPECT_EQ(Prep(3).anti, 1);
    EXPECT_EQ(Prep(4).action, 0);
    EXPECT_EQ(Prep(5).action, 256);
    EXPECT_EQ(Prep(6).camera, 0);
    EXPECT_EQ(Prep(6).billboard, 1);
    EXPECT_EQ(Prep(6).xyRate, 0.25f);
    EXPECT_EQ(Prep(6).wRate, -2.5f);
    // The colour report packs the values as given; the action report gives the script's number.
    EXPECT_EQ(LayerLog(),
              "LayImage 1 3 CHA 100 200 pixels\n"
              "LayDrawPos 1 3 -50 20 7\n"
              "LayDrawSize 1 3 400 0\n"
              "LayColor 1 0 fffb80ff\n"
              "LayBlend 1 3 1\n"
              "LayAnti 1 3 1\n"
              "LayActListNo 1 4 -1\n"
              "LayActListNo 1 5 255\n"
              "LayCamera 1 6 0\n"
              "LayCamBill 1 6 1\n"
              "LayCamXYRate 1 6 3e800000\n"
              "LayCamWRate 1 6 c0200000\n");
}

TEST_F(LayerCommands, ImreadReleasesTheOldImageFirst) {
    Start(R"(IMREAD 3, "CHA"
IMREAD 3, "CHB"
FACE
IMREAD 3, "NOPE"
FACE
LYIMAGE 2, 3
FACE
END
)");
    Frames(1);
    CSaveData* save = gpMainWindow->GetSaveData();
    CDIBSprite* a = game.Cache()->Peek("CHA");
    CDIBSprite* b = game.Cache()->Peek("CHB");
    EXPECT_EQ(game.Cache()->GetReferences(a), 0);
    EXPECT_EQ(save->ImageSlot(3), b);
    EXPECT_EQ(game.Cache()->GetReferences(b), 1);
    // A picture that cannot be read: the old one is gone all the same, and the script goes on.
    Frames(1);
    EXPECT_EQ(save->ImageSlot(3), nullptr);
    EXPECT_EQ(game.Cache()->GetReferences(b), 0);
    ASSERT_EQ(NewBoxes().size(), 1u);
    EXPECT_EQ(NewBoxes()[0], "【IMREAD】読み込みエラー(ファイル名：NOPE)");
    // An empty slot gives the layer an empty name.
    Frames(1);
    ASSERT_EQ(NewBoxes().size(), 2u);
    EXPECT_EQ(NewBoxes()[1], "【LYIMAGE】読み込みエラー(ファイル名：)");
    EXPECT_FALSE(screen->IsHalted());
    EXPECT_NE(LayerLog().find("LayImage 1 2  0 0 null\n"), std::string::npos);
}

TEST_F(LayerCommands, LyimageTakesTheNameOfASlotsImage) {
    Start(R"(IMREAD 7, "CHB"
LYIMAGE 2, 7
FACE
END
)");
    Frames(1);
    EXPECT_EQ(Prep(2).image, game.Cache()->Peek("CHB"));
    EXPECT_EQ(game.Cache()->GetReferences(Prep(2).image), 2);
}

TEST_F(LayerCommands, OverlapRecords) {
    struct Case {
        const char* params;
        int32_t type;
        std::vector<int32_t> ints;  // the integers at offsets 0, 4, ... before any name
        const char* name;           // the name after them, if any
        std::vector<int32_t> after; // the integers after the name
    };
    const Case cases[] = {
        {"0, 0", 1, {1}, nullptr, {}},
        {"1, 499", 2, {500}, nullptr, {}},
        {"2, 500, 1, \"MASK\"", 3, {500, 1}, "MASK", {255}},
        {"2, 500, 2, \"MASK\", 64", 3, {500, 2}, "MASK", {64}},
        {"3, 700, 1, \"SHAPE\"", 4, {700, 1}, "SHAPE", {}},
        {"4, 800, 1", 5, {800, 1}, nullptr, {}},
        {"5, 900, \"FLARE\", 1, 2, 3", 6, {900}, "FLARE", {1, 2, 3}},
        {"7, 1, 2, 3, 4, 5", 8, {1, 2, 3, 4, 5}, nullptr, {}},
        {"10, 1000", 11, {1000}, nullptr, {}},
        {"14, 600, 2", 15, {600, 2}, nullptr, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.params);
        Start(std::string("OVERLAP ") + c.params + "\nEND\n");
        EffectParam p;
        ASSERT_TRUE(screen->Overlap(p));
        EXPECT_EQ(p.type, c.type);
        int32_t at = 0;
        for (int32_t v : c.ints) {
            EXPECT_EQ(p.IntAt(at), v) << at;
            at += 4;
        }
        if (c.name) {
            EXPECT_STREQ(p.NameAt(at), c.name);
            at += EffectParam::kNameSize;
        }
        for (int32_t v : c.after) {
            EXPECT_EQ(p.IntAt(at), v) << at;
            at += 4;
        }
    }
    // The film and unknown effects take any parameters and keep none.
    Start("#110! 12, 5, \"x\"\nEND\n");
    EffectParam film;
    ASSERT_TRUE(screen->Overlap(film));
    EXPECT_EQ(film.type, 13);
    EXPECT_EQ(film.IntAt(0), 0);
    Start("#110! 40\nEND\n");
    EffectParam unknown;
    ASSERT_TRUE(screen->Overlap(unknown));
    EXPECT_EQ(unknown.type, 41);
}

TEST_F(LayerCommands, ActmakeRecords) {
    Start(R"(ACTMAKE 0, 0, 1000, 2, 1
ACTMAKE 1, 1, 3000, 5, 0, 10, 11, 12, 20, 21, 22, 30, 31, 32, 99
ACTMAKE 2, 2, 100, 200, 300, 8, 1
ACTMAKE 3, 3, 1500, 40, 6, -20, "DROP"
ACTMAKE 4, 4
ACTMAKE 5, 4, 1, 2, 3, 0
ACTMAKE 6, 9, "anything"
FACE
END
)");
    Frames(1);
    using P = SnrActionParam;
    const SnrActionParam& rot = VV()->GetAction(1)->GetParam();
    EXPECT_EQ(rot.Kind(), kAction2DRot);
    EXPECT_EQ(rot.Int(P::kRotPeriod), 1000);
    EXPECT_EQ(rot.Int(P::kRotTurns), 2);
    EXPECT_EQ(rot.Int(P::kRotDirection), 1);
    const SnrActionParam& scroll = VV()->GetAction(2)->GetParam();
    EXPECT_EQ(scroll.Kind(), kActionScroll);
    EXPECT_EQ(scroll.Int(P::kScrollPeriod), 3000);
    EXPECT_EQ(scroll.data[P::kScrollLoop], 1);
    EXPECT_EQ(scroll.data[P::kScrollSmooth], 0);
    EXPECT_EQ(scroll.Int(P::kScrollCount), 3);  // the odd last parameter is ignored
    EXPECT_EQ(scroll.Int(P::kScrollX + 8), 30);
    EXPECT_EQ(scroll.Int(P::kScrollY + 4), 21);
    EXPECT_EQ(scroll.Int(P::kScrollZ), 12);
    const SnrActionParam& raster = VV()->GetAction(3)->GetParam();
    EXPECT_EQ(raster.Int(P::kRasterFadeIn), 200);
    EXPECT_EQ(raster.Int(P::kRasterFadeOut), 300);
    EXPECT_EQ(raster.Int(P::kRasterPeriod), 100);
    EXPECT_EQ(raster.Int(P::kRasterAmplitude), 8);
    EXPECT_EQ(raster.Int(P::kRasterMode), 1);
    const SnrActionParam& rain = VV()->GetAction(4)->GetParam();
    EXPECT_EQ(rain.Int(P::kRainWind), -20);
    EXPECT_STREQ(rain.RainName(), "DROP");
    EXPECT_NE(VV()->GetAction(4)->GetRainPicture(), nullptr);
    const SnrActionParam& fire = VV()->GetAction(5)->GetParam();
    EXPECT_EQ(fire.Kind(), kActionFire);
    EXPECT_EQ(fire.Int(P::kFireIntensity), 10000);
    EXPECT_EQ(fire.Int(P::kFireCentre), 400);
    EXPECT_EQ(fire.Int(P::kFireWidth), 800);
    EXPECT_EQ(fire.Int(P::kFireFront), 1);
    EXPECT_EQ(VV()->GetAction(6)->GetParam().Int(P::kFireFront), 0);
    EXPECT_FALSE(VV()->GetAction(7)->IsSetup());
    EXPECT_TRUE(NewBoxes().empty());
}

TEST_F(LayerCommands, ARainWithoutItsPictureIsReportedAndTheScriptGoesOn) {
    Start("ACTMAKE 0, 3, 1500, 40, 6, 0, \"NODROP\"\nLYPOS 0, 8, 0, 0\nFACE\nEND\n");
    Frames(1);
    ASSERT_EQ(NewBoxes().size(), 1u);
    EXPECT_EQ(NewBoxes()[0], "【ACTMAKE】読み込みエラー(ファイル名：NODROP)");
    EXPECT_FALSE(VV()->GetAction(1)->IsSetup());
    EXPECT_EQ(Prep(0).x, 8);
}

TEST_F(LayerCommands, ActionsPlayStopAndFree) {
    Start(R"(ACTMAKE 2, 0, 1000, 0, 0
ACTPLAY 2, 3
ACTSTOP 2
SCREENACT 2
SCREENACT -3
SCREENACT 2
ACTFREE 2
END
)");
    Frames(1);
    EXPECT_TRUE(VV()->GetAction(3)->IsPlaying());
    EXPECT_FALSE(VV()->GetAction(4)->IsActive());  // not defined: not started
    Frames(1);
    EXPECT_FALSE(VV()->GetAction(3)->IsPlaying());
    Frames(1);
    EXPECT_EQ(VV()->GetScreenAction(), 3);
    Frames(1);
    EXPECT_EQ(VV()->GetScreenAction(), 0);
    Frames(1);
    EXPECT_EQ(VV()->GetScreenAction(), 3);
    // Freeing it clears the screen action and the references of the page on display.
    VV()->GetLayer(6)->SetAction(3);
    VV()->GetPrepLayer(6)->SetAction(3);
    Frames(1);
    EXPECT_FALSE(VV()->GetAction(3)->IsSetup());
    EXPECT_EQ(VV()->GetScreenAction(), 0);
    EXPECT_EQ(VV()->GetLayer(6)->GetProp().action, 0);
    EXPECT_EQ(VV()->GetPrepLayer(6)->GetProp().action, 3);
}

TEST_F(LayerCommands, CursorDefinesAnEntryOfTheCursorList) {
    Start("CURSOR 3, \"HAND.CUR\"\nCURSOR 4, 5\nFACE\nEND\n");
    Frames(1);
    EXPECT_EQ(game.Window()->GetCursorEntry(3).system, 0);
    EXPECT_STREQ(game.Window()->GetCursorEntry(3).file, "HAND.CUR");
    EXPECT_EQ(game.Window()->GetCursorEntry(4).system, 1);
    EXPECT_EQ(game.Window()->GetCursorEntry(4).number, 5);
}

TEST_F(LayerCommands, CammoveHoldsTheScriptOnlyForThePageOnDisplay) {
    Start(R"(CAMMOVE 1, 1000, 0, 0, 0, 100
LYPOS 0, 1, 0, 0
CAMMOVE 0, 100, 10, 20, 30, 100, 40, 50, 60, 200, 7
LYPOS 0, 2, 0, 0
FACE
END
)");
    Frames(1);
    // The prepared camera's move does not wait; the one on display does.
    EXPECT_EQ(Prep(0).x, 1);
    EXPECT_TRUE(VV()->GetPrepCamera()->IsMoving());
    EXPECT_TRUE(VV()->GetCamera()->IsMoving());
    EXPECT_EQ(VV()->GetCamera()->GetKeyCount(), 2);  // the odd last parameter is ignored
    EXPECT_EQ(VV()->GetCamera()->GetWKey(1), 2000.0f);
    Frames(4);
    EXPECT_EQ(Prep(0).x, 2);
}

TEST_F(LayerCommands, CammoveOnThePageOnDisplayWaitsForTheMove) {
    Start("CAMMOVE 0, 100, 0, 0, 0, 100\nLYPOS 0, 1, 0, 0\nFACE\nEND\n");
    int frames = 0;
    while (Prep(0).x != 1 && frames < 10) {
        Frames(1);
        ++frames;
    }
    EXPECT_EQ(frames, 5);  // 30, 60, 90, 100 ms moved, then the script goes on
}

TEST_F(LayerCommands, OverlapSwapsThePagesAndReportsTheNewPreparedPage) {
    Start(R"(LYIMAGE 0, "BG"
LYBLEND 0, 0
OVERLAP 0, 0
LYPOS 0, 5, 0, 0
FACE
END
)");
    Frames(1);  // the layer commands, and OVERLAP's first frame
    EXPECT_EQ(VV()->GetDisplayIndex(), 0);
    Frames(1);  // the cut starts
    Frames(1);  // ... and ends: the pages swap
    EXPECT_EQ(VV()->GetDisplayIndex(), 1);
    EXPECT_EQ(VV()->GetLayer(0)->GetProp().image, game.Cache()->Peek("BG"));
    EXPECT_EQ(game.Screen()->GetBackImage()->At(400, 300), kBlue);
    EXPECT_EQ(Prep(0).image, nullptr);
    EXPECT_EQ(Prep(0).x, 0);
    Frames(1);  // OVERLAP sees the end and finishes
    EXPECT_EQ(Prep(0).x, 0);
    Frames(1);
    EXPECT_EQ(Prep(0).x, 5);

    std::string expected = "LayImage 1 0 BG 800 600 pixels\nLayBlend 1 0 0\nLayOverlap\n";
    for (int i = 0; i < 16; ++i) {
        const std::string p = "1 " + std::to_string(i);
        expected += "LayImage " + p + "  0 0 null\nLayDrawPos " + p + " 0 0 0\nLayDrawSize " + p +
                    " 0 0\nLayColor " + p + " ffffffff\nLayBlend " + p + " 1\nLayAnti " + p +
                    " 0\nLayActListNo " + p + " 0\nLayCamera " + p + " 1\nLayCamBill " + p +
                    " 0\nLayCamXYRate " + p + " 3f800000\nLayCamWRate " + p + " 3f800000\n";
    }
    expected += "LayDrawPos 1 0 5 0 0\n";
    EXPECT_EQ(LayerLog(), expected);
}

// A small scene in a whole frame: a background, three characters (one
// tinted, one scaled and smoothed, one plain), shown with a fade. The frame
// is saved as test-output/layer-scene.png in the build tree for a person to look at.
TEST_F(LayerCommands, DemoSceneFrames) {
    game.Picture("GRAD", 800, 600, [](int32_t x, int32_t y) {
        return 0xFF000000u | static_cast<uint32_t>(x * 255 / 799) << 16 | static_cast<uint32_t>(y * 255 / 599) << 8 | 0x40u;
    });
    game.Picture("FIG", 120, 240, [](int32_t x, int32_t y) {
        const int32_t dx = x - 60, dy = y - 120;
        const bool inside = dx * dx * 4 + dy * dy <= 120 * 120;
        return inside ? 0xFF000000u | static_cast<uint32_t>(y) << 8 | 0xC0u : 0x00000000u;
    });
    Start(R"(LYIMAGE 0, "GRAD"
LYBLEND 0, 0
LYIMAGE 1, "FIG"
LYPOS 1, 40, 300, 0
LYIMAGE 2, "FIG"
LYPOS 2, 340, 240, 0
LYCOLOR 2, 255, 255, 128, 64
LYIMAGE 3, "FIG"
LYPOS 3, 560, 100, 0
LYSIZE 3, 180, 360
LYANTI 3, 1
OVERLAP 1, 89
FACE
END
)");
    Frames(2);  // composed, fade started
    Frames(1);  // a third of the way
    const CDIBImage& back = *game.Screen()->GetBackImage();
    // Half-way pixels of the fade from black: far from both ends.
    const uint32_t mid = back.At(0, 599);
    EXPECT_GT(mid & 0xFF00, 0u);
    EXPECT_LT(mid & 0xFF00, 0xFE00u);
    const uint64_t fading = pktest::FrameHash(back);
    Frames(3);
    EXPECT_EQ(VV()->GetDisplayIndex(), 1);
    // The background is copied opaque, so its pixels are exact where no figure stands.
    EXPECT_EQ(back.At(0, 0), 0xFF000040u);
    EXPECT_EQ(back.At(799, 599), 0xFFFFFF40u);
    EXPECT_EQ(back.At(0, 599), 0xFF00FF40u);
    const uint64_t shown = pktest::FrameHash(back);
    EXPECT_NE(fading, shown);
    EXPECT_EQ(shown, pktest::FrameHash(*VV()->GetImage()));
    const std::string dir = pktest::BinaryDir() + "/test-output";
    std::filesystem::create_directories(dir);
    EXPECT_TRUE(platform::WritePngRgb(dir + "/layer-scene.png", back.GetPixels(), back.GetWidth(), back.GetHeight()));
    // The composed frame, pinned by its hash.
    EXPECT_EQ(shown, 0x60b17182998a1e95ull) << std::hex << shown;
}

}  // namespace
