// A whole test screen drawn the way a game frame is drawn: a background,
// three characters and a rotated picture blended in, a message window with
// text, presented through a headless window. The picture is saved as
// test-output/test-screen.png in the build tree for a person to look at.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <vector>

#include "graphics/image/DIBImage.h"
#include "platform/Png.h"
#include "platform/headless/HeadlessSystem.h"
#include "present/DIBScreenBuffer.h"
#include "tests/support/TestSupport.h"

namespace {

constexpr const char kGothic[] = "\x82l\x82r \x83S\x83V\x83" "b\x83N";  // ＭＳ ゴシック
// 「ペルコラへようこそ。これは文字と画像の表示テストです。」
constexpr const char kLine1[] =
    "\x81u\x83y\x83\x8B\x83R\x83\x89\x82\xD6\x82\xE6\x82\xA4\x82\xB1\x82\xBB\x81" "B\x82\xB1\x82\xEA\x82\xCD\x95\xB6"
    "\x8E\x9A\x82\xC6\x89\xE6\x91\x9C\x82\xCC\x95\x5C\x8E\xA6\x83" "e\x83X\x83g\x82\xC5\x82\xB7\x81" "B\x81v";
// 半角ｶﾀｶﾅと全角カタカナ、ABC 123 も同じ格子に並びます。
constexpr const char kLine2[] =
    "\x94\xBC\x8Ap\xB6\xC0\xB6\xC5\x82\xC6\x91S\x8Ap\x83J\x83^\x83J\x83i\x81" "AABC 123 \x82\xE0\x93\xAF\x82\xB6"
    "\x8Ai\x8Eq\x82\xC9\x95\xC0\x82\xD1\x82\xDC\x82\xB7\x81" "B";
constexpr const char kName[] = "\x88\xC4\x93\xE0\x90l";  // 案内人

// A character sprite: a soft-edged figure (head and body) on a transparent ground.
std::unique_ptr<CDIBImage> Character(uint32_t rgb) {
    auto img = std::make_unique<CDIBImage>();
    EXPECT_TRUE(img->Create(400, 600));
    for (int y = 0; y < 600; ++y) {
        for (int x = 0; x < 400; ++x) {
            const double head = std::hypot((x - 200) / 70.0, (y - 170) / 85.0);
            const double body = std::hypot((x - 200) / 150.0, (y - 560) / 320.0);
            // Opaque inside, fading to transparent over about six pixels at the outline.
            const double a = std::clamp(std::max((1.0 - head) * 70.0, (1.0 - body) * 150.0) / 6.0, 0.0, 1.0);
            const uint32_t shade = static_cast<uint32_t>(200 + 55 * (1.0 - y / 600.0));
            const uint32_t r = ((rgb >> 16) & 255) * shade / 255, g = ((rgb >> 8) & 255) * shade / 255,
                           b = (rgb & 255) * shade / 255;
            img->At(x, y) = static_cast<uint32_t>(a * 255.0 + 0.5) << 24 | r << 16 | g << 8 | b;
        }
    }
    return img;
}

TEST(TestScreen, TextAndBlendedPictures) {
    platform::HeadlessSystem sys{platform::HeadlessOptions{}};
    ASSERT_TRUE(sys.CreateWindow("test screen", 0, 0, 800, 600));
    platform::SetSystem(&sys);
    CDIBScreenBuffer screen;
    ASSERT_TRUE(screen.Initialize());
    CDIBImage* back = screen.GetBackImage();

    // Background: a vertical sky gradient with a checkered floor.
    for (int y = 0; y < 600; ++y) {
        for (int x = 0; x < 800; ++x) {
            const uint32_t sky =
                0xFF000000u | uint32_t(40 + y / 5) << 16 | uint32_t(90 + y / 6) << 8 | uint32_t(200 - y / 8);
            const uint32_t floor = ((x / 40 + y / 40) & 1) ? 0xFF6B5B45u : 0xFF8A7A60u;
            back->At(x, y) = y < 380 ? sky : floor;
        }
    }
    // Three characters.
    const uint32_t colours[3] = {0xE07060, 0x60B0E0, 0xE0D070};
    for (int i = 0; i < 3; ++i) {
        auto chara = Character(colours[i]);
        chara->BltBlend(back, -100 + i * 250, 0, 0, 0, 400, 600, i == 1 ? 0xFFFFFFFF : 0xC0FFFFFF);
    }
    // A rotated, smoothed picture with a depth shade, and a grey one.
    auto card = std::make_unique<CDIBImage>();
    ASSERT_TRUE(card->Create(64, 48));
    for (int y = 0; y < 48; ++y) {
        for (int x = 0; x < 64; ++x) card->At(x, y) = 0xFF000000u | uint32_t(x * 4) << 16 | uint32_t(y * 5) << 8 | 0x80;
    }
    DIBVERTEX v;
    card->SetStretchVertex(&v, 0, 0, 1, 1, 0xFFFFFFFF);
    const double angle = 0.35, cx = 650, cy = 110, hw = 90, hh = 60;
    const double corners[4][2] = {{-hw, -hh}, {hw, -hh}, {hw, hh}, {-hw, hh}};
    for (int k = 0; k < 4; ++k) {
        v.dst[k].x = static_cast<int16_t>(cx + corners[k][0] * std::cos(angle) - corners[k][1] * std::sin(angle));
        v.dst[k].y = static_cast<int16_t>(cy + corners[k][0] * std::sin(angle) + corners[k][1] * std::cos(angle));
        v.dst[k].z = static_cast<int16_t>(k >= 2 ? 160 : 0);
    }
    card->StretchBltBlendShadow(back, v, true);
    card->SetStretchVertex(&v, 20, 20, 128, 96, 0xFFFFFFFF);
    card->StretchBltGrayBlend(back, v);

    // The message window: a dark translucent box, a name and two lines with a shadow.
    auto box = std::make_unique<CDIBImage>();
    ASSERT_TRUE(box->Create(760, 150));
    box->FillFull(0xFF101830);
    box->BltBlend(back, 20, 430, 0, 0, 760, 150, 0xC0FFFFFF);
    ASSERT_TRUE(back->BeginDrawString(kGothic, 24, 400, false, false, false, 0));
    back->DrawString2(40, 440, 0xFFFFD080, kName);
    back->DrawStringS(40, 480, 2, 2, 0xFFFFFFFF, 0xFF000000, kLine1);
    back->DrawStringS(40, 512, 2, 2, 0xFFFFFFFF, 0xFF000000, kLine2);
    back->EndDrawString();

    screen.BeginFrame(30);
    screen.AddDirtyAll();
    screen.MakeUpdateList();
    screen.Present();

    std::vector<uint32_t> shown;
    int32_t w = 0, h = 0;
    ASSERT_TRUE(sys.CaptureWindow(shown, w, h));
    const std::string dir = pktest::BinaryDir() + "/test-output";
    std::filesystem::create_directories(dir);
    EXPECT_TRUE(platform::WritePngRgb(dir + "/test-screen.png", shown.data(), w, h));
    platform::SetSystem(nullptr);

    // Text reached the window: white glyph pixels inside the message window.
    int white = 0;
    for (int y = 480; y < 540; ++y) {
        for (int x = 40; x < 780; ++x) white += shown[y * w + x] == 0xFFFFFF;
    }
    EXPECT_GT(white, 500);
    // The window shows the back image exactly.
    for (int y = 0; y < 600; y += 7) {
        for (int x = 0; x < 800; x += 5) ASSERT_EQ(shown[y * w + x], back->At(x, y) & 0xFFFFFF) << x << "," << y;
    }
}

}  // namespace
