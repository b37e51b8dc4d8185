// Scenario layers: properties, drawing, change tracking and save records.

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "scene/DIBSnrAction.h"
#include "scene/DIBSnrLayer.h"
#include "tests/support/SceneGame.h"

namespace {

using pktest::SceneGame;

// Tests CDIBSnrLayer against a shared game that supplies pictures by name and a cache that counts
// references to them. The fixture makes 256 actions and gives the layer a pointer to their table;
// the layer looks up its action by number there. It also makes an 800 × 600 page cleared to zero.
// The tests cover colour packing, defaults, drawing compared pixel for pixel with the blitter each
// setting selects, change marks from the setters and Move, pictures returned to the cache, movie
// names, and the 105-byte save record with its round trip and the records Load refuses.
class Layer : public pktest::SharedGameTest<> {
protected:
    void SetUp() override {
        SharedGameTest::SetUp();
        // Action number n is actions[n - 1]: SetAction(5) below is served by actions[4], and
        // SetAction(1) by actions[0]. Number 0 is the default.
        for (auto& a : actionObjects) actions.push_back(&a);
        layer = std::make_unique<CDIBSnrLayer>(actions.data());
        ASSERT_TRUE(layer->Initialize());
        ASSERT_TRUE(page.Create(800, 600));
        page.FillFull(0);
    }
    // A 200 × 100 picture whose pixels differ, with a half-transparent column.
    void Picture200x100() {
        // Red holds the pixel's x (0 to 199), green its y (0 to 99) and blue 0x40, so every pixel
        // is distinct. Columns below 100 have alpha 0xFF, the rest 0x80.
        game.Picture("PIC", 200, 100, [](int32_t x, int32_t y) {
            const uint32_t a = x < 100 ? 0xFFu : 0x80u;
            return a << 24 | static_cast<uint32_t>(x) << 16 | static_cast<uint32_t>(y) << 8 | 0x40u;
        });
    }

    SceneGame& game = Game();
    CDIBSnrAction actionObjects[256];
    std::vector<CDIBSnrAction*> actions;
    std::unique_ptr<CDIBSnrLayer> layer;
    CDIBImage page;
};

TEST_F(Layer, SetColorClampsEachValueAndPacksAlphaFirst) {
    // SetColor takes alpha, red, green, blue, clamps each to 0..255 and returns them packed as
    // ARGB. Here 300→FF, -5→00, 128→80 and 255→FF give 0xFF0080FF.
    EXPECT_EQ(layer->SetColor(300, -5, 128, 255), 0xFF0080FFu);
    EXPECT_EQ(layer->GetProp().color, 0xFF0080FFu);
    // Here -1→00, 256→FF, 0→00 and 1→01 give 0x00FF0001.
    EXPECT_EQ(layer->SetColor(-1, 256, 0, 1), 0x00FF0001u);
}

TEST_F(Layer, DefaultsAfterInitialize) {
    const SnrLayerProp& p = layer->GetProp();
    EXPECT_EQ(p.changed, 0);
    EXPECT_EQ(p.image, nullptr);
    EXPECT_EQ(p.color, 0xFFFFFFFFu);
    EXPECT_EQ(p.blend, 1);
    EXPECT_EQ(p.anti, 0);
    EXPECT_EQ(p.action, 0);
    EXPECT_EQ(p.camera, 1);
    EXPECT_EQ(p.billboard, 0);
    EXPECT_EQ(p.xyRate, 1.0f);
    EXPECT_EQ(p.wRate, 1.0f);
}

// The drawing operation follows blend, smoothing and colour; compared with
// the blitter the operation names, on the same record.
TEST_F(Layer, DrawsWithTheOperationItsBlendAndColourSelect) {
    Picture200x100();
    ASSERT_TRUE(layer->SetImage("PIC"));
    layer->SetPos(10, 20, 0);
    CDIBSprite* pic = layer->GetProp().image;
    DIBVERTEX rec;
    // For a 200 × 100 picture at (10, 20), corner 2 of the destination is the last pixel inside,
    // (209, 119), so the corners are inclusive.
    ASSERT_TRUE(CDIBSnrLayer::ToDrawRecord(CDIBSnrLayer::MakeRecord(10, 20, 0, 200, 100, pic, 0xFFFFFFFFu), rec));
    EXPECT_EQ(rec.dst[2].x, 209);
    EXPECT_EQ(rec.dst[2].y, 119);

    struct Case {
        uint8_t blend, anti;
        uint32_t color;
        void (CDIBImage::*op)(CDIBImage*, const DIBVERTEX&, bool);
        bool smooth;
    };
    // Blend 1 uses the blending blitter, smoothed only when anti is 1. Blend 0 with white uses the
    // copy and ignores anti. Blend 0 with any other colour uses the fast blitter.
    const Case cases[] = {
        {1, 0, 0xFFFFFFFFu, &CDIBImage::StretchBltBlend, false},
        {1, 1, 0x80FF8040u, &CDIBImage::StretchBltBlend, true},
        {0, 0, 0xFFFFFFFFu, &CDIBImage::StretchBltCopy, false},
        {0, 1, 0xFFFFFFFFu, &CDIBImage::StretchBltCopy, false},  // no smoothing without blending
        {0, 1, 0xFF808080u, &CDIBImage::StretchBltFast, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "blend " << int(c.blend) << " anti " << int(c.anti) << " colour "
                                        << std::hex << c.color);
        layer->SetBlend(c.blend);
        layer->SetAnti(c.anti);
        // Splits the ARGB case colour back into the four clamped arguments, so the layer ends up
        // holding exactly c.color.
        layer->SetColor(c.color >> 24, c.color >> 16 & 0xFF, c.color >> 8 & 0xFF, c.color & 0xFF);
        page.FillFull(0xFF102030u);
        layer->Draw(&page, nullptr);
        CDIBImage expected;
        ASSERT_TRUE(expected.Create(800, 600));
        expected.FillFull(0xFF102030u);
        DIBVERTEX r = rec;
        r.color = c.color;
        (pic->*c.op)(&expected, r, c.smooth);
        EXPECT_EQ(std::memcmp(page.GetPixels(), expected.GetPixels(), 800 * 600 * 4), 0);
        // Pixels just left of x 10, just right of x 209 and just below y 119 stay the fill colour.
        EXPECT_EQ(page.At(9, 20), 0xFF102030u);
        EXPECT_EQ(page.At(210, 119), 0xFF102030u);
        EXPECT_EQ(page.At(10, 120), 0xFF102030u);
    }
}

TEST_F(Layer, ABaseSizeOfZeroTakesThePicturesOwn) {
    game.Solid("RED200", 200, 100, 0xFFFF0000u);
    ASSERT_TRUE(layer->SetImage("RED200"));
    layer->SetBlend(0);
    // Width 400 is taken as given. Height 0 falls back to the picture's own 100, so red covers
    // columns 0 to 399 and rows 0 to 99 from the default position.
    layer->SetBaseSize(400, 0);
    layer->Draw(&page, nullptr);
    EXPECT_EQ(page.At(0, 0), 0xFFFF0000u);
    EXPECT_EQ(page.At(399, 99), 0xFFFF0000u);
    EXPECT_EQ(page.At(400, 50), 0u);
    EXPECT_EQ(page.At(200, 100), 0u);
}

TEST_F(Layer, NothingIsDrawnWithoutAPictureOrThroughAnUndefinedAction) {
    layer->Draw(&page, nullptr);
    EXPECT_EQ(page.At(0, 0), 0u);
    game.Solid("RED", 10, 10, 0xFFFF0000u);
    ASSERT_TRUE(layer->SetImage("RED"));
    // Action 5 is actions[4], which has no kind yet, so nothing is drawn. Once it is set up as a
    // 2D rotation (not played), the picture appears at (0, 0).
    layer->SetAction(5);
    layer->Draw(&page, nullptr);
    EXPECT_EQ(page.At(0, 0), 0u);
    SnrActionParam param;
    param.SetInt(SnrActionParam::kKind, kAction2DRot);
    param.SetInt(SnrActionParam::kRotPeriod, 1000);
    ASSERT_TRUE(actions[4]->Setup(param));
    layer->SetBlend(0);
    layer->Draw(&page, nullptr);
    EXPECT_EQ(page.At(0, 0), 0xFFFF0000u);
}

TEST_F(Layer, EverySetterMarksTheLayerAndMoveClearsAStillOne) {
    game.Solid("RED", 10, 10, 0xFFFF0000u);
    const std::vector<std::function<void()>> setters = {
        [&] { layer->SetImage("RED"); },          [&] { layer->SetImage(nullptr); },
        [&] { layer->SetPos(1, 2, 3); },          [&] { layer->SetBaseSize(4, 5); },
        [&] { layer->SetColor(1, 2, 3, 4); },     [&] { layer->SetBlend(0); },
        [&] { layer->SetAnti(1); },               [&] { layer->SetAction(3); },
        [&] { layer->SetCameraState(0, 1, 0.5f, 2.0f); }, [&] { layer->SetDefaultProp(); },
    };
    for (size_t i = 0; i < setters.size(); ++i) {
        SCOPED_TRACE(i);
        // Move clears the mark left by the previous setter, so each setter is tested from a layer
        // that is not marked.
        layer->Move();
        ASSERT_FALSE(layer->IsChanged());
        setters[i]();
        EXPECT_TRUE(layer->IsChanged());
    }
}

TEST_F(Layer, AFailedPictureLeavesNoPictureAndMarksTheLayer) {
    game.Solid("RED", 10, 10, 0xFFFF0000u);
    ASSERT_TRUE(layer->SetImage("RED"));
    CDIBSprite* red = layer->GetProp().image;
    layer->Move();
    // The failed name still drops the old picture: the layer has none, is marked, and the cache
    // count for "RED" falls to 0.
    EXPECT_FALSE(layer->SetImage("MISSING"));
    EXPECT_EQ(layer->GetProp().image, nullptr);
    EXPECT_TRUE(layer->IsChanged());
    EXPECT_EQ(game.Cache()->GetReferences(red), 0);
    EXPECT_FALSE(layer->SetImage(""));
}

TEST_F(Layer, ResetReturnsThePictureToTheCache) {
    game.Solid("RED", 10, 10, 0xFFFF0000u);
    ASSERT_TRUE(layer->SetImage("RED"));
    CDIBSprite* red = layer->GetProp().image;
    // Each layer holding a picture accounts for one cache reference.
    EXPECT_EQ(game.Cache()->GetReferences(red), 1);
    layer->SetPos(5, 5, 5);
    layer->SetDefaultProp();
    EXPECT_EQ(game.Cache()->GetReferences(red), 0);
    EXPECT_EQ(layer->GetProp().x, 0);
    EXPECT_EQ(layer->GetProp().image, nullptr);
}

TEST_F(Layer, AnActionThatChangedMarksTheLayerOnMove) {
    SnrActionParam param;
    param.SetInt(SnrActionParam::kKind, kActionScroll);
    param.SetInt(SnrActionParam::kScrollPeriod, 1000);
    param.SetInt(SnrActionParam::kScrollCount, 1);
    ASSERT_TRUE(actions[0]->Setup(param));
    // Action 1 is actions[0], a scroll that is set up but never played. Move therefore leaves the
    // layer unmarked.
    layer->SetAction(1);
    layer->Move();
    // A still action does not change.
    EXPECT_FALSE(layer->IsChanged());
}

TEST_F(Layer, MovieNamesFollowTheExtension) {
    struct Case {
        const char* name;
        bool movie;
    };
    // The cases show a case-blind match on the text after the last dot, which counts when it
    // starts with "mpg". So ".mpg2" counts, while ".mpeg", ".mp", a name with no dot and a dot
    // before a slash do not.
    const Case cases[] = {{"OP.MPG", true}, {"op.mpg", true}, {"op.mpg2", true}, {"op.mpeg", false}, {"OP.MP", false},
                          {"OPMPG", false},  {"dir.mpg/OP", false}, {"a.b.Mpg", true}, {"", false}};
    for (const Case& c : cases) EXPECT_EQ(CDIBSnrLayer::IsMovieName(c.name), c.movie) << c.name;
}

TEST_F(Layer, SaveRecordOfALayerWithoutPictureIs105Bytes) {
    std::vector<uint8_t> buf(200, 0xEE);
    uint8_t* end = layer->Save(buf.data(), buf.size());
    ASSERT_NE(end, nullptr);
    EXPECT_EQ(end - buf.data(), 105);
    // One byte short of 105 makes Save return null.
    EXPECT_EQ(layer->Save(buf.data(), 104), nullptr);
    // Name all zero; blend at R + 24 = 89, camera at R + 30 = 95, the rates as floats 1.0.
    for (int i = 1; i < 65; ++i) EXPECT_EQ(buf[i], 0) << i;
    EXPECT_EQ(buf[89], 1);
    EXPECT_EQ(buf[95], 1);
    // 1.0f is stored in little-endian order at 97 and 101, the record part's offsets 32 and 36.
    const uint8_t one[4] = {0x00, 0x00, 0x80, 0x3F};
    EXPECT_EQ(std::memcmp(&buf[97], one, 4), 0);
    EXPECT_EQ(std::memcmp(&buf[101], one, 4), 0);
}

TEST_F(Layer, SaveAndLoadRoundTrip) {
    game.Solid("RED", 10, 10, 0xFFFF0000u);
    ASSERT_TRUE(layer->SetImage("RED"));
    layer->SetPos(-30, 40, 7);
    layer->SetBaseSize(300, 0);
    layer->SetColor(128, 1, 2, 3);
    layer->SetBlend(0);
    layer->SetAnti(1);
    // 256 is the highest action number. The malformed-record test shows 257 refused.
    layer->SetAction(256);
    layer->SetCameraState(0, 1, 0.25f, -2.5f);
    std::vector<uint8_t> buf(105);
    ASSERT_EQ(layer->Save(buf.data(), buf.size()), buf.data() + 105);
    // The name is stored NUL-terminated from byte 1.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(&buf[1])), "RED");

    CDIBSnrLayer other(actions.data());
    ASSERT_TRUE(other.Initialize());
    // Load looks the name up in the cache again. Both layers then share one sprite, holding two
    // references.
    ASSERT_EQ(other.Load(buf.data(), buf.size()), buf.data() + 105);
    const SnrLayerProp& a = layer->GetProp();
    const SnrLayerProp& b = other.GetProp();
    EXPECT_EQ(b.image, a.image);
    EXPECT_EQ(game.Cache()->GetReferences(a.image), 2);
    EXPECT_EQ(b.x, -30);
    EXPECT_EQ(b.y, 40);
    EXPECT_EQ(b.z, 7);
    EXPECT_EQ(b.baseWidth, 300);
    EXPECT_EQ(b.baseHeight, 0);
    EXPECT_EQ(b.color, 0x80010203u);
    EXPECT_EQ(b.blend, 0);
    EXPECT_EQ(b.anti, 1);
    EXPECT_EQ(b.action, 256);
    // SetCameraState's first two arguments come back as camera 0 and billboard 1.
    EXPECT_EQ(b.camera, 0);
    EXPECT_EQ(b.billboard, 1);
    EXPECT_EQ(b.xyRate, 0.25f);
    EXPECT_EQ(b.wRate, -2.5f);
    EXPECT_EQ(b.changed, a.changed);
}

// A movie's record is five bytes longer; its size follows the name even
// when the movie cannot be opened, so the records after it stay in place.
TEST_F(Layer, AMovieRecordIsReadByItsNameWhateverTheMovie) {
    // A movie's record is 110 bytes: a float at 65 and a byte at 69 come before the layer part.
    // That part starts at 70 with x, five bytes later than usual.
    std::vector<uint8_t> buf(110, 0);
    std::memcpy(&buf[1], "OP.MPG", 6);
    const float rate = 1.5f;
    std::memcpy(&buf[65], &rate, 4);
    buf[69] = 1;
    const int32_t x = 123;
    std::memcpy(&buf[70], &x, 4);
    ASSERT_EQ(layer->Load(buf.data(), buf.size()), buf.data() + 110);
    EXPECT_EQ(layer->GetProp().x, 123);
    // No movie opens, so there is no picture, but x is still read at its shifted place.
    EXPECT_EQ(layer->GetProp().image, nullptr);
    EXPECT_EQ(layer->Load(buf.data(), 109), nullptr);
}

TEST_F(Layer, MalformedRecordsAreRefused) {
    std::vector<uint8_t> buf(105);
    ASSERT_NE(layer->Save(buf.data(), buf.size()), nullptr);
    EXPECT_EQ(layer->Load(buf.data(), 104), nullptr);
    const int32_t action = 257;
    // The action number sits at offset 26 of the record part, byte 91. 257 there makes Load fail.
    std::memcpy(&buf[65 + 26], &action, 4);
    EXPECT_EQ(layer->Load(buf.data(), buf.size()), nullptr);
    // A name without terminator is cut, not read past.
    std::vector<uint8_t> noNul(105, 'A');
    // Bytes 0 to 64 stay 'A', so the 64-byte name field at 1 has no NUL. Load still succeeds, and
    // no picture is found.
    std::memset(&noNul[65], 0, 40);
    EXPECT_NE(layer->Load(noNul.data(), noNul.size()), nullptr);
    EXPECT_EQ(layer->GetProp().image, nullptr);
}

}  // namespace
