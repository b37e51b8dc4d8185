// The presentation surface: dirty areas over two frames, the update list and
// the copy to a headless window.

#include <gtest/gtest.h>

#include <vector>

#include "graphics/image/DIBImage.h"
#include "platform/headless/HeadlessSystem.h"
#include "present/DIBScreenBuffer.h"

namespace {

using Rects = std::vector<RgnRect>;

class ScreenBuffer : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(sys.CreateWindow("test", 0, 0, 800, 600));
        platform::SetSystem(&sys);
        ASSERT_TRUE(screen.Initialize());
    }
    void TearDown() override { platform::SetSystem(nullptr); }

    // What the window shows at (x, y), without alpha.
    uint32_t Shown(int x, int y) {
        std::vector<uint32_t> pixels;
        int32_t w = 0, h = 0;
        EXPECT_TRUE(sys.CaptureWindow(pixels, w, h));
        return pixels[static_cast<size_t>(y) * w + x];
    }

    platform::HeadlessSystem sys{platform::HeadlessOptions{}};
    CDIBScreenBuffer screen;
};

TEST_F(ScreenBuffer, InitializeAndRelease) {
    ASSERT_NE(screen.GetBackImage(), nullptr);
    EXPECT_EQ(screen.GetBackImage()->GetWidth(), 800);
    EXPECT_EQ(screen.GetBackImage()->GetHeight(), 600);
    EXPECT_NE(screen.GetBackImage()->GetRGN(), nullptr);
    EXPECT_EQ(screen.GetUpdateList(), nullptr);  // drawers copy their whole image before the first list
    screen.Release();
    screen.Release();
    EXPECT_EQ(screen.GetBackImage(), nullptr);
    screen.Present();  // nothing to show, nothing happens
    EXPECT_TRUE(screen.Initialize());
}

TEST_F(ScreenBuffer, DirtyRectanglesAreClampedAndStoredBack) {
    const struct {
        int32_t in[4], out[4];
    } cases[] = {
        {{-10, -10, 900, 700}, {0, 0, 799, 599}},
        {{10, 20, 30, 40}, {10, 20, 30, 40}},
        {{799, 599, 2000, 2000}, {799, 599, 799, 599}},
        {{-5, 700, -1, 800}, {0, 599, 0, 599}},
    };
    for (const auto& c : cases) {
        int32_t l = c.in[0], t = c.in[1], r = c.in[2], b = c.in[3];
        screen.AddDirtyRect(l, t, r, b);
        EXPECT_EQ(l, c.out[0]);
        EXPECT_EQ(t, c.out[1]);
        EXPECT_EQ(r, c.out[2]);
        EXPECT_EQ(b, c.out[3]);
    }
    int32_t l = -10, t = -10, r = 900, b = 700;
    screen.BeginFrame(30);
    screen.AddDirtyRect(l, t, r, b);
    screen.MakeUpdateList();
    EXPECT_EQ(*screen.GetUpdateList(), (Rects{{0, 0, 800, 600}}));
}

TEST_F(ScreenBuffer, AreasLastTwoFrames) {
    int32_t l = 10, t = 10, r = 19, b = 29;
    screen.BeginFrame(30);  // frame N
    screen.AddDirtyRect(l, t, r, b);
    screen.MakeUpdateList();
    EXPECT_EQ(*screen.GetUpdateList(), (Rects{{10, 10, 20, 30}}));
    screen.BeginFrame(30);  // N + 1: still repainted where it was
    screen.MakeUpdateList();
    EXPECT_EQ(*screen.GetUpdateList(), (Rects{{10, 10, 20, 30}}));
    screen.BeginFrame(30);  // N + 2: gone
    screen.MakeUpdateList();
    EXPECT_TRUE(screen.GetUpdateList()->empty());
    // An area reported between frames (a window message) reaches the next frame.
    screen.AddDirtyAll();
    screen.BeginFrame(30);
    screen.MakeUpdateList();
    EXPECT_EQ(*screen.GetUpdateList(), (Rects{{0, 0, 800, 600}}));
}

TEST_F(ScreenBuffer, QuadsDirtyTheirOnScreenBoundingBox) {
    DIBVERTEX v{};
    const int16_t xy[4][2] = {{-50, -50}, {100, -60}, {120, 90}, {-40, 100}};
    for (int k = 0; k < 4; ++k) v.dst[k] = {xy[k][0], xy[k][1], 0};
    screen.BeginFrame(30);
    screen.AddDirtyQuad(v);
    v.dst[0] = {790, 590, 0};
    v.dst[1] = {32767, 590, 0};
    v.dst[2] = {32767, 32767, 0};
    v.dst[3] = {790, 32767, 0};
    screen.AddDirtyQuad(v);
    screen.MakeUpdateList();
    EXPECT_EQ(*screen.GetUpdateList(), (Rects{{0, 0, 121, 101}, {790, 590, 800, 600}}));
}

TEST_F(ScreenBuffer, PresentCopiesOnlyTheDirtyUnion) {
    CDIBImage* back = screen.GetBackImage();
    back->FillFull(0xFF112233);
    screen.BeginFrame(30);
    screen.AddDirtyAll();
    screen.Present();
    EXPECT_EQ(Shown(0, 0), 0x112233u);
    EXPECT_EQ(Shown(799, 599), 0x112233u);

    // Frame 2: the previous frame's whole-screen area is still in the union.
    back->FillFull(0x00445566);
    screen.BeginFrame(30);
    screen.Present();
    EXPECT_EQ(Shown(400, 300), 0x445566u);  // alpha is not needed for the window copy

    // Frames 3 and 4: only a small rectangle is dirty.
    screen.BeginFrame(30);
    back->FillFull(0xFF778899);
    int32_t l = 100, t = 50, r = 109, b = 54;
    screen.AddDirtyRect(l, t, r, b);
    screen.Present();
    EXPECT_EQ(Shown(100, 50), 0x778899u);
    EXPECT_EQ(Shown(109, 54), 0x778899u);
    EXPECT_EQ(Shown(110, 54), 0x445566u);  // right and bottom stop at the inclusive corner
    EXPECT_EQ(Shown(109, 55), 0x445566u);
    EXPECT_EQ(Shown(0, 0), 0x445566u);
}

}  // namespace
