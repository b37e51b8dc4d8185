// The two-page compositor: dirty tracking, the page swap at the end of a
// transition, the screen action, drawing through the update list, the
// debug monitor's layer reports and the compositor record.

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "scene/DIBCamera.h"
#include "scene/DIBSnrAction.h"
#include "scene/DIBSnrLayer.h"
#include "scene/DIBSnrVVram.h"
#include "tests/support/SceneGame.h"
#include "transition/DIBOverlap.h"

namespace {

using pktest::SceneGame;

// Tests CDIBSnrVVram, which keeps two pages of 16 layers each: the displayed one (GetImage,
// GetLayer) and the prepared one (GetPrepImage, GetPrepLayer). It also holds an action table, a
// camera and an overlap effect. game.Frame drives it; a page is recomposed only after its layers
// change, and GetComposeCount counts those recompositions. When an overlap started with InitEffect
// ends, GetDisplayIndex flips and the page that left the screen is reset to layer defaults. Later
// tests cover drawing through the screen's update list, the screen action, the save record and the
// debug monitor's reports.
constexpr uint32_t kBlue = 0xFF0000FFu;
constexpr uint32_t kRed = 0xFFFF0000u;

class VVram : public pktest::SharedGameTest<> {
protected:
    void SetUp() override {
        SharedGameTest::SetUp();
        // An 800 × 600 blue background and a 100 × 200 red character, each a solid colour.
        game.Solid("BG", 800, 600, kBlue);
        game.Solid("CHR", 100, 200, kRed);
        ASSERT_TRUE(vv.Initialize());
    }
    // Puts the background and a character on the prepared page.
    void PrepareScene() {
        ASSERT_TRUE(vv.GetPrepLayer(0)->SetImage("BG"));
        ASSERT_TRUE(vv.GetPrepLayer(3)->SetImage("CHR"));
        vv.GetPrepLayer(3)->SetPos(300, 100, 0);
        // Opaque copies keep the colours exact.
        vv.GetPrepLayer(0)->SetBlend(0);
        vv.GetPrepLayer(3)->SetBlend(0);
    }
    // Shows the prepared page with a cut and runs the frames until it is on display.
    void Cut() {
        // kEffectBlt with 1 is a cut. At most five frames are allowed before the effect must be
        // finished.
        vv.GetOverlap()->InitEffect(vv.GetImage(), vv.GetPrepImage(), EffectParam::Make(kEffectBlt, 1));
        for (int i = 0; i < 5 && vv.GetOverlap()->IsActive(); ++i) game.Frame(vv);
        ASSERT_FALSE(vv.GetOverlap()->IsActive());
    }

    SceneGame& game = Game();
    CDIBSnrVVram vv;
};

TEST_F(VVram, AStillSceneRecomposesNothingAndRepaintsNothing) {
    PrepareScene();
    game.Frame(vv);
    Cut();
    game.Frame(vv);
    game.Frame(vv);
    // After two settling frames, five still frames add no compose and never dirty the screen.
    const int64_t composed = vv.GetComposeCount();
    for (int i = 0; i < 5; ++i) {
        game.Frame(vv);
        EXPECT_FALSE(game.ScreenDirtied());
    }
    EXPECT_EQ(vv.GetComposeCount(), composed);
}

TEST_F(VVram, AChangeOnThePreparedPageRecomposesItAloneAndKeepsTheScreen) {
    game.Frame(vv);
    game.Frame(vv);
    // Clearing the back buffer to 0 means any repaint of the screen would show up.
    game.Screen()->GetBackImage()->FillFull(0);
    const int64_t composed = vv.GetComposeCount();
    PrepareScene();
    game.Frame(vv);
    // Only the prepared page is composed, once. The displayed page and the screen keep their
    // zeros.
    EXPECT_EQ(vv.GetComposeCount(), composed + 1);
    EXPECT_EQ(vv.GetPrepImage()->At(0, 0), kBlue);
    EXPECT_EQ(vv.GetPrepImage()->At(300, 100), kRed);
    EXPECT_EQ(vv.GetImage()->At(0, 0), 0u);
    EXPECT_FALSE(game.ScreenDirtied());
    EXPECT_EQ(game.Screen()->GetBackImage()->At(300, 100), 0u);
}

TEST_F(VVram, TheEndOfATransitionSwapsThePagesAndResetsTheOldOne) {
    PrepareScene();
    game.Frame(vv);
    game.Solid("OLD", 10, 10, 0xFF00FF00u);
    // Layer 5 of the displayed page gets a picture and a position, so its reset can be seen after
    // the swap.
    ASSERT_TRUE(vv.GetLayer(5)->SetImage("OLD"));
    CDIBSprite* old = vv.GetLayer(5)->GetProp().image;
    vv.GetLayer(5)->SetPos(1, 2, 3);
    game.Frame(vv);
    ASSERT_EQ(vv.GetDisplayIndex(), 0);

    vv.GetOverlap()->InitEffect(vv.GetImage(), vv.GetPrepImage(), EffectParam::Make(kEffectBlt, 1));
    game.Frame(vv);
    EXPECT_TRUE(game.ScreenDirtied());
    while (vv.GetOverlap()->IsActive()) game.Frame(vv);
    // After the swap, the old displayed page is the prepared one, so GetPrepLayer(5) is the layer
    // set above.
    EXPECT_EQ(vv.GetDisplayIndex(), 1);
    EXPECT_TRUE(game.ScreenDirtied());
    // The page that left the screen is back at its defaults and gave its picture back.
    const SnrLayerProp& reset = vv.GetPrepLayer(5)->GetProp();
    EXPECT_EQ(reset.image, nullptr);
    EXPECT_EQ(reset.x, 0);
    EXPECT_EQ(game.Cache()->GetReferences(old), 0);
    // The new scene is on the screen; the reset page is recomposed empty, so
    // its old picture does not come back with the next transition.
    EXPECT_EQ(game.Screen()->GetBackImage()->At(300, 100), kRed);
    game.Frame(vv);
    // The next frame recomposes the reset page, so (1, 2) is empty rather than green.
    EXPECT_EQ(vv.GetPrepImage()->At(1, 2), 0u);
}

TEST_F(VVram, SkippingEndsATransitionAtOnce) {
    PrepareScene();
    game.Frame(vv);
    // A fade with 10000 would run for many frames. Frames with skip set end it after two.
    vv.GetOverlap()->InitEffect(vv.GetImage(), vv.GetPrepImage(), EffectParam::Make(kEffectFade, 10000));
    game.Frame(vv, true);
    game.Frame(vv, true);
    EXPECT_FALSE(vv.GetOverlap()->IsActive());
    EXPECT_EQ(vv.GetDisplayIndex(), 1);
}

TEST_F(VVram, DrawCopiesOnlyTheUpdateList) {
    PrepareScene();
    game.Frame(vv);
    Cut();
    game.Frame(vv);
    game.Frame(vv);
    CDIBImage* back = game.Screen()->GetBackImage();
    back->FillFull(0xFF123456u);
    game.Screen()->BeginFrame(30);
    // The dirty rectangle is inclusive: (300, 100) to (309, 104). Draw copies only that area, so
    // column 310 and row 105 keep the fill.
    int32_t l = 300, t = 100, r = 309, b = 104;
    game.Screen()->AddDirtyRect(l, t, r, b);
    // Move, then MakeUpdateList, then Draw gives the update list Draw reads.
    vv.Move(false);
    game.Screen()->MakeUpdateList();
    vv.Draw(back, game.Screen()->GetUpdateList());
    EXPECT_EQ(back->At(300, 100), kRed);
    EXPECT_EQ(back->At(309, 104), kRed);
    EXPECT_EQ(back->At(310, 104), 0xFF123456u);
    EXPECT_EQ(back->At(309, 105), 0xFF123456u);
    // Blt always paints the whole page.
    vv.Blt(back);
    EXPECT_EQ(back->At(0, 0), kBlue);
}

TEST_F(VVram, TheScreenActionDrawsThePageOverBlack) {
    PrepareScene();
    game.Frame(vv);
    Cut();
    SnrActionParam param;
    param.SetInt(SnrActionParam::kKind, kAction2DRot);
    param.SetInt(SnrActionParam::kRotPeriod, 1000);
    ASSERT_TRUE(vv.GetAction(3)->Setup(param));
    vv.SetScreenAction(3);
    game.Frame(vv);
    EXPECT_TRUE(game.ScreenDirtied());
    CDIBImage target;
    ASSERT_TRUE(target.Create(800, 600));
    // Grey differs from both the page's colours and black, so every pixel Draw writes can be seen.
    target.FillFull(0xFF777777u);
    vv.Draw(&target, game.Screen()->GetUpdateList());
    // With the rotation set up but never played, the page lands unrotated, blue at (0, 0) and red
    // at (300, 100).
    EXPECT_EQ(target.At(0, 0), kBlue);
    EXPECT_EQ(target.At(300, 100), kRed);
    // An action without a kind draws nothing: the screen is black.
    vv.SetScreenAction(4);
    vv.Draw(&target, game.Screen()->GetUpdateList());
    EXPECT_EQ(target.At(0, 0), 0u);
}

TEST_F(VVram, SaveAndLoadReproduceBothPages) {
    PrepareScene();
    vv.GetPrepLayer(3)->SetColor(255, 255, 128, 128);
    vv.GetPrepLayer(3)->SetBlend(0);
    game.Frame(vv);
    Cut();
    ASSERT_TRUE(vv.GetPrepLayer(1)->SetImage("CHR"));
    vv.GetPrepLayer(1)->SetBaseSize(50, 50);
    SnrActionParam rain;
    rain.SetInt(SnrActionParam::kKind, kActionRain);
    rain.SetInt(SnrActionParam::kRainFall, 1000);
    rain.SetRainName("CHR");
    // The rain names "CHR" as its picture. After Load, GetRainPicture shows the picture was found
    // again by that name.
    ASSERT_TRUE(vv.GetAction(7)->Setup(rain));
    vv.GetAction(7)->Play();
    vv.SetScreenAction(0);
    vv.GetCamera()->StartMove(500);
    game.Frame(vv);

    std::vector<uint8_t> buf(1 << 20);
    uint8_t* end = vv.Save(buf.data(), buf.size());
    ASSERT_NE(end, nullptr);
    const size_t size = static_cast<size_t>(end - buf.data());
    // The total is 8 leading bytes (the first is the display index), 255 records of 217 bytes, the
    // rain's record (68 bytes longer), 32 layer records of 105 bytes (no movies) and two parts of
    // 168 bytes.
    EXPECT_EQ(size, 8 + 255 * 217 + (217 + 68) + 32 * 105 + 2 * 168);
    EXPECT_EQ(vv.Save(buf.data(), size - 1), nullptr);

    CDIBSnrVVram other;
    ASSERT_TRUE(other.Initialize());
    ASSERT_EQ(other.Load(buf.data(), size), buf.data() + size);
    EXPECT_EQ(other.GetDisplayIndex(), vv.GetDisplayIndex());
    EXPECT_EQ(other.GetScreenAction(), vv.GetScreenAction());
    EXPECT_EQ(pktest::FrameHash(*other.GetImage()), pktest::FrameHash(*vv.GetImage()));
    EXPECT_EQ(pktest::FrameHash(*other.GetPrepImage()), pktest::FrameHash(*vv.GetPrepImage()));
    EXPECT_EQ(other.GetAction(7)->GetKind(), kActionRain);
    EXPECT_TRUE(other.GetAction(7)->IsPlaying());
    EXPECT_NE(other.GetAction(7)->GetRainPicture(), nullptr);
    EXPECT_EQ(other.GetCamera()->GetDuration(), 500u);
    EXPECT_EQ(other.GetCamera()->GetElapsed(), vv.GetCamera()->GetElapsed());

    // Cut short, or with a display index that is not 0 or 1: refused.
    EXPECT_EQ(other.Load(buf.data(), size - 1), nullptr);
    // A display index of 2 in the first byte makes Load fail.
    buf[0] = 2;
    EXPECT_EQ(other.Load(buf.data(), size), nullptr);
}

class VVramMonitor : public pktest::SharedGameTest<true> {
protected:
    SceneGame& game = Game();
};

// The eleven reports of one layer, in table order.
std::string LayerReport(int page, int layer) {
    // Each report line carries page and layer. The defaults are an empty name with null image,
    // zero position and size, white, blend 1, camera 1, and rates written as the float bits
    // 3f800000, which is 1.0.
    const std::string p = std::to_string(page) + " " + std::to_string(layer);
    return "LayImage " + p + "  0 0 null\nLayDrawPos " + p + " 0 0 0\nLayDrawSize " + p + " 0 0\nLayColor " + p +
           " ffffffff\nLayBlend " + p + " 1\nLayAnti " + p + " 0\nLayActListNo " + p + " 0\nLayCamera " + p +
           " 1\nLayCamBill " + p + " 0\nLayCamXYRate " + p + " 3f800000\nLayCamWRate " + p + " 3f800000\n";
}

TEST_F(VVramMonitor, InitializeReportsBothPagesAndASwapReportsTheNewPreparedPage) {
    ASSERT_TRUE(game.Created());
    game.ClearMonitorLog();
    CDIBSnrVVram vv;
    ASSERT_TRUE(vv.Initialize());
    std::string expected;
    for (int page = 0; page < 2; ++page) {
        // Initialize reports all 16 layers of page 0, then all 16 of page 1.
        for (int i = 0; i < 16; ++i) expected += LayerReport(page, i);
    }
    EXPECT_EQ(game.MonitorLog(), expected);

    game.ClearMonitorLog();
    vv.GetOverlap()->InitEffect(vv.GetImage(), vv.GetPrepImage(), EffectParam::Make(kEffectBlt, 1));
    while (vv.GetOverlap()->IsActive()) game.Frame(vv);
    // The end of the overlap logs "LayOverlap" and then the reports for the 16 layers of page 1.
    expected = "LayOverlap\n";
    for (int i = 0; i < 16; ++i) expected += LayerReport(1, i);
    EXPECT_EQ(game.MonitorLog(), expected);
}

}  // namespace
