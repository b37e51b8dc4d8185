// The Fire, Water and Film transitions on the engine: the new image's
// alpha at the switch points, the white-hot fire before the new screen
// fades in, the rippling old screen, the copy at the end, Film's cut and
// the bounded effect step.

#include <gtest/gtest.h>

#include <memory>

#include "base/FrameRecord.h"
#include "base/Random.h"
#include "graphics/image/DIBImage.h"
#include "graphics/image/PixelOps.h"
#include "tests/support/FakeMainWindow.h"
#include "transition/DIBOverlap.h"

namespace {

constexpr int32_t kW = 160, kH = 120;

std::unique_ptr<CDIBImage> Solid(uint32_t color) {
    auto img = std::make_unique<CDIBImage>();
    img->Create(kW, kH);
    img->FillFull(color);
    return img;
}

class FireWaterTransition : public ::testing::Test {
protected:
    void SetUp() override { SeedEngineRandom(5); }
    void Start(int32_t kind, int32_t duration) {
        overlap.InitEffect(from.get(), to.get(), EffectParam::Make(kind, duration));
    }
    void MoveTo(int32_t elapsed) {
        overlap.Move(elapsed - overlap.GetElapsed());
        ASSERT_EQ(overlap.GetElapsed(), elapsed);
    }
    // The new image's record alpha, or -1 while it is not drawn.
    int32_t NewAlpha() const {
        const DIBVERTEX* v = overlap.GetNewVertex();
        return v ? static_cast<int32_t>(v->color >> 24) : -1;
    }
    bool All(uint32_t color) const {
        for (int32_t y = 0; y < kH; ++y)
            for (int32_t x = 0; x < kW; ++x)
                if (target->At(x, y) != color) return false;
        return true;
    }

    pktest::FakeMainWindow window;
    CDIBOverlap overlap;
    std::unique_ptr<CDIBImage> from = Solid(0xFF2040C0u), to = Solid(0xFF000000u), target = Solid(0xFF555555u);
};

TEST_F(FireWaterTransition, NewImageAlphaAtTheSwitchPoints) {
    const struct {
        int32_t kind, elapsed, alpha;
    } cases[] = {
        {kEffectFire, 0, -1},     {kEffectFire, 500, -1},   {kEffectFire, 899, -1}, {kEffectFire, 900, 0},
        {kEffectFire, 950, 127},  {kEffectFire, 1000, 255}, {kEffectWater, 0, -1},  {kEffectWater, 399, -1},
        {kEffectWater, 400, 0},   {kEffectWater, 500, 42},  {kEffectWater, 950, 233}, {kEffectWater, 1000, 254},
    };
    for (const auto& c : cases) {
        Start(c.kind, 1000);
        ASSERT_EQ(overlap.GetKind(), c.kind);
        MoveTo(c.elapsed);
        EXPECT_EQ(NewAlpha(), c.alpha) << "kind " << c.kind << " at " << c.elapsed;
    }
}

TEST_F(FireWaterTransition, FireBurnsTheOldScreenWhiteHotThenShowsTheNew) {
    Start(kEffectFire, 1000);
    overlap.Draw(target.get());
    EXPECT_TRUE(All(0xFF2040C0u)) << "the first frame is the old screen under a cold fire";
    MoveTo(300);
    overlap.Draw(target.get());
    EXPECT_FALSE(All(0xFF2040C0u)) << "flames over the old screen";
    // Near f = 1 the whole fire image is opaque white (the tint reaches the
    // cold pixels too) at alpha 254: the screen turns white-hot.
    MoveTo(899);
    overlap.Draw(target.get());
    const uint32_t hot = pixel::Blend(0xFF2040C0u, 0xFFFFFFFFu, 0xFEFFFFFFu);
    EXPECT_EQ(target->At(kW / 2, kH / 2), hot);
    EXPECT_EQ(target->At(0, 0), hot);
    EXPECT_EQ(target->At(kW - 1, kH - 1), hot);
    // The new screen fades in over it.
    MoveTo(950);
    overlap.Draw(target.get());
    const uint32_t red = target->At(kW / 2, kH / 2) >> 16 & 0xFF;
    EXPECT_GT(red, 100u);
    EXPECT_LT(red, 160u);
    MoveTo(1000);
    overlap.Draw(target.get());
    EXPECT_TRUE(All(0xFF000000u)) << "a copy of the new screen at the end";
    overlap.Move(30);
    EXPECT_FALSE(overlap.IsActive());
}

TEST_F(FireWaterTransition, WaterRipplesTheOldScreenWhileTheNewFadesIn) {
    Start(kEffectWater, 1000);
    overlap.Draw(target.get());
    EXPECT_EQ(target->At(5, 5), pixel::Blend(0xFF555555u, 0xFF2040C0u, 0xFFFFFFFFu)) << "the old screen, blended once";
    MoveTo(600);
    overlap.Draw(target.get());
    const uint32_t mid = target->At(kW / 2, kH / 2);
    EXPECT_LT(mid >> 16 & 0xFF, 0x1Fu) << "darkened by the new screen";
    EXPECT_GT(mid & 0xFF, 0x10u);
    MoveTo(1000);
    overlap.Draw(target.get());
    EXPECT_TRUE(All(0xFF000000u));
}

TEST_F(FireWaterTransition, FilmWithoutDurationIsACut) {
    // What OVERLAP 12 gives: the kind without parameters, so a duration of 0.
    Start(kEffectFilm, 0);
    ASSERT_TRUE(overlap.IsActive());
    EXPECT_EQ(overlap.GetKind(), kEffectBlt);
    EXPECT_EQ(overlap.GetDuration(), 0);
    overlap.Draw(target.get());
    EXPECT_TRUE(All(0xFF000000u)) << "the new page in the frame it starts";
    overlap.Move(30);
    EXPECT_FALSE(overlap.IsActive());
    // Given a duration by code, it runs it and shows no change of its own.
    target->FillFull(0xFF555555u);
    Start(kEffectFilm, 100);
    EXPECT_EQ(overlap.GetKind(), kEffectFilm);
    overlap.Draw(target.get());
    EXPECT_TRUE(All(0xFF555555u));
}

TEST_F(FireWaterTransition, AtOnceStepsEndQuicklyAndTooNarrowWaterIsACut) {
    for (int32_t kind : {kEffectFire, kEffectWater}) {
        Start(kind, 5000);
        overlap.Move(FrameRecord::kAtOnce);
        EXPECT_EQ(overlap.GetElapsed(), 5000);
        overlap.Draw(target.get());
        EXPECT_TRUE(All(0xFF000000u));
        overlap.Release();
    }
    auto thinFrom = std::make_unique<CDIBImage>(), thinTo = std::make_unique<CDIBImage>();
    ASSERT_TRUE(thinFrom->Create(200, 3));
    ASSERT_TRUE(thinTo->Create(200, 3));
    overlap.InitEffect(thinFrom.get(), thinTo.get(), EffectParam::Make(kEffectWater, 1000));
    EXPECT_EQ(overlap.GetKind(), kEffectBlt);
    EXPECT_EQ(overlap.GetDuration(), 0);
}

}  // namespace
