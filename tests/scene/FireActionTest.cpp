// The Fire action: the flames behind the layer's picture with flag 0 and in
// front of it otherwise, the move's flags, the save record of the common
// part alone rebuilt on load, and seed blocks that light nothing.

#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "base/Random.h"
#include "graphics/image/DIBImage.h"
#include "scene/DIBSnrAction.h"
#include "tests/support/SceneGame.h"
#include "transition/DIBFireEx.h"

namespace {

using P = SnrActionParam;

// Checks the Fire action of CDIBSnrAction by drawing it over a solid blue 200 × 150 picture placed
// at (40, 30) on a black 400 × 300 page, then counting the pixels that changed. Each test builds a
// parameter block with Fire, passes it to Setup, and then calls Play and Move before Draw, the
// order every test here follows. Count splits the changed pixels into those inside the picture's
// rectangle and those outside it. The engine's random seed is fixed in SetUp, so the flames and
// the counts repeat from run to run.
constexpr uint32_t kBlue = 0xFF0000C0u, kBlack = 0xFF000000u;
constexpr int32_t kX = 40, kY = 30, kPw = 200, kPh = 150;

class FireAction : public pktest::SharedGameTest<> {
protected:
    void SetUp() override {
        // The same seed gives the same flames each run, so the thresholds below compare against
        // one fixed pattern.
        SeedEngineRandom(9);
        ASSERT_TRUE(page.Create(400, 300));
        ASSERT_TRUE(picture.Create(kPw, kPh));
        picture.FillFull(kBlue);
    }
    // The seed block is set by a centre and a width. Intensity must lie in 0..kMaxFireIntensity
    // for Setup to accept it. The front flag chooses whether flames go under the picture (0) or
    // over it (anything else).
    static P Fire(int32_t intensity, int32_t centre, int32_t width, int32_t front) {
        P p;
        p.SetInt(P::kKind, kActionFire);
        p.SetInt(P::kFireIntensity, intensity);
        p.SetInt(P::kFireCentre, centre);
        p.SetInt(P::kFireWidth, width);
        p.SetInt(P::kFireFront, front);
        return p;
    }
    // Blend keeps the request's default. The transparent-picture test sets it to 1 on its own
    // copy.
    SnrActionDrawRequest Request() {
        SnrActionDrawRequest r;
        r.dst = &page;
        r.picture = &picture;
        r.x = kX;
        r.y = kY;
        r.width = kPw;
        r.height = kPh;
        return r;
    }
    // Pixels of the picture's rectangle that are not the picture, and lit pixels outside it.
    void Count(int32_t& inside, int32_t& outside) {
        inside = outside = 0;
        for (int32_t y = 0; y < page.GetHeight(); ++y) {
            for (int32_t x = 0; x < page.GetWidth(); ++x) {
                // The rectangle is half-open: page columns 40 to 239 and rows 30 to 179, 30000
                // pixels in all.
                const bool in = x >= kX && x < kX + kPw && y >= kY && y < kY + kPh;
                if (in && page.At(x, y) != kBlue) ++inside;
                if (!in && page.At(x, y) != kBlack) ++outside;
            }
        }
    }
    CDIBImage page, picture;
};

TEST_F(FireAction, FlagZeroBurnsBehindThePictureAndOtherFlagsInFront) {
    const struct {
        int32_t front;
        bool flamesOverPicture;
    } cases[] = {{0, false}, {1, true}, {-7, true}};
    for (const auto& c : cases) {
        CDIBSnrAction a;
        ASSERT_TRUE(a.Setup(Fire(10000, 400, 800, c.front)));
        ASSERT_NE(a.GetFire(), nullptr);
        a.Play();
        // Five moves let the flames grow before the page is drawn.
        for (int i = 0; i < 5; ++i) a.Move(false);
        EXPECT_TRUE(a.IsStarted());
        EXPECT_TRUE(a.IsChanged());
        page.FillFull(kBlack);
        a.Draw(Request());
        int32_t inside = 0, outside = 0;
        Count(inside, outside);
        // More than 1000 changed pixels out of the 30000 in the rectangle counts as flames over
        // the picture.
        EXPECT_EQ(inside > 1000, c.flamesOverPicture) << "flag " << c.front << ": " << inside;
        // The flames fill the layer's rectangle (and its one-pixel edge) only.
        EXPECT_LT(outside, kPw + kPh + 2) << c.front;
    }
}

TEST_F(FireAction, FlagZeroFlamesShowAroundATransparentPicture) {
    // The picture is clear (alpha 0) except for a solid blue band. The band covers picture columns
    // 50 to 149, which are page columns 90 to 189.
    picture.FillFull(0);
    picture.FillBox(kBlue, 50, 0, 100, kPh);
    CDIBSnrAction a;
    ASSERT_TRUE(a.Setup(Fire(10000, 400, 800, 0)));
    a.Play();
    a.Move(false);
    page.FillFull(kBlack);
    SnrActionDrawRequest r = Request();
    // Blend 1 lets the clear pixels show what is drawn beneath them.
    r.blend = 1;
    a.Draw(r);
    // The solid middle hides the flames; the clear sides show them.
    int32_t middle = 0, sides = 0;
    for (int32_t y = kY; y < kY + kPh; ++y) {
        for (int32_t x = kX; x < kX + kPw; ++x) {
            const bool solid = x >= kX + 50 && x < kX + 150;
            // Only the red and green bytes are tested. The blue band has both at zero, so any
            // flame colour showing through would set one of them.
            if (solid && (page.At(x, y) & 0xFFFF00u) != 0) ++middle;
            if (!solid && page.At(x, y) != kBlack) ++sides;
        }
    }
    EXPECT_EQ(middle, 0);
    EXPECT_GT(sides, 1000);
}

TEST_F(FireAction, StopEndsTheMoveAndTheLastFlamesStayDrawn) {
    CDIBSnrAction a;
    ASSERT_TRUE(a.Setup(Fire(10000, 400, 800, 1)));
    a.Play();
    a.Move(false);
    page.FillFull(kBlack);
    a.Draw(Request());
    // Snapshot of all 400 × 300 pixels before Stop, to compare with the redraw.
    std::vector<uint32_t> before(page.GetPixels(), page.GetPixels() + 400 * 300);
    a.Stop();
    // Stop takes effect on the next Move, which leaves the action stopped, inactive and marked as
    // changed.
    a.Move(false);
    EXPECT_TRUE(a.IsStopped());
    EXPECT_FALSE(a.IsActive());
    EXPECT_TRUE(a.IsChanged());
    a.Move(false);  // inactive: not moved
    page.FillFull(kBlack);
    a.Draw(Request());
    EXPECT_EQ(std::vector<uint32_t>(page.GetPixels(), page.GetPixels() + 400 * 300), before) << "the same flames";
    // Not playing, the flames keep their last place when the layer moves.
    page.FillFull(kBlack);
    SnrActionDrawRequest moved = Request();
    // The picture moves 100 pixels right, to columns 140 to 339. Lit pixels in columns 40 to 139
    // are therefore flames left at their old place.
    moved.x += 100;
    a.Draw(moved);
    int32_t left = 0;
    for (int32_t y = kY; y < kY + kPh; ++y)
        for (int32_t x = kX; x < kX + 100; ++x) left += page.At(x, y) != kBlack;
    EXPECT_GT(left, 500);
}

TEST_F(FireAction, SavesTheCommonPartOnlyAndLoadRebuildsTheFire) {
    // A fire's record is 217 bytes, the same size as an action with no extra part. The VVram save
    // size counts 255 such records. Load rebuilds the fire from the intensity, centre and width
    // stored there.
    EXPECT_EQ(CDIBSnrAction::RecordSize(kActionFire), 217u);
    CDIBSnrAction a;
    ASSERT_TRUE(a.Setup(Fire(12000, 300, 500, 1)));
    a.Play();
    a.Move(false);
    // The buffer is larger than needed. Save returns the end of what it wrote, and Load returns
    // the end of what it read.
    std::vector<uint8_t> buf(400);
    uint8_t* end = a.Save(buf.data(), buf.size());
    ASSERT_EQ(end - buf.data(), 217);
    CDIBSnrAction b;
    ASSERT_EQ(b.Load(buf.data(), 217), buf.data() + 217);
    ASSERT_NE(b.GetFire(), nullptr);
    EXPECT_EQ(b.GetFire()->GetIntensity(), 12000);
    EXPECT_EQ(b.GetFire()->GetSeedCentre(), 300);
    EXPECT_EQ(b.GetFire()->GetSeedWidth(), 500);
    // The playing state survives the round trip, so the next Move makes flames again.
    EXPECT_TRUE(b.IsPlaying());
    b.Move(false);
    page.FillFull(kBlack);
    b.Draw(Request());
    int32_t inside = 0, outside = 0;
    Count(inside, outside);
    EXPECT_GT(inside, 1000) << "burning again after the load";
    b.Release();
    EXPECT_EQ(b.GetFire(), nullptr);
}

TEST_F(FireAction, SeedBlocksThatLightNothingAndIntensitiesRefused) {
    const struct {
        int32_t centre, width;
    } cold[] = {{400, 1}, {400, 0}, {400, INT_MIN}, {INT_MAX, INT_MAX}, {INT_MIN, 800}};
    for (const auto& c : cold) {
        CDIBSnrAction a;
        ASSERT_TRUE(a.Setup(Fire(10000, c.centre, c.width, 1)));
        a.Play();
        a.Move(false);
        page.FillFull(kBlack);
        a.Draw(Request());
        int32_t inside = 0, outside = 0;
        Count(inside, outside);
        EXPECT_EQ(inside + outside, 0) << c.centre << " " << c.width;
    }
    CDIBSnrAction a;
    // Intensities -1 and kMaxFireIntensity + 1 are refused. The maximum itself is accepted, then
    // played, moved and drawn without any check on the pixels.
    EXPECT_FALSE(a.Setup(Fire(-1, 400, 800, 0)));
    EXPECT_FALSE(a.Setup(Fire(CDIBSnrAction::kMaxFireIntensity + 1, 400, 800, 0)));
    EXPECT_TRUE(a.Setup(Fire(CDIBSnrAction::kMaxFireIntensity, 400, 800, 0)));
    a.Play();
    a.Move(false);
    page.FillFull(kBlack);
    a.Draw(Request());
}

}  // namespace
