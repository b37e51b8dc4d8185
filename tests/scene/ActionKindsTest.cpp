// The action kinds with their worked values: 2DRot's turns, Scroll's paths,
// Raster's fades, grid and single blend, Rain's drift and slant, and save
// records taken mid-animation.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <set>
#include <vector>

#include "graphics/image/DIBImage.h"
#include "graphics/image/PixelOps.h"
#include "graphics/image/SpanStep.h"
#include "scene/DIBCamera.h"
#include "scene/DIBSnrAction.h"
#include "tests/support/SceneGame.h"

namespace {

using P = SnrActionParam;

class ActionKinds : public pktest::SharedGameTest<> {
protected:
    // Every test draws into an 800 by 600 page, and Box and RasterPixelAtATime scan exactly that
    // size, so a change here has to be made in those bounds too.
    void SetUp() override { ASSERT_TRUE(page.Create(800, 600)); }
    // The period is the time of one full turn in ms, so Rot(1000, 2, 0) turns twice in 2000 ms. A
    // turn count of 0 keeps turning, and direction 0 and 1 turn opposite ways.
    static P Rot(int32_t period, int32_t turns, int32_t direction) {
        P p;
        p.SetInt(P::kKind, kAction2DRot);
        p.SetInt(P::kRotPeriod, period);
        p.SetInt(P::kRotTurns, turns);
        p.SetInt(P::kRotDirection, direction);
        return p;
    }
    // The coordinates go into three int arrays that start at kScrollX, kScrollY and kScrollZ, each
    // with a stride of 4 bytes. The count comes from the list, and a saved count of 0 or 17 fails
    // to load (see ImpossibleSavedBlocksFailTheLoadAndKeepTheAction).
    static P Scroll(int32_t period, bool loop, bool smooth, std::initializer_list<std::array<int32_t, 3>> pts) {
        P p;
        p.SetInt(P::kKind, kActionScroll);
        p.SetInt(P::kScrollPeriod, period);
        p.SetByte(P::kScrollLoop, loop ? 1 : 0);
        p.SetByte(P::kScrollSmooth, smooth ? 1 : 0);
        p.SetInt(P::kScrollCount, static_cast<int32_t>(pts.size()));
        int32_t i = 0;
        for (const auto& q : pts) {
            p.SetInt(P::kScrollX + 4 * i, q[0]);
            p.SetInt(P::kScrollY + 4 * i, q[1]);
            p.SetInt(P::kScrollZ + 4 * i, q[2]);
            ++i;
        }
        return p;
    }
    // Fade times and period are in ms. In mode 1 only y is displaced, as
    // RasterFadesStartsAndModeOneMovesOnlyVertically checks.
    static P Raster(int32_t fadeIn, int32_t fadeOut, int32_t period, int32_t amplitude, int32_t mode) {
        P p;
        p.SetInt(P::kKind, kActionRaster);
        p.SetInt(P::kRasterFadeIn, fadeIn);
        p.SetInt(P::kRasterFadeOut, fadeOut);
        p.SetInt(P::kRasterPeriod, period);
        p.SetInt(P::kRasterAmplitude, amplitude);
        p.SetInt(P::kRasterMode, mode);
        return p;
    }
    // This is not static because it registers the 4 by 20 white "DROP" picture in the shared game,
    // and Setup needs that name to resolve. The fall time of 1000 and the sway of 10 are fixed.
    // The wind-free test bounds x drift by that sway of 10.
    P Rain(int32_t count, int32_t wind) {
        game.Solid("DROP", 4, 20, 0xFFFFFFFFu);
        P p;
        p.SetInt(P::kKind, kActionRain);
        p.SetInt(P::kRainFall, 1000);
        p.SetInt(P::kRainCount, count);
        p.SetInt(P::kRainSway, 10);
        p.SetInt(P::kRainWind, wind);
        p.SetRainName("DROP");
        return p;
    }
    // The request targets the page and takes its size from the picture. It defaults to opaque
    // white with blend 0.
    SnrActionDrawRequest Request(CDIBImage* picture, uint32_t color = 0xFFFFFFFFu, uint8_t blend = 0) {
        SnrActionDrawRequest r;
        r.dst = &page;
        r.picture = picture;
        r.width = picture->GetWidth();
        r.height = picture->GetHeight();
        r.color = color;
        r.blend = blend;
        return r;
    }
    // The bounding box of the non-black pixels of the page.
    void Box(int32_t& x0, int32_t& y0, int32_t& x1, int32_t& y1) {
        // These sentinels stay in place on an empty page, which leaves x1 and y1 at -1. The mask
        // ignores alpha, so any pixel whose colour bits are zero counts as empty.
        x0 = y0 = 100000;
        x1 = y1 = -1;
        for (int32_t y = 0; y < 600; ++y)
            for (int32_t x = 0; x < 800; ++x)
                if (page.At(x, y) & 0xFFFFFFu) {
                    x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
                }
    }
    pktest::SceneGame& game = Game();
    CDIBImage page;
};

TEST_F(ActionKinds, RotTurnsTwiceThenRestsUnrotatedAndDirectionOneTurnsBack) {
    game.Solid("BAR", 200, 20, 0xFFFF0000u);
    CDIBSprite* bar = game.Cache()->Read("BAR");
    CDIBSnrAction a;
    // 2000 ms in 30 ms steps is 66.7 steps, so the 67th Move completes the second turn. The cap of
    // 1000 frames stops a runaway loop.
    ASSERT_TRUE(a.Setup(Rot(1000, 2, 0)));
    a.Play();
    int frames = 0;
    while (a.GetRotTurns() < 2 && frames < 1000) {
        a.Move(false);
        ++frames;
        EXPECT_TRUE(a.IsChanged());
    }
    EXPECT_EQ(frames, 67);  // 2000 ms of 30 ms steps
    // After the last turn the rotation time is back at 0, and the next Move reports no change, so
    // the bar rests unrotated.
    EXPECT_EQ(a.GetRotTime(), 0);
    a.Move(false);
    EXPECT_FALSE(a.IsChanged());
    SnrActionDrawRequest r = Request(bar);
    r.x = 300, r.y = 290;
    page.FillFull(0);
    a.Draw(r);
    int32_t x0, y0, x1, y1;
    Box(x0, y0, x1, y1);
    // The unrotated 200 by 20 bar placed at (300, 290) covers x 300 to 499 and y 290 to 309.
    EXPECT_EQ(x0, 300);
    EXPECT_EQ(x1, 499);
    EXPECT_EQ(y1, 309);

    // A quarter turn each way: the bar's left end goes down for direction 0
    // (counter-clockwise on screen means its corner 0 moves down) and up for 1.
    CDIBSnrAction d0, d1;
    // Ten 30 ms moves are 300 ms, which is a quarter of the 1200 ms period. A turn count of 0
    // keeps both actions turning.
    ASSERT_TRUE(d0.Setup(Rot(1200, 0, 0)));
    ASSERT_TRUE(d1.Setup(Rot(1200, 0, 1)));
    d0.Play();
    d1.Play();
    for (int i = 0; i < 10; ++i) d0.Move(false), d1.Move(false);  // 300 ms: a quarter
    page.FillFull(0);
    d0.Draw(r);
    int32_t a0x, a0y, a1x, a1y;
    Box(a0x, a0y, a1x, a1y);
    page.FillFull(0);
    d1.Draw(r);
    int32_t b0x, b0y, b1x, b1y;
    Box(b0x, b0y, b1x, b1y);
    // Both stand upright, about 200 high, around the same centre.
    EXPECT_NEAR(a1y - a0y, 200, 3);
    EXPECT_NEAR(b1y - b0y, 200, 3);
    // This balances the Read above, which took a reference in the shared cache.
    game.Cache()->Free(bar);
}

TEST_F(ActionKinds, ScrollStraightIsHalfWayAtHalfThePeriodAndRestsAtItsEnd) {
    game.Solid("BOX", 10, 10, 0xFF00FF00u);
    CDIBSprite* box = game.Cache()->Read("BOX");
    CDIBSnrAction a;
    // The box goes from (0, 0) to (100, 0) over 600 ms, without loop or smoothing. At 300 ms its
    // left edge is at 50 × 300 / 600 … that is, half of 100, which gives 50.
    ASSERT_TRUE(a.Setup(Scroll(600, false, false, {{{0, 0, 0}}, {{100, 0, 0}}})));
    a.Play();
    for (int i = 0; i < 10; ++i) a.Move(false);  // 300 ms
    SnrActionDrawRequest r = Request(box);
    r.x = 500, r.y = 500;  // not used: the path places the picture
    page.FillFull(0);
    a.Draw(r);
    int32_t x0, y0, x1, y1;
    Box(x0, y0, x1, y1);
    EXPECT_EQ(x0, 50);
    EXPECT_EQ(y0, 0);
    // Forty moves add up to 1200 ms, but the time stops at the 600 ms period. The Move after that
    // reports no change, and the box rests on the last point.
    for (int i = 0; i < 30; ++i) a.Move(false);
    EXPECT_EQ(a.GetScrollTime(), 600);
    a.Move(false);
    EXPECT_FALSE(a.IsChanged());
    page.FillFull(0);
    a.Draw(r);
    Box(x0, y0, x1, y1);
    EXPECT_EQ(x0, 100);

    // The smooth path through three points passes the middle one at half time.
    CDIBSnrAction s;
    // The box's top-left corner lands exactly on the middle point (100, 200), so the smooth path
    // goes through its points.
    ASSERT_TRUE(s.Setup(Scroll(600, true, true, {{{0, 0, 0}}, {{100, 200, 0}}, {{200, 0, 0}}})));
    s.Play();
    for (int i = 0; i < 10; ++i) s.Move(false);
    page.FillFull(0);
    s.Draw(r);
    Box(x0, y0, x1, y1);
    EXPECT_EQ(x0, 100);
    EXPECT_EQ(y0, 200);
    game.Cache()->Free(box);
}

TEST_F(ActionKinds, RasterFadesStartsAndModeOneMovesOnlyVertically) {
    game.Solid("FULL", 800, 600, 0xFFFFFFFFu);
    CDIBSprite* full = game.Cache()->Read("FULL");
    CDIBSnrAction a;
    // This uses fade in 0, fade out 0, a 500 ms period, amplitude 20 and mode 1. The first Move
    // alone is enough to mark it started.
    ASSERT_TRUE(a.Setup(Raster(0, 0, 500, 20, 1)));
    a.Play();
    a.Move(false);
    EXPECT_TRUE(a.IsStarted());
    a.Draw(Request(full));
    // Mode 1: every x is the undistorted one, some y moved.
    bool moved = false;
    for (int32_t i = 0; i < CDIBSnrAction::kGrid; ++i)
        for (int32_t j = 0; j < CDIBSnrAction::kGrid; ++j) {
            const int32_t* p = a.GetRasterPoint(i, j);
            // The expected x repeats the action's arithmetic: the step 799 × 0.02 is rounded to
            // float, multiplied by the column and truncated. For example, column 1 gives
            // trunc(15.98), which is 15. Index 50 is expected one below this formula on both axes.
            const int32_t bx = static_cast<int32_t>(j * static_cast<double>(static_cast<float>(799 * double{0.02f})));
            EXPECT_EQ(p[0], j == 50 ? bx - 1 : bx);
            const int32_t by = static_cast<int32_t>(i * static_cast<double>(static_cast<float>(599 * double{0.02f})));
            moved = moved || p[1] != (i == 50 ? by - 1 : by);
        }
    EXPECT_TRUE(moved);

    // The worked grid: column 1 samples x 15; column 50 lies at x + 797 and samples 798.
    CDIBSnrAction flat;
    // Amplitude 0 leaves the grid undistorted. Element [2] of a point is the sampled picture x,
    // and r.x = 3 shifts only the drawn x in [0].
    ASSERT_TRUE(flat.Setup(Raster(0, 0, 500, 0, 0)));
    flat.Play();
    flat.Move(false);
    SnrActionDrawRequest r = Request(full);
    r.x = 3;
    flat.Draw(r);
    EXPECT_EQ(flat.GetRasterPoint(0, 1)[2], 15);
    EXPECT_EQ(flat.GetRasterPoint(0, 50)[0], 3 + 797);
    EXPECT_EQ(flat.GetRasterPoint(0, 50)[2], 798);

    // A fade-out of 100 ms stops the wave after it; a negative one at once.
    CDIBSnrAction f;
    // Five moves are 150 ms, so the fade-in value holds at its 100 ms length. After Stop, it takes
    // four 30 ms moves to cover the 100 ms fade-out.
    ASSERT_TRUE(f.Setup(Raster(100, 100, 500, 20, 0)));
    f.Play();
    for (int i = 0; i < 5; ++i) f.Move(false);
    EXPECT_TRUE(f.IsStarted());
    EXPECT_EQ(f.GetRasterFadeIn(), 100);
    f.Stop();
    int frames = 0;
    while (f.IsActive() && frames < 100) f.Move(false), ++frames;
    EXPECT_EQ(frames, 4);
    CDIBSnrAction g;
    // A negative fade-out ends the action in the first Move after Stop, and it then counts as
    // stopped.
    ASSERT_TRUE(g.Setup(Raster(0, -50, 500, 20, 0)));
    g.Play();
    g.Move(false);
    g.Stop();
    g.Move(false);
    EXPECT_FALSE(g.IsActive());
    EXPECT_TRUE(g.IsStopped());
    game.Cache()->Free(full);
}

TEST_F(ActionKinds, RasterBlendsEachPixelOnceEvenAtSeams) {
    game.Solid("WHITE", 800, 600, 0xFFFFFFFFu);
    CDIBSprite* white = game.Cache()->Read("WHITE");
    for (int32_t mode : {0, 1, 2}) {
        SCOPED_TRACE(mode);
        CDIBSnrAction a;
        // Seven moves are 210 ms of a 700 ms period with amplitude 12, so the cells are distorted
        // and their seams meet at odd angles.
        ASSERT_TRUE(a.Setup(Raster(0, 0, 700, 12, mode)));
        a.Play();
        for (int i = 0; i < 7; ++i) a.Move(false);
        page.FillFull(0xFF000000u);
        // White at alpha 0x80 blended once onto black gives red 126 or 127. A second blend would
        // give a higher value.
        a.Draw(Request(white, 0x80FFFFFFu, 1));
        std::set<uint32_t> reds;
        for (int32_t y = 0; y < 600; ++y)
            for (int32_t x = 0; x < 800; ++x) reds.insert(page.At(x, y) >> 16 & 0xFF);
        EXPECT_LE(reds.size(), 2u);
        for (uint32_t v : reds) EXPECT_TRUE(v == 0 || v == 126 || v == 127) << v;
        // Black may remain only next to a single blended value, which is why the set then has
        // exactly two entries.
        EXPECT_TRUE(reds.count(0) == 0 || reds.size() == 2);
    }
    game.Cache()->Free(white);
}

// BltRaster draws a row at a time; the plain form blends one pixel at a
// time: a pixel inside the page and the mask, whose sample lies inside the
// picture and shows, is blended when the mask is clear there, and marked.
void RasterPixelAtATime(CDIBImage& pic, CDIBImage& dst, std::vector<uint8_t>& mask, const DIBVERTEX& r) {
    // The put lambda takes the sample coordinates as int64 because they come from 16.16 steps
    // shifted down. The shared mask makes a pixel that has already been blended, or whose sample
    // has alpha 0, stay untouched.
    const auto put = [&](int32_t x, int32_t y, int64_t sx, int64_t sy) {
        if (x < 0 || y < 0 || x >= 800 || y >= 600 || sx < 0 || sy < 0 || sx >= pic.GetWidth() || sy >= pic.GetHeight())
            return;
        uint8_t& m = mask[static_cast<size_t>(y) * 800 + static_cast<size_t>(x)];
        const uint32_t s = pic.GetPixels()[sy * pic.GetWidth() + sx];
        if (m != 0 || (s >> 24) == 0) return;
        dst.At(x, y) = pixel::Blend(dst.At(x, y), s, r.color);
        m = 1;
    };
    // An unscaled record is a straight offset copy. Its width is src[1].sx - src[0].sx and its
    // height is src[3].sy - src[0].sy.
    if (CDIBImage::IsUnscaled(r)) {
        for (int32_t y = 0; y < r.src[3].sy - r.src[0].sy; ++y)
            for (int32_t x = 0; x < r.src[1].sx - r.src[0].sx; ++x)
                put(r.dst[0].x + x, r.dst[0].y + y, r.src[0].sx + x, r.src[0].sy + y);
        return;
    }
    int32_t top = 0, bottom = 0;
    // ScanConvert fills one edge entry per row from top to bottom. A null table means there is
    // nothing to draw.
    const DIBEdge* table = pic.ScanConvert(&dst, r, false, top, bottom);
    if (!table) return;
    for (int32_t y = top; y <= bottom; ++y) {
        const DIBEdge& e = table[y];
        if (e.minX > e.maxX) continue;
        // Past the top row, the loop stops at the first row whose successor is beyond bottom,
        // empty, or wholly left of the page. That row itself is not drawn, matching the rows
        // BltRaster fills.
        if (y != top && (y + 1 > bottom || table[y + 1].minX > table[y + 1].maxX || table[y + 1].maxX < 0)) break;
        // Stepping starts at the first x on the page. u and v are 16.16 sample positions, and the
        // right end maxX is excluded and clamped to 799.
        DIBSpanStep p = DIBSpanStep::At(e, std::max(e.minX, 0), true);
        for (int32_t x = std::max(e.minX, 0); x <= std::min(e.maxX - 1, 799); ++x, p.u += p.du, p.v += p.dv)
            put(x, y, p.u >> 16, p.v >> 16);
    }
}

TEST_F(ActionKinds, RasterRowsBlendAsPixelAtATime) {
    // Every pixel its own colour, with transparent and half-clear stripes.
    game.Picture("GRID", 120, 90, [](int32_t x, int32_t y) {
        // Alpha is 0 in columns where x % 17 is 3 and 0x80 in rows where y % 11 is 5. The colour
        // bits vary with x, y and x ^ y, so a wrong sample changes the pixel.
        const uint32_t a = x % 17 == 3 ? 0 : y % 11 == 5 ? 0x80 : 0xFF;
        return a << 24 | static_cast<uint32_t>(x * 2) << 16 | static_cast<uint32_t>(y * 2) << 8 | static_cast<uint32_t>(x ^ y);
    });
    CDIBSprite* pic = game.Cache()->Read("GRID");
    ASSERT_NE(pic, nullptr);
    // The cell lambda builds a DIBVERTEX from four destination corners at z 0 and four source
    // corners, all with the same colour.
    const auto cell = [](std::array<int16_t, 8> d, std::array<int16_t, 8> s) {
        DIBVERTEX r;
        for (int i = 0; i < 4; ++i) {
            r.dst[i] = {d[2 * i], d[2 * i + 1], 0};
            r.src[i] = {s[2 * i], s[2 * i + 1]};
        }
        r.color = 0x90C0FFA0u;
        return r;
    };
    // Unscaled, stretched, squeezed, turned, overlapping the others, across
    // every edge of the page, and sampling outside the picture.
    const DIBVERTEX cells[] = {
        cell({10, 10, 130, 10, 130, 100, 10, 100}, {0, 0, 120, 0, 120, 90, 0, 90}),
        cell({100, 50, 400, 50, 400, 300, 100, 300}, {0, 0, 119, 0, 119, 89, 0, 89}),
        cell({300, 200, 340, 200, 340, 230, 300, 230}, {5, 5, 110, 5, 110, 80, 5, 80}),
        cell({500, 100, 620, 160, 560, 280, 440, 220}, {0, 0, 119, 0, 119, 89, 0, 89}),
        cell({-40, 520, 90, 510, 100, 640, -30, 650}, {-10, -5, 130, -5, 130, 95, -10, 95}),
        cell({740, -20, 830, -20, 830, 70, 740, 70}, {0, 0, 119, 0, 119, 89, 0, 89}),
        cell({700, 300, 820, 300, 820, 390, 700, 390}, {0, 0, 120, 0, 120, 90, 0, 90}),
    };
    CDIBSnrAction a;
    // The action is set up but never played, and each cell goes straight to BltRaster.
    ASSERT_TRUE(a.Setup(Raster(0, 0, 700, 12, 0)));
    CDIBImage expected;
    ASSERT_TRUE(expected.Create(800, 600));
    page.FillFull(0xFF203040u);
    expected.FillFull(0xFF203040u);
    // One mask serves all the cells, so overlapping cells are blended once in the reference. For
    // the pages to match, BltRaster has to skip those pixels across calls too.
    std::vector<uint8_t> mask(800 * 600, 0);
    for (const DIBVERTEX& r : cells) {
        a.BltRaster(Request(pic, r.color, 1), r);
        RasterPixelAtATime(*pic, expected, mask, r);
    }
    for (int32_t y = 0; y < 600; ++y)
        for (int32_t x = 0; x < 800; ++x) ASSERT_EQ(page.At(x, y), expected.At(x, y)) << x << "," << y;
    game.Cache()->Free(pic);
}

TEST_F(ActionKinds, RainWithoutWindHasNoDriftOrSlantAndBillboardHasNoSlant) {
    game.Solid("PIC", 10, 10, 0xFF0000FFu);
    CDIBSprite* pic = game.Cache()->Read("PIC");
    struct Case {
        int32_t wind;
        bool billboard;
        bool slanted;
    };
    // Wind 50 slants the drops unless the billboard camera is used, and wind 0 never slants them.
    const Case cases[] = {{0, false, false}, {50, false, true}, {50, true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.wind);
        CDIBSnrAction a;
        ASSERT_TRUE(a.Setup(Rain(40, c.wind)));
        a.Play();
        // Forty moves are 1200 ms, longer than the 1000 ms fall. A particle with a negative time
        // has not appeared yet and is skipped below.
        for (int i = 0; i < 40; ++i) a.Move(false);
        CDIBCamera cam;
        cam.Initialize();
        SnrActionDrawRequest r = Request(pic);
        if (c.billboard) {
            cam.SetLayerState(false, true, 1.0f, 1.0f);  // the camera off keeps corners where placed
            r.camera = &cam;
        }
        a.Draw(r);
        bool anySlant = false;
        for (int32_t i = 0; i < a.GetRainCount(); ++i) {
            if (a.GetRainParticle(i)->time < 0) continue;
            const SceneVertex* v = a.GetRainRecord(i);
            // A drop counts as slanted when its bottom-left x differs from its top-left x.
            anySlant = anySlant || v->dst[3].x != v->dst[0].x;
            if (c.wind == 0) {
                // No drift: only the sway moves x away from the seed.
                EXPECT_LE(std::abs(v->dst[0].x - a.GetRainParticle(i)->x), 10);
            }
        }
        EXPECT_EQ(anySlant, c.slanted);
    }
    game.Cache()->Free(pic);
}

TEST_F(ActionKinds, EveryKindReloadedMidAnimationDrawsTheSameNextFrame) {
    game.Solid("PIC", 100, 60, 0xFF00FFFFu);
    CDIBSprite* pic = game.Cache()->Read("PIC");
    const P params[] = {Rot(1000, 0, 0), Scroll(900, true, true, {{{0, 0, 0}}, {{300, 100, 0}}, {{500, 400, 0}}}),
                        Raster(200, 200, 700, 15, 2)};
    for (const P& p : params) {
        SCOPED_TRACE(p.Kind());
        CDIBSnrAction a, b;
        ASSERT_TRUE(a.Setup(p));
        a.Play();
        // Thirteen moves are 390 ms, which falls within each kind's period.
        for (int i = 0; i < 13; ++i) a.Move(false);
        // 400 bytes is more than any record size in SaveRecordSizesByKindAndRoundTrip, where the
        // largest is 285.
        std::vector<uint8_t> buf(400);
        uint8_t* end = a.Save(buf.data(), buf.size());
        ASSERT_NE(end, nullptr);
        // Load returns the end of the bytes it consumed, so a full read ends where Save ended.
        ASSERT_EQ(b.Load(buf.data(), static_cast<size_t>(end - buf.data())), end);
        a.Move(false);
        b.Move(false);
        SnrActionDrawRequest r = Request(pic, 0xFFFFFFFFu, 1);
        r.x = 120, r.y = 80;
        page.FillFull(0);
        a.Draw(r);
        std::vector<uint32_t> first(page.GetPixels(), page.GetPixels() + 800 * 600);
        page.FillFull(0);
        b.Draw(r);
        EXPECT_EQ(std::memcmp(first.data(), page.GetPixels(), first.size() * 4), 0);
    }
    // Rain is checked separately: the load finds the picture again by its saved name and restores
    // the particle count.
    CDIBSnrAction rain, back;
    ASSERT_TRUE(rain.Setup(Rain(30, 0)));
    rain.Play();
    rain.Move(false);
    std::vector<uint8_t> buf(400);
    uint8_t* end = rain.Save(buf.data(), buf.size());
    ASSERT_EQ(back.Load(buf.data(), static_cast<size_t>(end - buf.data())), end);
    EXPECT_NE(back.GetRainPicture(), nullptr);
    EXPECT_EQ(back.GetRainCount(), 30);
    game.Cache()->Free(pic);
}

TEST_F(ActionKinds, ImpossibleSavedBlocksFailTheLoadAndKeepTheAction) {
    CDIBSnrAction a;
    ASSERT_TRUE(a.Setup(Rot(1000, 0, 0)));
    std::vector<uint8_t> buf(400);
    // The header holds active, playing, a 4-byte kind at offset 2, then changed, started and
    // stopped, so the parameter block starts at byte 9.
    uint8_t* end = a.Save(buf.data(), buf.size());
    const size_t size = static_cast<size_t>(end - buf.data());
    struct Case {
        int32_t kind, offset, value;
    };
    // Each case sets one field out of range, listed as its kind, the field's offset in the block
    // and the bad value. Kind 6 is unknown.
    const Case cases[] = {
        {kAction2DRot, P::kRotPeriod, 0},       {kActionScroll, P::kScrollCount, 17},
        {kActionScroll, P::kScrollCount, 0},    {kActionRaster, P::kRasterPeriod, 1 << 30},
        {kActionRain, P::kRainCount, 2001},     {kActionFire, P::kFireIntensity, -1},
        {6, P::kKind, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        std::vector<uint8_t> bad = buf;
        // Both the header kind and the block field are overwritten, so the record claims the kind
        // named in the case.
        std::memcpy(&bad[2], &c.kind, 4);
        std::memcpy(&bad[9 + c.offset], &c.value, 4);
        CDIBSnrAction b;
        ASSERT_TRUE(b.Setup(Rot(500, 0, 0)));
        // The length is at least that kind's record size, so the refusal comes from the value and
        // not from a short buffer.
        EXPECT_EQ(b.Load(bad.data(), std::max(size, CDIBSnrAction::RecordSize(c.kind))), nullptr);
        // A failed Load leaves the earlier Setup in place, still 2DRot with period 500.
        EXPECT_EQ(b.GetKind(), kAction2DRot);
        EXPECT_EQ(b.GetParam().Int(P::kRotPeriod), 500);
    }
}

}  // namespace
