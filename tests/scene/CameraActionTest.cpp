// The page camera and the layer actions: their timing and play state, and
// their save records in the snapshot layout.

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "scene/DIBCamera.h"
#include "scene/DIBSnrAction.h"
#include "tests/support/SceneGame.h"

namespace {

// FloatAt and U32At read 4 bytes at any offset through memcpy, so no alignment is needed.
float FloatAt(const std::vector<uint8_t>& buf, size_t at) {
    float f;
    std::memcpy(&f, &buf[at], 4);
    return f;
}
uint32_t U32At(const std::vector<uint8_t>& buf, size_t at) {
    uint32_t v;
    std::memcpy(&v, &buf[at], 4);
    return v;
}

TEST(Camera, AMoveRunsItsDurationAndSkipEndsIt) {
    CDIBCamera cam;
    ASSERT_TRUE(cam.Initialize());
    // Before StartMove, a Move changes nothing.
    cam.Move(false, 30);
    EXPECT_FALSE(cam.IsChanged());
    cam.StartMove(100);
    for (int frame = 1; frame <= 4; ++frame) {
        cam.Move(false, 30);
        EXPECT_TRUE(cam.IsChanged());
        EXPECT_EQ(cam.IsMoving(), frame < 4) << frame;  // 30, 60, 90, then 100
    }
    EXPECT_EQ(cam.GetElapsed(), 100u);
    cam.Move(false, 30);
    EXPECT_FALSE(cam.IsChanged());

    // A duration of 0 ends the move on the first Move. Skip ends it at once, and the elapsed time
    // jumps to the full duration.
    cam.StartMove(0);
    cam.Move(false, 30);
    EXPECT_FALSE(cam.IsMoving());
    cam.StartMove(100000);
    cam.Move(true, 30);
    EXPECT_FALSE(cam.IsMoving());
    EXPECT_EQ(cam.GetElapsed(), 100000u);
}

// Of 20 keys only the first 16 are kept. Key 15 has w 25, stored times ten as 250, and y 2 × 15,
// which is 30. ResetMove clears the count and zeroes the w keys.
TEST(Camera, KeysPastTheSixteenthAreIgnored) {
    CDIBCamera cam;
    cam.Initialize();
    for (int i = 0; i < 20; ++i) {
        const float f = static_cast<float>(i);
        cam.AddMove(f, 2.0f * f, 3.0f * f, 10.0f + f);
    }
    EXPECT_EQ(cam.GetKeyCount(), 16);
    EXPECT_EQ(cam.GetWKey(15), 250.0f);
    EXPECT_EQ(cam.GetPosKey(15).y, 30.0f);
    cam.ResetMove();
    EXPECT_EQ(cam.GetKeyCount(), 0);
    EXPECT_EQ(cam.GetWKey(0), 0.0f);
}

TEST(Camera, SaveRecordLayoutAndTheKeyCountStaying) {
    CDIBCamera cam;
    cam.Initialize();
    // The two flags are saved as bytes 0 and 1 and the two rates as floats at 2 and 6.
    cam.SetLayerState(false, true, 0.5f, 2.0f);
    cam.AddMove(1, 2, 3, 4);
    cam.AddMove(5, 6, 7, 8);
    cam.AddMove(9, 10, 11, 12);
    cam.StartMove(1000);
    cam.Move(false, 30);
    std::vector<uint8_t> buf(CDIBCamera::kRecordSize);
    // The record is 168 bytes, and Save refuses a buffer one byte short.
    ASSERT_EQ(cam.Save(buf.data(), buf.size()), buf.data() + 168);
    EXPECT_EQ(cam.Save(buf.data(), 167), nullptr);
    EXPECT_EQ(buf[0], 0);
    EXPECT_EQ(buf[1], 1);
    EXPECT_EQ(FloatAt(buf, 2), 0.5f);
    EXPECT_EQ(FloatAt(buf, 6), 2.0f);
    EXPECT_EQ(FloatAt(buf, 18), -1000.0f);  // eye z
    EXPECT_EQ(FloatAt(buf, 46), 1.0f);      // up y
    EXPECT_EQ(buf[62], 1);                  // changed
    EXPECT_EQ(buf[63], 1);                  // moving
    EXPECT_EQ(U32At(buf, 64), 1000u);
    EXPECT_EQ(U32At(buf, 68), 30u);
    // The w arguments are 4, 8 and 12, so W keys 0 and 2 hold 40 and 120.
    EXPECT_EQ(FloatAt(buf, 72), 40.0f);      // W key 0 (×10)
    EXPECT_EQ(FloatAt(buf, 80), 120.0f);     // W key 2
    EXPECT_EQ(FloatAt(buf, 136), 1.0f);      // position key 0 x
    EXPECT_EQ(FloatAt(buf, 152 + 4), 6.0f);  // position key 1 y

    // The key count is not taken from the record: other keeps its own 0 while the key arrays and
    // the timing are filled.
    CDIBCamera other;
    other.Initialize();
    ASSERT_EQ(other.Load(buf.data(), buf.size()), buf.data() + 168);
    EXPECT_EQ(other.GetKeyCount(), 0);
    EXPECT_EQ(other.GetDuration(), 1000u);
    EXPECT_EQ(other.GetElapsed(), 30u);
    EXPECT_TRUE(other.IsMoving());
    EXPECT_EQ(other.GetPosKey(1).y, 6.0f);
    EXPECT_EQ(other.GetWKey(2), 120.0f);
    EXPECT_EQ(other.Load(buf.data(), 167), nullptr);
}

class Action : public pktest::SharedGameTest<> {
protected:
    pktest::SceneGame& game = Game();
};

// Play makes the action active, and it starts on the first Move. Stop keeps it active until the
// next Move, which marks it stopped. Release undoes Setup.
TEST_F(Action, PlayAndStopCompleteInTheNextMove) {
    CDIBSnrAction a;
    SnrActionParam p;
    p.SetInt(SnrActionParam::kKind, kAction2DRot);
    p.SetInt(SnrActionParam::kRotPeriod, 1000);
    ASSERT_TRUE(a.Setup(p));
    EXPECT_TRUE(a.IsSetup());
    EXPECT_FALSE(a.IsActive());
    a.Play();
    EXPECT_TRUE(a.IsActive());
    EXPECT_FALSE(a.IsStarted());
    a.Move(false);
    EXPECT_TRUE(a.IsStarted());
    a.Stop();
    EXPECT_TRUE(a.IsActive());
    a.Move(false);
    EXPECT_TRUE(a.IsStopped());
    EXPECT_FALSE(a.IsActive());
    a.Release();
    EXPECT_FALSE(a.IsSetup());
}

// An unknown kind is refused, and so is rain naming a picture the cache lacks. Setup takes one
// cache reference to DROP and Release drops it, while Peek adds none.
TEST_F(Action, SetupRefusesUnknownKindsAndRainWithoutItsPicture) {
    CDIBSnrAction a;
    SnrActionParam p;
    p.SetInt(SnrActionParam::kKind, 6);
    EXPECT_FALSE(a.Setup(p));
    p.SetInt(SnrActionParam::kKind, kActionRain);
    p.SetInt(SnrActionParam::kRainFall, 1000);
    p.SetRainName("NODROP");
    EXPECT_FALSE(a.Setup(p));
    EXPECT_FALSE(a.IsSetup());
    game.Solid("DROP", 4, 8, 0xFFFFFFFFu);
    p.SetRainName("DROP");
    ASSERT_TRUE(a.Setup(p));
    CDIBSprite* drop = game.Cache()->Peek("DROP");
    EXPECT_EQ(game.Cache()->GetReferences(drop), 1);
    a.Release();
    EXPECT_EQ(game.Cache()->GetReferences(drop), 0);
}

TEST_F(Action, SaveRecordSizesByKindAndRoundTrip) {
    game.Solid("DROP", 4, 8, 0xFFFFFFFFu);
    // These are the record sizes for kinds 0 through kActionFire, in order. Kind 0 is an action
    // that was never set up, saved with flags 0.
    const size_t sizes[] = {217, 225, 221, 229, 285, 217};
    for (int32_t kind = 0; kind <= kActionFire; ++kind) {
        SCOPED_TRACE(kind);
        CDIBSnrAction a;
        if (kind != 0) {
            SnrActionParam p;
            p.SetInt(SnrActionParam::kKind, kind);
            // Offsets 4 and 12 are written raw; 12 is Scroll's point count or Raster's period.
            p.SetInt(4, 1000 + kind);  // the period, fall time or intensity
            p.SetInt(12, kind == kActionScroll ? 2 : 500);  // Scroll's point count, Raster's period
            if (kind == kActionRain) p.SetRainName("DROP");
            ASSERT_TRUE(a.Setup(p));
            a.Play();
            a.Move(false);
        }
        // The buffer is filled with 0xEE so that bytes Save does not write stay recognisable.
        std::vector<uint8_t> buf(400, 0xEE);
        uint8_t* end = a.Save(buf.data(), buf.size());
        ASSERT_NE(end, nullptr);
        EXPECT_EQ(static_cast<size_t>(end - buf.data()), sizes[kind]);
        EXPECT_EQ(CDIBSnrAction::RecordSize(kind), sizes[kind]);
        EXPECT_EQ(a.Save(buf.data(), sizes[kind] - 1), nullptr);
        // active, playing, kind, changed, started, stopped, then the block.
        EXPECT_EQ(buf[0], kind != 0 ? 1 : 0);
        EXPECT_EQ(buf[1], kind != 0 ? 1 : 0);
        EXPECT_EQ(U32At(buf, 2), static_cast<uint32_t>(kind));
        // The first int of the parameter block is the kind again.
        EXPECT_EQ(U32At(buf, 9), static_cast<uint32_t>(kind));
        if (kind == kActionRain) {
            // After the common 217 bytes, a rain record holds an int that is 0 here, followed by
            // the picture name ending in NUL.
            EXPECT_EQ(U32At(buf, 217), 0u);
            EXPECT_EQ(std::string(reinterpret_cast<char*>(&buf[221])), "DROP");
        }

        CDIBSnrAction b;
        // Load consumes exactly the record size, restores the whole parameter block, and fails
        // with one byte less.
        ASSERT_EQ(b.Load(buf.data(), sizes[kind]), buf.data() + sizes[kind]);
        EXPECT_EQ(b.GetKind(), kind);
        EXPECT_EQ(b.IsPlaying(), a.IsPlaying());
        EXPECT_EQ(b.IsStarted(), a.IsStarted());
        EXPECT_EQ(std::memcmp(b.GetParam().data, a.GetParam().data, SnrActionParam::kSize), 0);
        if (kind == kActionRain) {
            EXPECT_NE(b.GetRainPicture(), nullptr);
        }
        EXPECT_EQ(b.Load(buf.data(), sizes[kind] - 1), nullptr);
    }
}

TEST_F(Action, ALoadedRecordWithoutAKindIsRefused) {
    std::vector<uint8_t> buf(217, 0);
    // Kind 9 is not a known kind, so the otherwise zeroed 217-byte record is refused.
    buf[2] = 9;
    CDIBSnrAction a;
    EXPECT_EQ(a.Load(buf.data(), buf.size()), nullptr);
}

}  // namespace
