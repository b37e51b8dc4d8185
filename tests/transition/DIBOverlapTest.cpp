// The transition engine on small images: each kind's frames against values
// worked out from its formula, the timing, and every refusal.

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/FrameRecord.h"
#include "graphics/image/DIBImage.h"
#include "graphics/sprite/DIBSprite.h"
#include "graphics/sprite/SpriteCache.h"
#include "platform/headless/HeadlessSystem.h"
#include "tests/support/FakeMainWindow.h"
#include "tests/transition/OverlapStage.h"
#include "transition/DIBOverlap.h"

namespace {

// Images this small let every pixel of a frame be written out as a Picks string.
constexpr int32_t kW = 8, kH = 4;
constexpr uint32_t kFrom = 0xFFC8C8C8u;  // grey 200
constexpr uint32_t kTo = 0x80646464u;    // grey 100 at alpha 128: a copy keeps the alpha, a mix does not
// A colour that is neither from nor to, so pixels an effect leaves untouched can be spotted.
constexpr uint32_t kTarget = 0x11223344u;

std::unique_ptr<CDIBImage> Solid(int32_t w, int32_t h, uint32_t color) {
    auto img = std::make_unique<CDIBImage>();
    img->Create(w, h);
    img->FillFull(color);
    return img;
}

// The red channel of every pixel of the first row.
std::vector<uint32_t> RedRow(const CDIBImage& img) {
    std::vector<uint32_t> row;
    // >> binds tighter than &, so this reads bits 16 to 23 of the pixel, the red channel.
    for (int32_t x = 0; x < img.GetWidth(); ++x) row.push_back(img.At(x, 0) >> 16 & 0xFF);
    return row;
}

bool AllEqual(const CDIBImage& img, uint32_t color) {
    for (int32_t y = 0; y < img.GetHeight(); ++y) {
        for (int32_t x = 0; x < img.GetWidth(); ++x) {
            if (img.At(x, y) != color) return false;
        }
    }
    return true;
}

// Fills a transition record: kind and duration through Make, then the variant, mask or shape file
// name, and soft width, in that order, from kVariantOffset.
EffectParam Record(int32_t kind, int32_t duration, int32_t variant = 0, const char* file = "", int32_t soft = 255) {
    EffectParam p = EffectParam::Make(kind, duration);
    int32_t at = CDIBOverlap::kVariantOffset;
    p.PutInt(at, variant);
    p.PutName(at, file);
    p.PutInt(at, soft);
    return p;
}

// Each test gets fresh from, to and target images of kW × kH. The stage around them provides the
// overlap engine, the sprite cache and the headless system whose message boxes the tests read.
class Overlap : public pktest::OverlapStage {
protected:
    void SetUp() override {
        OverlapStage::SetUp();
        from = Solid(kW, kH, kFrom);
        to = Solid(kW, kH, kTo);
        target = Solid(kW, kH, kTarget);
    }

    // A picture in the sprite cache under `name`, each pixel from `pixel(x, y)`.
    CDIBSprite* Picture(const char* name, int32_t w, int32_t h, const std::function<uint32_t(int32_t, int32_t)>& pixel) {
        // The sprite is added to the cache under its name, which is how the effects find masks and
        // shapes. A failed Add is reported here and not left silent.
        auto* s = new CDIBSprite;
        s->Create(w, h);
        s->SetName(name);
        for (int32_t y = 0; y < h; ++y) {
            for (int32_t x = 0; x < w; ++x) s->At(x, y) = pixel(x, y);
        }
        EXPECT_TRUE(cache.Add(s));
        return s;
    }
    // Each pixel as 'T' (the to image's colour), 'F' (the from image's) or '?'; rows joined by '|'.
    std::string Picks() const {
        std::string s;
        for (int32_t y = 0; y < kH; ++y) {
            if (y) s += '|';
            for (int32_t x = 0; x < kW; ++x) {
                const uint32_t p = target->At(x, y);
                // Blended pixels, and pixels left at kTarget, both show as '?'.
                s += p == kTo ? 'T' : p == kFrom ? 'F' : '?';
            }
        }
        return s;
    }
};

// The fade weight is a = elapsed × 255 / duration, and each channel is from × (255 − a) >> 8. At
// 480 ms, a = 122 and 255 × 133 >> 8 = 132.
TEST_F(Overlap, FadeFollowsItsWeightAndEndsOnACopy) {
    from->FillFull(0xFFFFFFFFu);
    to->FillFull(0xFF000000u);
    Start(Record(kEffectFade, 1000));
    overlap.Draw(target.get());
    EXPECT_EQ(target->At(0, 0), 0xFFFEFEFEu) << "white reads 254 at a = 0";
    const struct {
        int32_t elapsed;
        uint32_t channel;
    } cases[] = {
        {30, 247},   // a = 7: 255 × 248 >> 8
        {480, 132},  // a = 122
        {960, 10},   // a = 244
        {990, 2},    // a = 252
    };
    for (const auto& c : cases) {
        DrawAt(c.elapsed);
        EXPECT_EQ(target->At(3, 2), 0xFF000000u | c.channel * 0x010101u) << c.elapsed;
    }
    // Refilling to with a half-transparent colour before the last frame shows that the end of the
    // fade is a plain copy. A blend would have produced an opaque pixel.
    to->FillFull(kTo);
    DrawAt(1000);
    EXPECT_TRUE(AllEqual(*target, kTo)) << "a copy of the to image, alpha included";
    // Once the duration has been drawn, the next Move ends the effect and resets its kind to 0.
    overlap.Move(30);
    EXPECT_FALSE(overlap.IsActive());
    EXPECT_EQ(overlap.GetKind(), 0);
}

TEST_F(Overlap, AlphaVariant0MixesOnceThenFadesInTwoStages) {
    // Mask values 0, 1, 127, 128, 254, 255 in the first six columns.
    const uint32_t m[kW] = {0, 1, 127, 128, 254, 255, 0, 0};
    CDIBSprite* mask = Picture("MASK", kW, kH, [&](int32_t x, int32_t) { return 0xFF000000u | m[x]; });
    Start(Record(kEffectAlpha, 510, 0, "MASK"));
    ASSERT_EQ(overlap.GetKind(), kEffectAlpha);
    // Two references while the effect runs: the cache's own and the one the running effect holds.
    EXPECT_EQ(cache.GetReferences(mask), 2);
    ASSERT_NE(overlap.GetWorkImage(), nullptr);
    // (100 m + 200 (255 − m)) / 255, opaque.
    const std::vector<uint32_t> work = {200, 199, 150, 149, 100, 100, 200, 200};
    EXPECT_EQ(RedRow(*overlap.GetWorkImage()), work);
    // Column 2 has mask value 127, which gives 150 = 0x96 on every row, opaque.
    EXPECT_EQ(overlap.GetWorkImage()->At(2, 3), 0xFF969696u);
    // c runs from 0 to 510. Up to 255 the picture moves from the from image toward the work image;
    // after that it moves from the work image toward to, with weight c − 255. So c = 509 weighs to
    // by 254.
    const struct {
        int32_t c;  // elapsed × 510 / 510
        std::vector<uint32_t> red;
    } stages[] = {
        {254, {199, 198, 149, 148, 100, 100, 199, 199}},  // (200 + work × 254) >> 8
        {255, {199, 198, 149, 148, 99, 99, 199, 199}},    // work × 255 >> 8
        {509, {100, 99, 99, 99, 99, 99, 100, 100}},       // (work + 100 × 254) >> 8
    };
    for (const auto& s : stages) {
        DrawAt(s.c);
        EXPECT_EQ(RedRow(*target), s.red) << "c = " << s.c;
        // Every frame in the middle of the effect is opaque. Only the final copy brings in to's
        // alpha of 128.
        EXPECT_EQ(target->At(0, 0) >> 24, 255u);
    }
    DrawAt(510);
    EXPECT_TRUE(AllEqual(*target, kTo));
    overlap.Move(30);
    EXPECT_FALSE(overlap.IsActive());
    EXPECT_EQ(cache.GetReferences(mask), 1) << "the mask goes back to the cache";
    EXPECT_EQ(overlap.GetWorkImage(), nullptr);
}

// A pixel switches to the to image once its mask value m is not below 255 − a. HALF has low byte
// 0x80 (128) in columns 0 to 3 and 0x7F (127) in the rest. At 499 ms, a = 127 and 255 − a = 128,
// so only the left half switches.
TEST_F(Overlap, AlphaVariant1SwitchesWhereTheMaskReachesTheWeight) {
    Picture("WHITE", kW, kH, [](int32_t, int32_t) { return 0xFFFFFFFFu; });
    Picture("BLACK", kW, kH, [](int32_t, int32_t) { return 0xFF000000u; });
    Picture("HALF", kW, kH, [](int32_t x, int32_t) { return x < 4 ? 0xFF000080u : 0xFF00007Fu; });
    const struct {
        const char* mask;
        int32_t elapsed;
        const char* picks;
    } cases[] = {
        {"WHITE", 30, "TTTTTTTT|TTTTTTTT|TTTTTTTT|TTTTTTTT"},  // m = 255 is never below 255 − a
        {"BLACK", 997, "FFFFFFFF|FFFFFFFF|FFFFFFFF|FFFFFFFF"},  // a = 254
        {"BLACK", 1000, "TTTTTTTT|TTTTTTTT|TTTTTTTT|TTTTTTTT"},  // a = 255
        {"HALF", 498, "FFFFFFFF|FFFFFFFF|FFFFFFFF|FFFFFFFF"},   // a = 126
        {"HALF", 499, "TTTTFFFF|TTTTFFFF|TTTTFFFF|TTTTFFFF"},   // a = 127: 128 is not below 128
        {"HALF", 502, "TTTTTTTT|TTTTTTTT|TTTTTTTT|TTTTTTTT"},   // a = 128
    };
    for (const auto& c : cases) {
        // Each case starts a new effect, so elapsed counts from zero every time.
        Start(Record(kEffectAlpha, 1000, 1, c.mask));
        DrawAt(c.elapsed);
        EXPECT_EQ(Picks(), c.picks) << c.mask << " at " << c.elapsed;
    }
}

// With soft width 255 the listed b values are elapsed × 510 / 1000, for example 750 → 382. For an
// all-zero mask c = b − 255, and the pixel is (100 c + 200 (255 − c)) / 255.
TEST_F(Overlap, AlphaVariant2WithTheWidestEdgeWaitsForHalfTimeThenFades) {
    Picture("BLACK", kW, kH, [](int32_t, int32_t) { return 0xFF000000u; });
    Start(Record(kEffectAlpha, 1000, 2, "BLACK", 255));
    const struct {
        int32_t elapsed;
        uint32_t pixel;
    } cases[] = {
        {30, kFrom},        // b = 15: c < 0
        {500, kFrom},       // b = 255: c = 0
        {502, 0xFFC7C7C7},  // b = 256: c = 1, (100 + 200 × 254) / 255 = 199
        {750, 0xFF969696},  // b = 382: c = 127, 150
        {1000, 0xFF646464}, // c = 255: the to colours, opaque
    };
    for (const auto& c : cases) {
        DrawAt(c.elapsed);
        EXPECT_EQ(target->At(5, 1), c.pixel) << std::hex << target->At(5, 1) << " at " << std::dec << c.elapsed;
    }
}

// Variant 0 grows a shape that is s = elapsed here. Variant 1 shrinks it with s = duration −
// elapsed, and the from image shows inside it. The shape is centred at ((8 − w) / 2, (4 − h) / 2),
// and its columns are sampled from the whole shape picture.
TEST_F(Overlap, WipeGrowsAndShrinksTheShapeAboutTheCentre) {
    Picture("FULL", kW, kH, [](int32_t, int32_t) { return 0xFFFFFFFFu; });
    Picture("LEFT", kW, kH, [](int32_t x, int32_t) { return x < 4 ? 0xFF0000FFu : 0xFFFFFF00u; });
    // Duration 12 on 8 × 4: the shape is s × 12 / 12 wide and s × 6 / 12 high.
    const struct {
        const char* shape;
        int32_t variant, elapsed;
        const char* picks;
    } cases[] = {
        {"FULL", 0, 0, "FFFFFFFF|FFFFFFFF|FFFFFFFF|FFFFFFFF"},
        {"FULL", 0, 2, "FFFFFFFF|FFFTTFFF|FFFFFFFF|FFFFFFFF"},  // 2 × 1 at (3, 1)
        {"FULL", 0, 4, "FFFFFFFF|FFTTTTFF|FFTTTTFF|FFFFFFFF"},  // 4 × 2 at (2, 1)
        {"FULL", 0, 8, "TTTTTTTT|TTTTTTTT|TTTTTTTT|TTTTTTTT"},
        {"LEFT", 0, 4, "FFFFFFFF|FFTTFFFF|FFTTFFFF|FFFFFFFF"},  // columns sample 1, 3, 5, 7
        {"LEFT", 0, 12, "TTTTFFFF|TTTTFFFF|TTTTFFFF|TTTTFFFF"}, // 12 × 6 at (−2, −1)
        {"FULL", 1, 0, "FFFFFFFF|FFFFFFFF|FFFFFFFF|FFFFFFFF"},
        {"FULL", 1, 8, "TTTTTTTT|TTFFFFTT|TTFFFFTT|TTTTTTTT"},  // s = 4
        {"FULL", 1, 12, "TTTTTTTT|TTTTTTTT|TTTTTTTT|TTTTTTTT"},
    };
    for (const auto& c : cases) {
        Start(Record(kEffectWipe, 12, c.variant, c.shape));
        ASSERT_EQ(overlap.GetKind(), kEffectWipe);
        DrawAt(c.elapsed);
        EXPECT_EQ(Picks(), c.picks) << c.shape << " variant " << c.variant << " at " << c.elapsed;
    }
}

TEST_F(Overlap, ProgressIsComputedIn64Bits) {
    Picture("FULL", kW, kH, [](int32_t, int32_t) { return 0xFFFFFFFFu; });
    from->FillFull(0xFFFFFFFFu);
    to->FillFull(0xFF000000u);
    Start(Record(kEffectFade, 40000000));
    DrawAt(20000000);  // elapsed × 255 passes 2^32; a = 127
    // With a = 127, each channel is 255 × 128 >> 8 = 127 = 0x7F.
    EXPECT_EQ(target->At(0, 0), 0xFF7F7F7Fu);
    from->FillFull(kFrom);
    to->FillFull(kTo);
    Start(Record(kEffectWipe, 1000000000, 0, "FULL"));
    DrawAt(500000000);  // s × 12 passes 2^32; 6 × 3 at (1, 0)
    EXPECT_EQ(Picks(), "FTTTTTTF|FTTTTTTF|FTTTTTTF|FFFFFFFF");
}

// Elapsed grows by the step and stops at the duration. The Move after the one that reaches the
// duration ends the effect. With a 15 ms step that is 15, 30, …, 90, 100, and then idle: 8 Moves.
TEST_F(Overlap, MoveStepsByTheEffectSpeedAndEndsOneFrameAfterTheDuration) {
    const struct {
        int32_t speed;
        bool finishNow;
        int32_t firstElapsed, moves;  // elapsed after one Move; Moves until the engine is idle
    } cases[] = {
        {-1, false, 15, 8}, {0, false, 15, 8}, {1, false, 30, 5}, {2, false, 60, 3},
        {3, false, 100, 2}, {1, true, 100, 2},
    };
    for (const auto& c : cases) {
        Start(Record(kEffectFade, 100));
        if (c.finishNow) overlap.SetFinishNow();
        // The cases show steps of 15 ms for speeds −1 and 0, then 30, 60, and at least the whole
        // 100 ms for speed 3. SetFinishNow jumps straight to the duration.
        const int32_t step = FrameRecord::EffectStep(30, c.speed);
        overlap.Move(step);
        EXPECT_EQ(overlap.GetElapsed(), c.firstElapsed) << c.speed;
        int32_t moves = 1;
        // The limit of 100 Moves stops an effect that never ends from hanging the test.
        while (overlap.IsActive() && moves < 100) {
            EXPECT_LE(overlap.GetElapsed(), 100);
            overlap.Draw(target.get());
            overlap.Move(step);
            ++moves;
        }
        EXPECT_EQ(moves, c.moves) << "speed " << c.speed << " finish now " << c.finishNow;
        EXPECT_TRUE(AllEqual(*target, kTo)) << "the last frame drawn is the one at the duration";
    }
}

// Every refused record turns into a cut: kind kEffectBlt, duration 0. One Draw copies the to
// image, and the next Move ends it. Only the missing shape also opens a message box.
TEST_F(Overlap, RefusedTransitionsAreACutThatEndsAtTheNextMove) {
    CDIBSprite* small = Picture("SMALL", kW - 1, kH, [](int32_t, int32_t) { return 0xFFFFFFFFu; });
    CDIBSprite* low = Picture("LOW", kW, kH - 1, [](int32_t, int32_t) { return 0xFFFFFFFFu; });
    Picture("FULL", kW, kH, [](int32_t, int32_t) { return 0xFFFFFFFFu; });
    const struct {
        const char* what;
        EffectParam record;
        bool box;
    } cases[] = {
        {"fade of 0 ms", Record(kEffectFade, 0), false},
        {"fade of -1 ms", Record(kEffectFade, -1), false},
        {"cut of 0 ms", Record(kEffectBlt, 0), false},
        {"alpha of 0 ms", Record(kEffectAlpha, 0, 0, "FULL"), false},
        {"later kind of 0 ms", Record(kEffectGlass, 0), false},
        {"alpha variant 3", Record(kEffectAlpha, 100, 3, "FULL"), false},
        {"alpha variant -1", Record(kEffectAlpha, 100, -1, "FULL"), false},
        {"alpha soft width 0", Record(kEffectAlpha, 100, 2, "FULL", 0), false},
        {"alpha soft width below 0", Record(kEffectAlpha, 100, 2, "FULL", -9), false},
        {"wipe variant 2", Record(kEffectWipe, 100, 2, "FULL"), false},
        {"narrow mask", Record(kEffectAlpha, 100, 0, "SMALL"), false},
        {"low mask", Record(kEffectAlpha, 100, 1, "LOW"), false},
        {"narrow shape", Record(kEffectWipe, 100, 0, "SMALL"), false},
        {"missing shape", Record(kEffectWipe, 100, 0, "NOSHAPE"), true},
    };
    for (const auto& c : cases) {
        const size_t boxes = sys.Boxes().size();
        target->FillFull(kTarget);
        Start(c.record);
        EXPECT_TRUE(overlap.IsActive()) << c.what;
        EXPECT_EQ(overlap.GetKind(), kEffectBlt) << c.what;
        EXPECT_EQ(overlap.GetDuration(), 0) << c.what;
        overlap.Draw(target.get());
        EXPECT_TRUE(AllEqual(*target, kTo)) << c.what;
        overlap.Move(30);
        EXPECT_FALSE(overlap.IsActive()) << c.what;
        EXPECT_EQ(sys.Boxes().size(), boxes + (c.box ? 1 : 0)) << c.what;
    }
    // Masks of the wrong size are refused without keeping a cache reference.
    EXPECT_EQ(cache.GetReferences(small), 1);
    EXPECT_EQ(cache.GetReferences(low), 1);
    // The last box comes from the missing-shape case. Its text names the object and the file that
    // could not be loaded.
    EXPECT_EQ(sys.Boxes().back(), "Pelkora|読み込みエラー\nOBJECT:CDIBOverlap\nFILE:NOSHAPE");

    // From and to must be the same size; a fade between images of different sizes becomes a cut.
    auto other = Solid(kW + 1, kH, kFrom);
    overlap.InitEffect(other.get(), to.get(), Record(kEffectFade, 100));
    EXPECT_EQ(overlap.GetKind(), kEffectBlt) << "images of different sizes";
    EXPECT_EQ(overlap.GetDuration(), 0);
}

// Unlike a missing shape, a missing mask keeps its kind and duration. It still runs for the full
// time and reports one box for each variant, three in all.
TEST_F(Overlap, AMissingMaskRunsItsDurationDrawingNothing) {
    for (int32_t variant = 0; variant < 3; ++variant) {
        Start(Record(kEffectAlpha, 100, variant, "NOMASK"));
        ASSERT_FALSE(sys.Boxes().empty());
        EXPECT_EQ(sys.Boxes().back(), "Pelkora|読み込みエラー\nOBJECT:CDIBOverlap\nFILE:NOMASK");
        EXPECT_EQ(overlap.GetKind(), kEffectAlpha);
        EXPECT_EQ(overlap.GetDuration(), 100);
        int32_t moves = 0;
        while (overlap.IsActive()) {
            overlap.Draw(target.get());
            EXPECT_TRUE(AllEqual(*target, kTarget)) << "the target keeps its contents";
            overlap.Move(30);
            ++moves;
        }
        EXPECT_EQ(moves, 5) << "30, 60, 90, 100, then idle";
    }
    EXPECT_EQ(sys.Boxes().size(), 3u);
}

TEST_F(Overlap, MaskNamesAreReadWithinTheirField) {
    EffectParam p = Record(kEffectAlpha, 100, 0, "");
    // The name field is filled to its end with no NUL, and the message shows exactly those 256
    // characters. So the name is read up to the field's end and no further.
    std::memset(p.data + CDIBOverlap::kFileOffset, 'A', EffectParam::kNameSize);  // no terminator
    Start(p);
    ASSERT_EQ(sys.Boxes().size(), 1u);
    EXPECT_EQ(sys.Boxes()[0], "Pelkora|読み込みエラー\nOBJECT:CDIBOverlap\nFILE:" + std::string(256, 'A'));
}

// Starting a transition frees what the running one held: the mask reference and the work image. A
// record of kind 0 leaves the running transition untouched.
TEST_F(Overlap, ANewTransitionReleasesTheRunningOne) {
    CDIBSprite* mask = Picture("FULL", kW, kH, [](int32_t, int32_t) { return 0xFFFFFFFFu; });
    Start(Record(kEffectAlpha, 1000, 0, "FULL"));
    EXPECT_EQ(cache.GetReferences(mask), 2);
    Start(Record(kEffectFade, 1000));
    EXPECT_EQ(cache.GetReferences(mask), 1);
    EXPECT_EQ(overlap.GetKind(), kEffectFade);
    EXPECT_EQ(overlap.GetWorkImage(), nullptr);
    EffectParam none;
    Start(none);
    EXPECT_EQ(overlap.GetKind(), kEffectFade) << "kind 0 starts nothing and stops nothing";
}

// Every record here lasts 100 ms, so Move(100) brings each one to its last frame. Pixels inside
// both the 8 × 4 images and the target must change; target pixels outside that area must keep
// kTarget.
TEST_F(Overlap, ATargetOfAnotherSizeIsDrawnInTheCommonArea) {
    Picture("FULL", kW, kH, [](int32_t, int32_t) { return 0xFFFFFFFFu; });
    const EffectParam records[] = {Record(kEffectBlt, 100), Record(kEffectFade, 100), Record(kEffectAlpha, 100, 0, "FULL"),
                                   Record(kEffectAlpha, 100, 1, "FULL"), Record(kEffectAlpha, 100, 2, "FULL"),
                                   Record(kEffectWipe, 100, 0, "FULL")};
    for (const EffectParam& r : records) {
        for (const auto& size : {std::pair{kW - 3, kH - 1}, std::pair{kW + 5, kH + 2}}) {
            target = Solid(size.first, size.second, kTarget);
            Start(r);
            overlap.Move(100);
            overlap.Draw(target.get());
            for (int32_t y = 0; y < size.second; ++y) {
                for (int32_t x = 0; x < size.first; ++x) {
                    const bool inside = x < kW && y < kH;
                    const uint32_t p = target->At(x, y);
                    if (inside) EXPECT_NE(p, kTarget) << r.type << " " << x << "," << y;
                    else EXPECT_EQ(p, kTarget) << r.type << " " << x << "," << y;
                }
            }
        }
    }
}

}  // namespace
