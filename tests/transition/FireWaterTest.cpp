// The fire and water effects with their worked values: the fire's step
// clock, its palette and rendering, the shaped seeding of CDIBFireEx and its
// bad seed widths; the water's grid, its corner drop, its still border, the
// drops that reach the last cells of the margins, the clamped mesh sources
// and the single blend of each target pixel.

#include <gtest/gtest.h>

#include <climits>
#include <memory>

#include "base/Random.h"
#include "graphics/image/DIBImage.h"
#include "graphics/image/PixelOps.h"
#include "transition/DIBFire.h"
#include "transition/DIBFireEx.h"
#include "transition/DIBWater.h"

namespace {

constexpr int32_t kW = CDIBFire::kWidth, kH = CDIBFire::kHeight;

// The highest row that holds heat; kH when none does.
int32_t TopHotRow(const CDIBFire& fire) {
    // Scans from row 0 downward and returns the first row holding any nonzero cell, so the result
    // is the smallest hot y.
    for (int32_t y = 0; y < kH; ++y)
        for (int32_t x = 0; x < kW; ++x)
            if (fire.GetHeat(x, y) != 0) return y;
    return kH;
}

// A map is cold when TopHotRow finds no hot cell and falls through to kH.
bool AllCold(const CDIBFire& fire) { return TopHotRow(fire) == kH; }

// The Fire fixture seeds the engine generator with 7 so the sparks fall the same way on every run.
// As the checks below show, SetMove(true, true) also leaves the map all cold.
class Fire : public ::testing::Test {
protected:
    void SetUp() override {
        SeedEngineRandom(7);
        ASSERT_TRUE(fire.Initialize());
        fire.SetMove(true, true);
    }
    CDIBFire fire;
};

TEST_F(Fire, StepsEveryFullTenMillisecondsAndKeepsTheRest) {
    // Each step writes a row from the one below it: heat climbs two rows a
    // step from the seeded row 149, over the untouched row 148.
    fire.Move(25);
    // 25 ms holds two full 10 ms steps, and the 5 ms left over stays on the clock.
    EXPECT_EQ(fire.GetClock(), 5);
    EXPECT_EQ(TopHotRow(fire), 145) << "two steps";
    fire.Move(5);
    EXPECT_EQ(fire.GetClock(), 0);
    EXPECT_EQ(TopHotRow(fire), 143) << "the kept 5 ms made the third step";
    for (int32_t x = 0; x < kW; ++x) EXPECT_EQ(fire.GetHeat(x, 148), 0) << "the rise never writes row 148";
    // Columns 0 and kW - 1 stay cold on every row above 148, so the rise never carries heat into
    // the outer columns.
    for (int32_t y = 0; y < 148; ++y) {
        EXPECT_EQ(fire.GetHeat(0, y), 0);
        EXPECT_EQ(fire.GetHeat(kW - 1, y), 0);
    }
}

TEST_F(Fire, OffKeepsStillAndHugeFrameTimesAreBounded) {
    fire.Move(25);
    fire.SetMove(false, false);
    // Takes a cell's heat while the fire is burning. Once the fire is off, Move(100) must leave
    // that cell unchanged and must also drop the 5 ms that was left on the clock.
    const int32_t heat = fire.GetHeat(400, 147);
    fire.Move(100);
    EXPECT_EQ(fire.GetClock(), 0);
    EXPECT_EQ(fire.GetHeat(400, 147), heat);
    fire.SetMove(true, false);
    fire.Move(-50);
    EXPECT_EQ(fire.GetClock(), 0) << "a negative frame time counts as none";
    // The at-once effect step runs a bounded number of steps.
    fire.Move(0x10000000);
    // Only the remainder stays on the clock: with 10 ms steps, 268,435,456 mod 10 = 6.
    EXPECT_EQ(fire.GetClock(), 0x10000000 % CDIBFire::kStepMs);
    fire.SetMove(true, true);
    EXPECT_TRUE(AllCold(fire));
    EXPECT_EQ(fire.GetPixels()[0], 0u);
}

// Heat indexes three ramps of 256. Red climbs over 0..255, green over 256..511 (300 gives green
// 300 - 256 = 44 = 0x2C), and blue over 512..767 up to white. Indexes outside 0..767 give black.
TEST_F(Fire, PaletteAndRenderedPixels) {
    const struct {
        int32_t i;
        uint32_t rgb;
    } palette[] = {{0, 0}, {1, 0x010000}, {255, 0xFF0000}, {256, 0xFF0000}, {300, 0xFF2C00},
                   {511, 0xFFFF00}, {512, 0xFFFF00}, {767, 0xFFFFFF}, {768, 0}, {-1, 0}};
    for (const auto& c : palette) EXPECT_EQ(fire.GetPalette(c.i), c.rgb) << c.i;

    const struct {
        int32_t heat;
        int32_t tint[3];
        uint32_t pixel;
    } cases[] = {
        {767, {0, 0, 0}, 0x80FFFFFFu},      // white at alpha 128
        {5000, {0, 0, 0}, 0x80FFFFFFu},     // hotter is the same white
        {1, {0, 0, 0}, 0x00010000u},        // red 1 at alpha 0
        {383, {0, 0, 0}, 0x3FFF7F00u},      // 383 × 128 / 767 = 63
        {0, {0, 0, 0}, 0u},
        {-5, {0, 0, 0}, 0u},                // a negative heat never reaches the palette
        {INT_MIN, {0, 0, 0}, 0u},
        {0, {10, 20, 30}, 0xFF0A141Eu},     // the tint reaches cold pixels too
        {1, {10, 20, 30}, 0xFF0B141Eu},
        {767, {10, 20, 30}, 0xFFFFFFFFu},   // limited to 255
        {300, {-5, -100, 0}, 0xFFFA0000u},  // and to 0
        {-5, {1, 0, 0}, 0xFF010000u},
    };
    for (const auto& c : cases) {
        // Each case sets one cell and draws the whole map, so only pixel (3, 5) is checked. The
        // tint is added per channel and limited to 0..255: heat 300 gives red 0xFF - 5 = 0xFA, and
        // green 44 - 100 becomes 0.
        fire.SetHeat(3, 5, c.heat);
        fire.SetDrawParam(0, 0, kW, kH, 0xFFFFFFFFu, c.tint[0], c.tint[1], c.tint[2]);
        fire.Render();
        EXPECT_EQ(fire.At(3, 5), c.pixel) << "heat " << c.heat << " tint " << c.tint[0];
    }
}

TEST_F(Fire, PlainFireBuildsItsRecordInMoveAndDrawsWhileOn) {
    fire.SetDrawParam(10, 20, 100, 50, 0xC0FFFFFFu, 0, 0, 0);
    // Before any Move, the record still holds its starting corner at kW. Only Move rebuilds it
    // from the draw parameters.
    EXPECT_EQ(fire.GetRecord().dst[1].x, kW) << "not before the move";
    fire.Move(1000);
    const DIBVERTEX& r = fire.GetRecord();
    // The destination corners run from (x, y) to (x + w, y + h): 10 + 100 = 110 and 20 + 50 = 70.
    const int32_t dst[4][2] = {{10, 20}, {110, 20}, {110, 70}, {10, 70}};
    const int32_t src[4][2] = {{80, 15}, {720, 15}, {720, 135}, {80, 135}};
    for (int c = 0; c < 4; ++c) {
        EXPECT_EQ(r.dst[c].x, dst[c][0]);
        EXPECT_EQ(r.dst[c].y, dst[c][1]);
        EXPECT_EQ(r.src[c].sx, src[c][0]);
        EXPECT_EQ(r.src[c].sy, src[c][1]);
    }
    EXPECT_EQ(r.color, 0xC0FFFFFFu);

    CDIBImage target;
    ASSERT_TRUE(target.Create(200, 100));
    target.FillFull(0xFF000000u);
    fire.SetMove(false, false);
    fire.Draw(&target);
    for (int32_t y = 0; y < 100; ++y)
        for (int32_t x = 0; x < 200; ++x) ASSERT_EQ(target.At(x, y), 0xFF000000u) << "off draws nothing";
    fire.SetMove(true, false);
    fire.Draw(&target);
    int32_t lit = 0, outside = 0;
    for (int32_t y = 0; y < 100; ++y) {
        for (int32_t x = 0; x < 200; ++x) {
            if (target.At(x, y) == 0xFF000000u) continue;
            ++lit;
            // Lit pixels may touch the far edges at 110 and 70, but nothing may lie beyond the
            // rectangle.
            if (x < 10 || x > 110 || y < 20 || y > 70) ++outside;
        }
    }
    // 1000 ms is a hundred steps of burning, enough to light well over a thousand pixels inside
    // the 100 × 50 rectangle.
    EXPECT_GT(lit, 1000);
    EXPECT_EQ(outside, 0);

    // A rectangle whose corners do not fit the record's 16 bits draws nothing.
    fire.SetDrawParam(INT_MAX - 5, 0, 100, 50, 0xFFFFFFFFu, 0, 0, 0);
    // Move(0) rebuilds the record from the new rectangle without stepping the fire.
    fire.Move(0);
    target.FillFull(0xFF000000u);
    fire.Draw(&target);
    EXPECT_EQ(target.At(50, 50), 0xFF000000u);
}

// The FireEx fixture uses its own seed, 11, so its spark counts do not depend on the Fire tests.
class FireEx : public ::testing::Test {
protected:
    void SetUp() override {
        SeedEngineRandom(11);
        ASSERT_TRUE(fire.Initialize());
        fire.SetMove(true, true);
    }
    CDIBFireEx fire;
};

TEST_F(FireEx, DefaultsAndTheSparksThinOutToNothingAtTheEdges) {
    EXPECT_EQ(fire.GetSeedCentre(), 400);
    EXPECT_EQ(fire.GetSeedWidth(), 800);
    EXPECT_EQ(fire.GetIntensity(), 10000);
    int32_t middle = 0;
    // Runs 300 steps of 10 ms and checks the seeded bottom row each time. Columns 0, 1 and kW - 1
    // must never light.
    for (int32_t step = 0; step < 300; ++step) {
        fire.Move(10);
        ASSERT_EQ(fire.GetHeat(0, kH - 1), 0) << "step " << step;
        ASSERT_EQ(fire.GetHeat(1, kH - 1), 0);
        ASSERT_EQ(fire.GetHeat(kW - 1, kH - 1), 0);
        for (int32_t x = 380; x < 420; ++x) middle += fire.GetHeat(x, kH - 1) != 0;
    }
    // About 40 % of the middle cells light up.
    EXPECT_GT(middle, 300 * 40 * 30 / 100);
    // The 40 middle columns over 300 steps give 12,000 cell-steps. The lit count must fall between
    // 3,600 and 6,000, that is between 30 % and 50 %.
    EXPECT_LT(middle, 300 * 40 * 50 / 100);
}

TEST_F(FireEx, SeedWidthsBelowTwoAndFarCentresLightNothing) {
    const struct {
        int32_t centre, width;
    } cases[] = {{400, 1}, {400, 0}, {400, -1}, {400, INT_MIN}, {INT_MAX, 800}, {INT_MIN, INT_MAX}, {-2000, 800}};
    for (const auto& c : cases) {
        // Resets the map before each case, so heat from an earlier case cannot make a later one
        // look lit.
        fire.SetMove(true, true);
        fire.SetSeedCentre(c.centre);
        fire.SetSeedWidth(c.width);
        // 200 ms is twenty steps, and none of them may light any cell.
        fire.Move(200);
        EXPECT_TRUE(AllCold(fire)) << c.centre << " " << c.width;
    }
    // A seed width of 2 is the narrowest that lights its centre (e = 40).
    fire.SetSeedCentre(400);
    fire.SetSeedWidth(2);
    fire.Move(500);
    EXPECT_FALSE(AllCold(fire));
    // With width 2, column 400 is the only bottom-row cell allowed to hold heat.
    for (int32_t x = 0; x < kW; ++x) {
        if (x == 400) continue;
        EXPECT_EQ(fire.GetHeat(x, kH - 1), 0) << x;
    }
}

TEST_F(FireEx, BuildsItsRecordWhenItDraws) {
    fire.Move(300);
    fire.SetDrawParam(5, 6, 40, 30, 0xFFFFFFFFu, 0, 0, 0);
    // For FireEx, Move leaves the record alone even after new draw parameters.
    fire.Move(10);
    EXPECT_EQ(fire.GetRecord().dst[2].x, kW) << "the move leaves the record as it was made";
    CDIBImage target;
    ASSERT_TRUE(target.Create(64, 64));
    fire.Draw(&target);
    // Draw builds the record: its far corner is (5 + 40, 6 + 30) = (45, 36).
    EXPECT_EQ(fire.GetRecord().dst[2].x, 45);
    EXPECT_EQ(fire.GetRecord().dst[2].y, 36);
}

// --- Water ---------------------------------------------------------------------------------

class Water : public ::testing::Test {
protected:
    // Fills the water's own picture so that green holds x % 256 and blue holds y % 256. Each pixel
    // then tells where it was sampled from.
    void SetUp() override {
        ASSERT_TRUE(water.Initialize(800, 600));
        water.SetMove(true, true);
        for (int32_t y = 0; y < 600; ++y)
            for (int32_t x = 0; x < 800; ++x) water.At(x, y) = 0xFF000000u | static_cast<uint32_t>(x % 256 << 8 | y % 256);
    }
    int32_t Gw() const { return water.GetGridWidth(); }
    int32_t Gh() const { return water.GetGridHeight(); }
    CDIBWater water;
};

TEST(WaterGrid, FiftyAlongTheLongerSideAndRefusedBelowTwo) {
    const struct {
        int32_t w, h, gw, gh;
        bool ok;
    } cases[] = {{800, 600, 50, 37, true}, {600, 800, 37, 50, true}, {100, 100, 50, 50, true},
                 {100, 4, 50, 2, true},    {100, 3, 0, 0, false},    {800, 10, 0, 0, false},
                 {1, 800, 0, 0, false},    {0, 600, 0, 0, false},    {-5, -5, 0, 0, false}};
    // The longer side gets 50 points and the shorter side gets 50 scaled by the ratio, truncated.
    // For 800 × 600 that is 600 × 50 / 800 = 37. For 100 × 3 it is 1.5, which truncates to 1 and
    // is refused; a refused size leaves the grid at 0 × 0.
    for (const auto& c : cases) {
        CDIBWater water;
        EXPECT_EQ(water.Initialize(c.w, c.h), c.ok) << c.w << "x" << c.h;
        EXPECT_EQ(water.GetGridWidth(), c.gw);
        EXPECT_EQ(water.GetGridHeight(), c.gh);
    }
}

TEST_F(Water, ACornerDropLandsInTheMarginAndSpreadsInward) {
    // With the 800 × 600 grid of 50 × 37, columns 50..51 and rows 37..38 lie beyond the last grid
    // cells.
    water.Drop(799, 599, 3, 3, 500);
    // Cells (49..51, 36..38): the grid's corner and the margin beyond it.
    EXPECT_EQ(water.GetLevel(49, 36), 500);
    EXPECT_EQ(water.GetLevel(51, 38), 500);
    EXPECT_EQ(water.GetLevel(48, 35), 0);
    // Once 40 ms have passed, 7 ms remain on the clock.
    water.Move(40);
    EXPECT_EQ(water.GetClock(), 7);
    EXPECT_EQ(water.GetLevel(48, 35), 121) << "(500 >> 2) - 125 / 30";
    EXPECT_EQ(water.GetLevel(49, 36), 0) << "the border stays still";
    water.Move(33);
    EXPECT_GT(water.GetLevel(47, 34), 0) << "and on inward";
    // Margin cells are not stepped: the drop stays there.
    EXPECT_EQ(water.GetLevel(51, 38), 500);
}

TEST_F(Water, BorderCellsStayZero) {
    for (int32_t i = 0; i < 40; ++i) {
        // x = i * 20 spans 0..780, and (i * 37) % 600 scatters the rows, so drops land across the
        // whole picture, edges included.
        water.Drop(i * 20, (i * 37) % 600, 4, 4, 900);
        water.Move(33);
        for (int32_t k = 0; k < Gw(); ++k) {
            ASSERT_EQ(water.GetLevel(k, 0), 0);
            ASSERT_EQ(water.GetLevel(k, Gh() - 1), 0);
        }
        for (int32_t j = 0; j < Gh(); ++j) {
            ASSERT_EQ(water.GetLevel(0, j), 0);
            ASSERT_EQ(water.GetLevel(Gw() - 1, j), 0);
        }
    }
}

TEST_F(Water, DropsReachTheLastCellsOfTheMarginsAndNoFurther) {
    // A block over everything: the margins' last column and row get it, nothing beyond.
    water.Drop(400, 300, 10000, 10000, 3);
    // The margin on each side is half the grid: 25 columns and 18 rows for 50 × 37. The last
    // margin cell is therefore (74, 54) and the first is (-25, -18).
    const int32_t mx = Gw() / 2, my = Gh() / 2;
    EXPECT_EQ(water.GetLevel(Gw() + mx - 1, Gh() + my - 1), 3);
    EXPECT_EQ(water.GetLevel(-mx, -my), 3);
    EXPECT_EQ(water.GetLevel(Gw() + mx, 0), 0);
    EXPECT_EQ(water.GetLevel(0, Gh() + my), 0);
    // Far off the picture, with sizes that overflow any sum: no cell changes.
    CDIBWater fresh;
    ASSERT_TRUE(fresh.Initialize(800, 600));
    // Covers drops far off the picture, sizes whose sums overflow, and zero or negative sizes. Not
    // one of them may change a cell.
    const int32_t drops[][5] = {{INT_MAX, INT_MAX, 1, 1, 500},   {INT_MIN, INT_MIN, 1, 1, 500},
                                {1000000, 300, 5, 5, 500},        {INT_MAX, INT_MIN, INT_MAX, INT_MAX, 500},
                                {400, 300, 0, 5, 500},            {400, 300, -3, -3, 500}};
    for (const auto& d : drops) fresh.Drop(d[0], d[1], d[2], d[3], d[4]);
    // Scans the grid together with both margins on every side.
    for (int32_t j = -my; j < Gh() + my; ++j)
        for (int32_t k = -mx; k < Gw() + mx; ++k) ASSERT_EQ(fresh.GetLevel(k, j), 0) << k << "," << j;
    // Heights saturate instead of wrapping.
    fresh.Drop(400, 300, 1, 1, INT_MAX);
    fresh.Drop(400, 300, 1, 1, INT_MAX);
    EXPECT_EQ(fresh.GetLevel(25, 18), INT_MAX);
    fresh.SetMove(true, false);
    // No expectation follows: five steps only have to run over the saturated cell.
    fresh.Move(33 * 5);
}

TEST_F(Water, MeshSourcesStayOnThePicture) {
    // Move(0) builds the mesh without stepping the water.
    water.Move(0);
    const DIBVERTEX* last = water.GetMesh(Gw() - 2, Gh() - 2);
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->src[1].sx, 799);
    EXPECT_EQ(last->src[2].sx, 799);
    EXPECT_EQ(last->src[2].sy, 599);
    EXPECT_EQ(last->src[3].sy, 599);
    EXPECT_EQ(last->dst[2].x, 800) << "the destination keeps the grid's own corner";
    EXPECT_EQ(last->dst[2].y, 600);
    const DIBVERTEX* first = water.GetMesh(0, 0);
    EXPECT_EQ(first->src[1].sx, 16);   // trunc(800 / 49)
    EXPECT_EQ(first->src[3].sy, 16);   // trunc(600 / 36)
    // The mesh has one cell fewer than the grid across, so index Gw() - 1 has no cell.
    EXPECT_EQ(water.GetMesh(Gw() - 1, 0), nullptr);
}

TEST_F(Water, FlatWaterBlendsEveryPixelOnce) {
    CDIBImage target;
    ASSERT_TRUE(target.Create(800, 600));
    target.FillFull(0xFF102030u);
    water.Move(0);
    water.Draw(&target);
    // The last column and row of cells stretch their clamped source by a
    // pixel; every other cell shows the picture where it lies.
    const int32_t lastX = water.GetMesh(Gw() - 2, 0)->dst[0].x, lastY = water.GetMesh(0, Gh() - 2)->dst[0].y;
    for (int32_t y = 0; y < 600; ++y) {
        for (int32_t x = 0; x < 800; ++x) {
            // Every pixel is counted, the stretched edge included, and each must have been drawn
            // exactly once.
            ASSERT_EQ(water.GetDrawn(x, y), 1) << x << "," << y;
            if (x > lastX || y > lastY) continue;
            ASSERT_EQ(target.At(x, y), pixel::Blend(0xFF102030u, water.At(x, y), 0xFFFFFFFFu)) << x << "," << y;
        }
    }
}

TEST_F(Water, RipplesNeverBlendAPixelTwice) {
    SeedEngineRandom(3);
    for (int32_t i = 0; i < 30; ++i) {
        water.Drop(EngineRandom() % 800, EngineRandom() % 600, 2, 2, 4000);
        water.Move(33);
    }
    water.FillFull(0xFFFFFFFFu);
    water.SetDrawParam(0, 0, 800, 600, 0x80FFFFFFu);
    water.Move(0);
    bool moved = false;
    // Searches the interior mesh cells, away from the still border. If no cell has moved, the
    // check below could not catch a double blend.
    for (int32_t j = 0; j + 1 < Gh() - 1 && !moved; ++j)
        for (int32_t k = 0; k + 1 < Gw() - 1 && !moved; ++k) moved = !CDIBImage::IsUnscaled(*water.GetMesh(k, j));
    ASSERT_TRUE(moved) << "the drops displaced the mesh";
    CDIBImage target;
    ASSERT_TRUE(target.Create(800, 600));
    target.FillFull(0xFF000000u);
    water.Draw(&target);
    // A single half-alpha blend of white over black. A pixel blended twice would come out
    // brighter, so only this value or untouched black may appear.
    const uint32_t once = pixel::Blend(0xFF000000u, 0xFFFFFFFFu, 0x80FFFFFFu);
    int32_t drawn = 0;
    for (int32_t y = 0; y < 600; ++y) {
        for (int32_t x = 0; x < 800; ++x) {
            const uint32_t p = target.At(x, y);
            ASSERT_TRUE(p == once || p == 0xFF000000u) << x << "," << y << ": " << std::hex << p;
            drawn += p == once;
        }
    }
    // More than 90 % of the 480,000 pixels, that is 432,000, must show the single blend.
    EXPECT_GT(drawn, 800 * 600 * 9 / 10);
}

TEST_F(Water, ATargetLargerThanTheMapIsDrawnOnlyWhereItReaches) {
    CDIBImage target;
    ASSERT_TRUE(target.Create(1000, 700));
    target.FillFull(0u);
    water.SetDrawParam(0, 0, 1000, 700, 0xFFFFFFFFu);
    water.Move(0);
    // The draw rectangle asks for 1000 × 700, but only the 800 × 600 that the map covers gets
    // pixels.
    water.Draw(&target);
    EXPECT_NE(target.At(799, 599), 0u);
    for (int32_t y = 0; y < 700; ++y)
        for (int32_t x = 800; x < 1000; ++x) ASSERT_EQ(target.At(x, y), 0u);
    // Row 650 lies below the map's 600 rows, so it must stay at 0 across the whole width.
    for (int32_t x = 0; x < 1000; ++x) ASSERT_EQ(target.At(x, 650), 0u);
    // Off, nothing is drawn.
    target.FillFull(0u);
    water.SetMove(false, false);
    // With the water off, Draw leaves the cleared target untouched.
    water.Draw(&target);
    EXPECT_EQ(target.At(10, 10), 0u);
}

}  // namespace
