// The camera's path and projection with their worked values, the culling of
// records behind the eye or beyond 16 bits, and records that fail to load.

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <initializer_list>
#include <limits>
#include <vector>

#include "scene/DIBCamera.h"
#include "scene/DIBSnrLayer.h"
#include "tests/support/SceneGame.h"

namespace {

SceneVertex Quad(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t z) {
    SceneVertex v;
    v.dst[0] = {x0, y0, z};
    v.dst[1] = {x1, y0, z};
    v.dst[2] = {x1, y1, z};
    v.dst[3] = {x0, y1, z};
    return v;
}

class CameraProjection : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(cam.Initialize()); }
    // Moves the camera through `keys` (x, y, z, w each) over `duration` ms by one frame of `step`.
    void MoveTo(std::initializer_list<std::array<float, 4>> keys, uint32_t duration, int32_t step, bool skip = false) {
        cam.ResetMove();
        for (const auto& k : keys) cam.AddMove(k[0], k[1], k[2], k[3]);
        cam.StartMove(duration);
        cam.Move(skip, step);
    }
    CDIBCamera cam;
};

TEST_F(CameraProjection, TheResetCameraMapsThePageOntoItself) {
    SceneVertex v = Quad(0, 0, 799, 599, 0);
    const SceneVertex before = v;
    uint8_t drawn = 9;
    ASSERT_TRUE(cam.Transform(&v, 1, &drawn));
    EXPECT_EQ(drawn, 1);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(v.dst[i].x, before.dst[i].x) << i;
        EXPECT_EQ(v.dst[i].y, before.dst[i].y) << i;
        EXPECT_EQ(v.dst[i].z, 1) << i;
    }
    // trunc(x + 0.5) moves a negative corner one pixel right.
    SceneVertex left = Quad(-10, 0, 5, 5, 0);
    ASSERT_TRUE(cam.Transform(&left, 1));
    EXPECT_EQ(left.dst[0].x, -9);
    EXPECT_EQ(left.dst[0].y, 0);
}

TEST_F(CameraProjection, MoveTimingAndPath) {
    // A duration of 0 ends in the first move, at the key.
    MoveTo({{{500, 300, 0, 0}}}, 0, 30);
    EXPECT_FALSE(cam.IsMoving());
    EXPECT_TRUE(cam.IsChanged());
    EXPECT_FLOAT_EQ(cam.GetTarget().x, 100.0f);

    // One key holds the target at key − (400, 300) all the way.
    MoveTo({{{450, 320, 7, 0}}}, 1000, 30);
    for (int f = 0; f < 40; ++f) {
        EXPECT_FLOAT_EQ(cam.GetTarget().x, 50.0f);
        EXPECT_FLOAT_EQ(cam.GetTarget().y, 20.0f);
        EXPECT_FLOAT_EQ(cam.GetTarget().z, 7.0f);
        cam.Move(false, 30);
    }

    // Half way through two keys the target is half way, not held at the start.
    MoveTo({{{400, 300, 0, 0}}, {{600, 300, 0, 100}}}, 1000, 500);
    EXPECT_NEAR(cam.GetTarget().x, 100.0f, 1e-3f);
    EXPECT_NEAR(cam.GetW(), 0.5f, 1e-5f);  // w acts as a percentage

    // Skip jumps to the end in that frame.
    MoveTo({{{400, 300, 0, 0}}, {{600, 300, 0, 100}}}, 100000, 30, true);
    EXPECT_FALSE(cam.IsMoving());
    EXPECT_FLOAT_EQ(cam.GetTarget().x, 200.0f);
    EXPECT_FLOAT_EQ(cam.GetW(), 1.0f);
}

TEST_F(CameraProjection, APanMovesThePageAndTheRatesScaleIt) {
    MoveTo({{{500, 300, 0, 0}}}, 0, 30);
    SceneVertex v = Quad(400, 300, 500, 400, 0);
    ASSERT_TRUE(cam.Transform(&v, 1));
    EXPECT_EQ(v.dst[0].x, 300);
    EXPECT_EQ(v.dst[0].y, 300);

    // XY rate 0: the pan is ignored.
    cam.SetLayerState(true, false, 0.0f, 1.0f);
    v = Quad(400, 300, 500, 400, 0);
    ASSERT_TRUE(cam.Transform(&v, 1));
    EXPECT_NEAR(v.dst[0].x, 400, 1);
    EXPECT_EQ(v.dst[0].y, 300);

    // A zoom of W = 0.5 brings the page nearer; W rate 0 ignores it.
    MoveTo({{{400, 300, 0, 50}}}, 0, 30);
    cam.SetLayerState(true, false, 1.0f, 1.0f);
    v = Quad(300, 300, 500, 400, 0);
    ASSERT_TRUE(cam.Transform(&v, 1));
    EXPECT_EQ(v.dst[0].x, 200);  // (300 − 400) / 0.5 + 400
    cam.SetLayerState(true, false, 1.0f, 0.0f);
    v = Quad(300, 300, 500, 400, 0);
    ASSERT_TRUE(cam.Transform(&v, 1));
    EXPECT_EQ(v.dst[0].x, 300);

    // The camera off passes records unchanged.
    cam.SetLayerState(false, false, 1.0f, 1.0f);
    v = Quad(-5000, 3, 20000, 4, -2000);
    const SceneVertex before = v;
    ASSERT_TRUE(cam.Transform(&v, 1));
    EXPECT_EQ(std::memcmp(&v, &before, sizeof v), 0);
}

TEST_F(CameraProjection, BillboardKeepsARecordFacingTheEye) {
    MoveTo({{{700, 300, 0, 0}}}, 0, 30);
    cam.SetLayerState(true, true, 1.0f, 1.0f);
    SceneVertex bill = Quad(380, 280, 420, 320, 0);
    ASSERT_TRUE(cam.Transform(&bill, 1));
    // Turned back to face the eye, the quad keeps its top edge level.
    EXPECT_EQ(bill.dst[0].y, bill.dst[1].y);
    EXPECT_EQ(bill.dst[0].x, bill.dst[3].x);
}

TEST_F(CameraProjection, RecordsBehindOrNearTheEyeAreCulled) {
    SceneVertex v[2] = {Quad(0, 0, 10, 10, -5000), Quad(0, 0, 10, 10, 0)};
    uint8_t drawn[2] = {7, 7};
    EXPECT_TRUE(cam.Transform(v, 2, drawn));
    EXPECT_EQ(drawn[0], 0);
    EXPECT_EQ(drawn[1], 1);
    SceneVertex near = Quad(0, 0, 10, 10, -950);  // g = 0.05
    EXPECT_FALSE(cam.Transform(&near, 1));
}

TEST_F(CameraProjection, ALoadWithANonFiniteFloatFailsAndChangesNothing) {
    std::vector<uint8_t> buf(CDIBCamera::kRecordSize);
    MoveTo({{{450, 300, 0, 0}}, {{500, 300, 0, 0}}}, 1000, 30);
    ASSERT_NE(cam.Save(buf.data(), buf.size()), nullptr);
    const float bad[] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()};
    for (float f : bad) {
        std::vector<uint8_t> copy = buf;
        std::memcpy(&copy[26], &f, 4);  // target x
        CDIBCamera other;
        other.Initialize();
        EXPECT_EQ(other.Load(copy.data(), copy.size()), nullptr);
        EXPECT_EQ(other.GetTarget().x, 0.0f);
        EXPECT_EQ(other.GetDuration(), 0u);
    }
}

class FarLayer : public pktest::SharedGameTest<> {};

// A layer at x = 65 000 once wrapped in 16 bits onto the screen at −536.
TEST_F(FarLayer, CornersBeyondSixteenBitsAreCulledNotWrapped) {
    pktest::SceneGame& game = Game();
    game.Solid("WIDE", 800, 100, 0xFFFF0000u);
    CDIBImage page;
    ASSERT_TRUE(page.Create(800, 600));
    CDIBCamera cam;
    cam.Initialize();
    for (CDIBCamera* camera : {static_cast<CDIBCamera*>(nullptr), &cam}) {
        CDIBSnrLayer layer(nullptr);
        ASSERT_TRUE(layer.Initialize());
        ASSERT_TRUE(layer.SetImage("WIDE"));
        layer.SetBlend(0);
        layer.SetPos(65000, 0, 0);
        page.FillFull(0);
        layer.Draw(&page, camera);
        EXPECT_EQ(page.At(0, 0), 0u);
        EXPECT_EQ(page.At(263, 50), 0u);
    }
    DIBVERTEX out;
    EXPECT_TRUE(CDIBSnrLayer::ToDrawRecord(Quad(-16383, 0, 16383, 5, 0), out));
    EXPECT_FALSE(CDIBSnrLayer::ToDrawRecord(Quad(-16384, 0, 5, 5, 0), out));
}

}  // namespace
