// The geometric transitions on screen-sized images: each kind's worked
// frames, the readings of its odd parameters, and what every kind shares
// (a Draw before the first Move, the end at once, the release of its data,
// refusals and clipped targets).

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/FrameRecord.h"
#include "base/Random.h"
#include "graphics/image/DIBImage.h"
#include "graphics/sprite/DIBSprite.h"
#include "graphics/sprite/SpriteCache.h"
#include "platform/headless/HeadlessSystem.h"
#include "tests/support/FakeMainWindow.h"
#include "tests/transition/OverlapStage.h"
#include "transition/DIBOverlap.h"

namespace {

// Drives CDIBOverlap through each geometric kind on screen-sized images and checks the frames
// pixel by pixel or by a hash of the whole target. Each test starts a kind with Start, which runs
// InitEffect on the fixture's from and to images, using a record built by Record or Flare. It then
// either moves to an elapsed time and draws with DrawAt, or calls Move and Draw itself. FrameOf
// refills the target before each start, so hashes from separate starts can be compared. kW and kH
// are the engine's own screen size, so the images are ones InitEffect accepts.
constexpr int32_t kW = CDIBOverlap::kScreenWidth, kH = CDIBOverlap::kScreenHeight;
// An opaque colour that marks pixels no draw has touched. Old never yields it (its red is 200),
// and at 800 × 600 New's blue stays at most 3 | 2 << 2 = 11, never this colour's 0x30.
constexpr uint32_t kTarget = 0xFF102030u;

using PixelFn = std::function<uint32_t(int32_t, int32_t)>;

// Fills the image row by row from pixel(x, y); the caller owns the result, and the fixture
// reassigns from, to and target this way between cases.
std::unique_ptr<CDIBImage> Image(int32_t w, int32_t h, const PixelFn& pixel) {
    auto img = std::make_unique<CDIBImage>();
    img->Create(w, h);
    for (int32_t y = 0; y < h; ++y) {
        for (int32_t x = 0; x < w; ++x) img->At(x, y) = pixel(x, y);
    }
    return img;
}

// The old image: a quiet grey pattern whose red channel is 200.
uint32_t Old(int32_t x, int32_t y) { return 0xFFC80000u | uint32_t(x & 0x3F) << 8 | uint32_t(y & 0x3F); }
// The new image: every pixel tells its place (x in green and blue's low bits, y in red and blue's high bits).
uint32_t New(int32_t x, int32_t y) {
    // For (300, 450): red 450 & 0xFF = 0xC2, green 300 & 0xFF = 0x2C, blue 1 | 1 << 2 = 5, giving
    // 0xFFC22C05. Both coordinates can be read back in full, which lets tests name the source
    // pixel that a shifted frame shows.
    return 0xFF000000u | uint32_t(y & 0xFF) << 16 | uint32_t(x & 0xFF) << 8 | uint32_t((x >> 8) | (y >> 8) << 2);
}
// Quadrants of the new image, for turns: top-left red, top-right green, bottom-left blue, bottom-right white.
uint32_t Quadrants(int32_t x, int32_t y) {
    // The split is strict, so column 400 and row 300 already belong to the right and bottom
    // quadrants.
    if (y < kH / 2) return x < kW / 2 ? 0xFFFF0000u : 0xFF00FF00u;
    return x < kW / 2 ? 0xFF0000FFu : 0xFFFFFFFFu;
}

// Xors each pixel into the running value and then multiplies by a fixed odd constant, in order
// over width × height pixels. A single changed pixel changes the result, so equal hashes are used
// as equal frames.
uint64_t Hash(const CDIBImage& image) {
    uint64_t h = 1469598103934665603ull;
    const uint32_t* p = image.GetPixels();
    for (size_t i = 0; i < static_cast<size_t>(image.GetWidth()) * image.GetHeight(); ++i) {
        h ^= p[i];
        h *= 1099511628211ull;
    }
    return h;
}

// The record of a kind: the duration, then integers.
EffectParam Record(int32_t kind, int32_t duration, std::vector<int32_t> ints = {}) {
    // The duration comes first, as int 0 (SetIntAt(0, …) in the long-transition test overwrites
    // it). Every PutInt gets the same cursor, starting at offset 4, in the order the kind reads
    // its parameters.
    EffectParam p = EffectParam::Make(kind, duration);
    int32_t at = 4;
    for (int32_t v : ints) p.PutInt(at, v);
    return p;
}

// The lens flare's record is laid out as picture name, window start, window end and side, in that
// order after the duration.
EffectParam Flare(int32_t duration, const char* file, int32_t start, int32_t end, int32_t side) {
    EffectParam p = EffectParam::Make(kEffectLensFlare, duration);
    int32_t at = 4;
    p.PutName(at, file);
    p.PutInt(at, start);
    p.PutInt(at, end);
    p.PutInt(at, side);
    return p;
}

// The exact cross-fade at weight f, opaque.
uint32_t CrossFade(uint32_t a, uint32_t b, uint32_t f) {
    uint32_t out = 0xFF000000u;
    // Each colour channel is (a × (255 − f) + b × f) / 255 with integer division. For example,
    // channel 200 over 0 at f = 114 gives 200 × 141 / 255 = 110. f = 0 yields a, f = 255 yields b,
    // and the alpha is forced to 255.
    for (int s = 0; s < 24; s += 8) out |= ((a >> s & 0xFF) * (255 - f) + (b >> s & 0xFF) * f) / 255 << s;
    return out;
}

class Geometric : public pktest::OverlapStage {
protected:
    // The base SetUp runs first because it installs the headless system and the sprite cache that
    // transitions and FlarePicture rely on.
    void SetUp() override {
        OverlapStage::SetUp();
        from = Image(kW, kH, Old);
        to = Image(kW, kH, New);
        target = Image(kW, kH, [](int32_t, int32_t) { return kTarget; });
    }
    // The target is refilled so that pixels a previous draw left behind cannot leak into this
    // frame's hash.
    uint64_t FrameOf(const EffectParam& p, int32_t elapsed) {
        target->FillFull(kTarget);
        Start(p);
        DrawAt(elapsed);
        return Hash(*target);
    }
    // A flare picture: `cells` cells side by side, each `size` square, cell 0
    // a white glow of alpha 200 and the others grey discs.
    CDIBSprite* FlarePicture(const char* name, int32_t cells, int32_t size) {
        auto* s = new CDIBSprite;
        s->Create(cells * size, size);
        s->SetName(name);
        // Each cell carries four int16 values, x, y, width and height, which the loop sets so cell
        // c covers columns c × size to c × size + size − 1.
        s->InitSprtInfo(cells, 4);
        for (int32_t c = 0; c < cells; ++c) {
            int16_t* cell = s->GetCell(c);
            cell[0] = static_cast<int16_t>(c * size);
            cell[1] = 0;
            cell[2] = static_cast<int16_t>(size);
            cell[3] = static_cast<int16_t>(size);
            for (int32_t y = 0; y < size; ++y) {
                // 0xC8FFFFFF is white with alpha 200, the alpha that the flash arithmetic in the
                // flare test starts from.
                for (int32_t x = 0; x < size; ++x) s->At(c * size + x, y) = c == 0 ? 0xC8FFFFFFu : 0xFF404040u;
            }
        }
        // The transition looks the picture up by name in this cache, so a failed Add would make
        // every flare case behave like a missing picture.
        EXPECT_TRUE(cache.Add(s));
        return s;
    }
};

TEST_F(Geometric, RotateAtHalfTimeShowsTheNewImageAtHalfSizeUpsideDown) {
    // This is reassigned before Start so the transition reads the quadrant image rather than the
    // New pattern.
    to = Image(kW, kH, Quadrants);
    Start(Record(kEffectRotate, 1000, {0}));
    DrawAt(500);
    // The box (200, 150)–(600, 450) holds the new image turned by π.
    EXPECT_EQ(target->At(210, 160), 0xFFFFFFFFu) << "its bottom-right quadrant at the top left";
    EXPECT_EQ(target->At(590, 160), 0xFF0000FFu);
    EXPECT_EQ(target->At(210, 440), 0xFF00FF00u);
    EXPECT_EQ(target->At(590, 440), 0xFFFF0000u);
    // These points lie 5 pixels outside the half-size box on each side, plus one far corner; all
    // of them must still show the old image.
    for (const auto& [x, y] : {std::pair{195, 300}, {605, 300}, {400, 145}, {400, 455}, {10, 10}}) {
        EXPECT_EQ(target->At(x, y), Old(x, y)) << x << "," << y << ": the old image around it";
    }
    // Turned by (1 − p) × 2π, direction 1 is the mirror in time of direction 0; others act as 0.
    const uint64_t ccw = FrameOf(Record(kEffectRotate, 1000, {0}), 250);
    EXPECT_EQ(FrameOf(Record(kEffectRotate, 1000, {5}), 250), ccw);
    EXPECT_NE(FrameOf(Record(kEffectRotate, 1000, {1}), 250), ccw);
    // At p = 0.5 the turn is π either way, which is why the two directions meet at 500 even though
    // they differ at 250.
    EXPECT_EQ(FrameOf(Record(kEffectRotate, 1000, {1}), 500), FrameOf(Record(kEffectRotate, 1000, {0}), 500));
}

TEST_F(Geometric, BoundSwingsAlongItsVector) {
    // Swing count 1, vector (0, 40): 20 down at p = 0.25, 40 at p = 0.5, back at 0 at p = 1.
    for (const auto& [elapsed, offset] : {std::pair{250, 20}, {500, 40}, {750, 20}, {1000, 0}}) {
        target->FillFull(kTarget);
        // The ints are variant 0, swing count 1, and vector (0, 40).
        Start(Record(kEffectBound, 1000, {0, 1, 0, 40}));
        DrawAt(elapsed);
        for (int32_t y : {0, offset - 1, offset, 300, kH - 1}) {
            // At p = 1 the offset is 0, and row offset − 1 = −1 is skipped.
            if (y < 0) continue;
            // Rows above the offset are left unpainted by the shifted image, so they keep kTarget.
            const uint32_t want = y < offset ? kTarget : New(123, y - offset);
            EXPECT_EQ(target->At(123, y), want) << "p = " << elapsed / 1000.0 << " row " << y;
        }
    }
    // A zero vector does not move; variants 10 and 11 die down; unknown variants act as 0.
    EXPECT_EQ(FrameOf(Record(kEffectBound, 1000, {0, 3, 0, 0}), 500), Hash(*to));
    const uint64_t plain = FrameOf(Record(kEffectBound, 1000, {0, 2, 30, -20}), 300);
    EXPECT_EQ(FrameOf(Record(kEffectBound, 1000, {4, 2, 30, -20}), 300), plain);
    EXPECT_NE(FrameOf(Record(kEffectBound, 1000, {10, 2, 30, -20}), 300), plain);
    // Variant 11 at p = 0.5 with vector (0, 40): offset 40 × 0.75 = 30, the image stretched to (0, −15)–(800, 615).
    target->FillFull(kTarget);
    // This uses the vector (0, 40) of the worked example in the comment above.
    Start(Record(kEffectBound, 1000, {11, 1, 0, 40}));
    DrawAt(500);
    // The stretched image starts above the screen, so even the top-left pixel is painted.
    EXPECT_NE(target->At(0, 0), kTarget);
    EXPECT_NE(Hash(*target), Hash(*to));
}

TEST_F(Geometric, KacchinHalvesMeetAndEndOnTheNewImage) {
    Start(Record(kEffectKacchin, 1000, {0}));
    // Each half is halfway home at p = 0.15: 150 of 300 rows here, and 200 of 400 columns for the
    // split below.
    DrawAt(150);
    // At p = 0.15 each half has come 150 rows in.
    for (const auto& [y, want] : {std::pair{0, New(7, 150)}, {149, New(7, 299)}, {150, Old(7, 150)},
                                  {449, Old(7, 449)}, {450, New(7, 300)}, {599, New(7, 449)}}) {
        EXPECT_EQ(target->At(7, y), want) << "row " << y;
    }
    // Split 1 slides the new image's left and right halves in from the sides. Calling Start again
    // restarts the same overlap without a separate release.
    Start(Record(kEffectKacchin, 1000, {1}));
    DrawAt(150);
    for (const auto& [x, want] : {std::pair{0, New(200, 9)}, {199, New(399, 9)}, {200, Old(200, 9)},
                                  {599, Old(599, 9)}, {600, New(400, 9)}, {799, New(599, 9)}}) {
        EXPECT_EQ(target->At(x, 9), want) << "column " << x;
    }
    // Other splits draw no halves.
    EXPECT_EQ(FrameOf(Record(kEffectKacchin, 1000, {2}), 500), Hash(*from));
    // At p = 1 the halves meet with no seam.
    EXPECT_EQ(FrameOf(Record(kEffectKacchin, 1000, {0}), 1000), Hash(*to));
}

TEST_F(Geometric, LensFlareOutsideItsWindowIsTheExactCrossFade) {
    FlarePicture("FLARE", 12, 64);
    const struct {
        const char* what;
        EffectParam record;
    } cases[] = {
        {"window after the end", Flare(1000, "FLARE", 2000, 3000, 0)},
        {"window of no length", Flare(1000, "FLARE", 400, 400, 1)},
        {"window turned round", Flare(1000, "FLARE", 600, 200, 0)},
        {"missing picture", Flare(1000, "NOFLARE", 0, 1000, 0)},
    };
    for (const auto& c : cases) {
        for (int32_t elapsed : {0, 400, 999, 1000}) {
            Start(c.record);
            ASSERT_EQ(overlap.GetKind(), kEffectLensFlare) << c.what;
            DrawAt(elapsed);
            // Integer weight: elapsed 400 gives 102, 999 gives 254, and 1000 gives 255, matching
            // what CrossFade expects.
            const uint32_t f = static_cast<uint32_t>(elapsed * 255 / 1000);
            int32_t wrong = 0;
            for (int32_t y = 0; y < kH; ++y) {
                // The bool comparison adds 1 for each mismatching pixel, so one pixel off anywhere
                // fails the case.
                for (int32_t x = 0; x < kW; ++x) wrong += target->At(x, y) != CrossFade(Old(x, y), New(x, y), f);
            }
            EXPECT_EQ(wrong, 0) << c.what << " at " << elapsed;
        }
    }
    // Only the missing-picture case raises a box, once for each of its four Starts, since every
    // elapsed value restarts it.
    ASSERT_EQ(sys.Boxes().size(), 4u) << "one read error per start without the picture";
    EXPECT_EQ(sys.Boxes().back(), "Pelkora|読み込みエラー\nOBJECT:CDIBOverlap\nFILE:NOFLARE");
}

TEST_F(Geometric, LensFlareFlashesInsideTheGlowAndDrawsTheDiscsItHas) {
    // Three cells: a 64 × 64 glow and two discs; the other nine are missing.
    FlarePicture("FLARE3", 3, 64);
    Start(Flare(1000, "FLARE3", 0, 1000, 0));
    DrawAt(450);  // c = 0.45: b = 0.5, k = 255, t = (200 + 255) >> 1 = 227
    // 450 × 255 / 1000 = 114.
    const uint32_t fade = CrossFade(Old(10, 10), New(10, 10), 450 * 255 / 1000);
    uint32_t want = 0xFF000000u;
    // The glow is blended at t = 227 over the faded pixel: (channel × (255 − 227) + 255 × 227) /
    // 255.
    for (int s = 0; s < 24; s += 8) want |= ((fade >> s & 0xFF) * 28 + 255 * 227) / 255 << s;
    EXPECT_EQ(target->At(10, 10), want) << "flashed inside cell 0";
    EXPECT_EQ(target->At(700, 500), CrossFade(Old(700, 500), New(700, 500), 450 * 255 / 1000)) << "outside it";
    // The two discs lie along the direction from the top-left corner.
    int32_t added = 0;
    for (int32_t y = 64; y < kH; ++y) {
        // The disc cells lie beyond the glow's 64 × 64 corner; any pixel there that differs from
        // the plain fade (weight 114) counts as drawn.
        for (int32_t x = 64; x < kW; ++x) added += target->At(x, y) != CrossFade(Old(x, y), New(x, y), 114);
    }
    EXPECT_GT(added, 0);
}

TEST_F(Geometric, TwistShrinksTheOldImageAboutItsOddCentre) {
    Start(Record(kEffectTwist, 1000, {2}));
    // Draw before any Move shows the starting frame.
    overlap.Draw(target.get());
    // The grid's centre at 25.5 puts the old image 7.49 pixels left and 5.49 up at the start.
    EXPECT_EQ(target->At(kW - 1, kH - 1), New(kW - 1, kH - 1));
    // The old image is shifted, so screen (0, 0) shows its pixel (7, 5). The old image does not
    // cover the whole screen, so the new one shows at the far corners.
    EXPECT_EQ(target->At(0, 0), Old(7, 5));
    EXPECT_EQ(target->At(kW - 10, 5), New(kW - 10, 5));
    DrawAt(500);
    EXPECT_EQ(target->At(20, 20), New(20, 20)) << "shrunk to half about the centre";
    const uint64_t shrinking = Hash(*target);
    // Twist 0 gives a different frame from twist 2 at the same time, while twist 1 matches twist
    // 0.
    EXPECT_NE(FrameOf(Record(kEffectTwist, 1000, {0}), 500), shrinking);
    EXPECT_EQ(FrameOf(Record(kEffectTwist, 1000, {1}), 500), FrameOf(Record(kEffectTwist, 1000, {0}), 500));
    EXPECT_EQ(FrameOf(Record(kEffectTwist, 1000, {0}), 1000), Hash(*to));
}

TEST_F(Geometric, GlassPiecesFollowTheSeedAndTheDirection) {
    // The pieces' spins are drawn from the engine's random numbers at Start, so the seed is reset
    // before each start that must repeat.
    SeedEngineRandom(7);
    const uint64_t seven = FrameOf(Record(kEffectGlass, 1000, {0}), 400);
    // 81 pieces.
    ASSERT_EQ(overlap.GetGlassPieces().size(), 81u);
    SeedEngineRandom(7);
    EXPECT_EQ(FrameOf(Record(kEffectGlass, 1000, {0}), 400), seven) << "a seed reproduces the spins";
    SeedEngineRandom(7);
    EXPECT_EQ(FrameOf(Record(kEffectGlass, 1000, {9}), 400), seven) << "other directions act as 0";
    SeedEngineRandom(8);
    EXPECT_NE(FrameOf(Record(kEffectGlass, 1000, {0}), 400), seven);
    std::vector<uint64_t> frames;
    // With the same seed, directions 0 to 4 must each give a frame different from every earlier
    // direction.
    for (int32_t direction = 0; direction <= 4; ++direction) {
        SeedEngineRandom(7);
        frames.push_back(FrameOf(Record(kEffectGlass, 1000, {direction}), 400));
        for (size_t i = 0; i + 1 < frames.size(); ++i) EXPECT_NE(frames[i], frames.back()) << direction;
    }
    // Before they fly, the pieces lie where they were cut, front side up.
    Start(Record(kEffectGlass, 1000, {1}));
    for (const overlap::GlassPiece& piece : overlap.GetGlassPieces()) {
        ASSERT_TRUE(piece.shown);
        EXPECT_EQ(piece.vertex.color, 0xFFFFFFFFu);
        for (int k = 0; k < 4; ++k) {
            EXPECT_EQ(piece.vertex.dst[k].x, piece.sx[k]);
            EXPECT_EQ(piece.vertex.dst[k].y, piece.sy[k]);
        }
    }
    // At the end every piece has flown off the screen, leaving the new image.
    EXPECT_EQ(FrameOf(Record(kEffectGlass, 1000, {1}), 1000), Hash(*to));
}

TEST_F(Geometric, AGlassPiecePastTheDrawableRangeIsNotDrawn) {
    CMatrix view, projection, m;
    // The eye is 1000 units in front of the origin, looking at it with y up.
    view.CreateViewMat(CVector(0, 0, -1000.0f, 1.0f), CVector(0, 0, 0, 1.0f), CVector(0, 1.0f, 0, 0));
    projection.CreateProjectionMat(1.5707964f, 1000.0f, 0.0001f, 1.0f);
    CMatrix::MulMatrix(m, view, projection);
    overlap::GlassPiece piece;
    // The piece is 88 × 66 with centre (44, 33); its corners are stored relative to that centre.
    piece.cx = 44;
    piece.cy = 33;
    const float ox[4] = {-44, 44, 44, -44}, oy[4] = {-33, -33, 33, 33};
    for (int k = 0; k < 4; ++k) piece.ox[k] = ox[k], piece.oy[k] = oy[k];
    piece.fz = -1.0f;
    // PlaceGlassPiece returns whether the piece can be drawn and sets shown and its vertices.
    EXPECT_TRUE(overlap::PlaceGlassPiece(piece, 0.5f, m));
    // Flown to within a hundredth of the eye: its corners land far beyond 16 bits.
    piece.fz = -999.99f / 800.0f;
    EXPECT_FALSE(overlap::PlaceGlassPiece(piece, 1.0f, m));
    EXPECT_FALSE(piece.shown);
    // A piece turned over shows its back in grey.
    piece.fz = 0;
    // A turn of π about the third axis shows the piece's back.
    piece.spin[2] = 3.1415927f;
    EXPECT_TRUE(overlap::PlaceGlassPiece(piece, 1.0f, m));
    EXPECT_EQ(piece.vertex.color, 0xFF808080u);
}

TEST_F(Geometric, RotDoorTurnsTheOldFaceAwayThenBringsTheNewOneFlat) {
    // Translucent, single-colour faces let the counts below tell which face is showing.
    from = Image(kW, kH, [](int32_t, int32_t) { return 0x10F00000u; });  // red, alpha 16
    to = Image(kW, kH, [](int32_t, int32_t) { return 0x200000F0u; });    // blue, alpha 32
    const auto count = [&](uint32_t mask) {
        int32_t n = 0;
        for (int32_t y = 0; y < kH; ++y) {
            for (int32_t x = 0; x < kW; ++x) n += (target->At(x, y) & mask) != 0;
        }
        return n;
    };
    Start(Record(kEffectRotDoor, 1000, {0}));
    // InitEffect changes the images passed to it; these checks read the fixture's own from and to
    // after Start.
    EXPECT_EQ(from->At(5, 5) >> 24, 255u) << "both images are made opaque";
    EXPECT_EQ(to->At(5, 5) >> 24, 255u);
    overlap.Draw(target.get());
    // Elapsed 0 gives angle 0 and draws nothing, so the target keeps its fill.
    EXPECT_EQ(target->At(0, 0), kTarget) << "nothing is drawn at elapsed 0";
    // a = elapsed × π / 1000 reaches 1.5707964 at 500.
    for (const auto& [elapsed, oldFace] : {std::pair{250, true}, {499, true}, {500, false}, {501, false}, {750, false}}) {
        DrawAt(elapsed);
        // Counts pixels with any red, and any blue, across the whole target.
        const int32_t red = count(0x00FF0000u), blue = count(0x000000FFu);
        EXPECT_EQ(oldFace ? blue : red, 0) << elapsed;
        if (elapsed == 250 || elapsed == 750) {
            EXPECT_GT(oldFace ? red : blue, 0) << elapsed;
        }
        // The corner stays outside the turning face at each of these times, and it is painted
        // black rather than left as kTarget.
        EXPECT_EQ(target->At(0, 0), 0xFF000000u) << "black behind the door";
    }
    DrawAt(1000);
    auto flat = Image(kW, kH, [](int32_t, int32_t) { return 0xFF000000u; });
    DIBVERTEX record;
    // The expected last frame is the new image drawn by the same shadow blit, full size, over
    // black.
    to->StretchBltBlendShadow(flat.get(), *to->SetVertex(&record, 0, 0, 0, 0, kW, kH, 0xFFFFFFFFu), false);
    EXPECT_EQ(Hash(*target), Hash(*flat)) << "flat and at depth 0";
    // Axis X and Z turn otherwise; other axes act as Y.
    const uint64_t y = FrameOf(Record(kEffectRotDoor, 1000, {0}), 300);
    // Axis 7 is treated like axis 0 (Y), while axes 1 and 2 give different frames.
    EXPECT_EQ(FrameOf(Record(kEffectRotDoor, 1000, {7}), 300), y);
    EXPECT_NE(FrameOf(Record(kEffectRotDoor, 1000, {1}), 300), y);
    EXPECT_NE(FrameOf(Record(kEffectRotDoor, 1000, {2}), 300), y);
}

TEST_F(Geometric, BlurTrailsTheOldImageByVariant) {
    Start(Record(kEffectBlur, 1000, {0}));
    // Blur allocates two trail buffers at Start, and the shared test later checks that both are
    // freed at the end.
    ASSERT_NE(overlap.GetTrail(0), nullptr);
    ASSERT_NE(overlap.GetTrail(1), nullptr);
    overlap.Draw(target.get());
    // The old image before the first Move, under the new one at alpha 0 (which the >> 8 blend darkens by one step).
    int32_t far = 0;
    for (int32_t y = 0; y < kH; ++y) {
        for (int32_t x = 0; x < kW; ++x) {
            // Unsigned subtraction: a target channel above the old one wraps to a huge value and
            // counts. The check therefore demands target ≤ old and at most one step darker.
            for (int s = 0; s < 24; s += 8) far += (from->At(x, y) >> s & 0xFF) - (target->At(x, y) >> s & 0xFF) > 1u;
        }
    }
    EXPECT_EQ(far, 0);
    std::vector<uint64_t> frames;
    // Ten Moves of 30 ms each; every listed variant must end on a frame different from all
    // variants before it.
    for (int32_t variant : {0, 1, 2, 3, 4, 5, 10, 11, 12, 13}) {
        Start(Record(kEffectBlur, 1000, {variant}));
        for (int32_t e = 30; e <= 300; e += 30) DrawAt(e);
        frames.push_back(Hash(*target));
        for (size_t i = 0; i + 1 < frames.size(); ++i) EXPECT_NE(frames[i], frames.back()) << variant;
    }
    Start(Record(kEffectBlur, 1000, {-4}));
    for (int32_t e = 30; e <= 300; e += 30) DrawAt(e);
    // frames.back() is variant 13, so −4 must match it.
    EXPECT_EQ(Hash(*target), frames.back()) << "any other value grows while moving down";
}

// What every geometric kind does alike.
const EffectParam kKinds[] = {
    Record(kEffectRotate, 900, {0}),        Flare(900, "FLARE", 100, 800, 1), Record(kEffectTwist, 900, {0}),
    Record(kEffectBound, 900, {0, 2, 10, 40}), Record(kEffectKacchin, 900, {1}),  Record(kEffectGlass, 900, {0}),
    Record(kEffectRotDoor, 900, {1}),       Record(kEffectBlur, 900, {11}),
};

TEST_F(Geometric, EveryKindDrawsBeforeItsFirstMoveAndEndsAtOnce) {
    // Every kind list entry, the flare included, must find its picture; otherwise the flare would
    // raise a box and fail the last check.
    CDIBSprite* flare = FlarePicture("FLARE", 12, 64);
    for (const EffectParam& r : kKinds) {
        for (const bool finishNow : {false, true}) {
            Start(r);
            ASSERT_EQ(overlap.GetKind(), r.type);
            overlap.Draw(target.get());
            // SetFinishNow makes the next Move of only 30 ms jump to the end.
            if (finishNow) overlap.SetFinishNow();
            // Both the plain step and the finish-now step must bring elapsed to the full 900 in
            // this one Move.
            overlap.Move(finishNow ? 30 : FrameRecord::EffectStep(30, 3));
            EXPECT_EQ(overlap.GetElapsed(), 900) << r.type;
            overlap.Draw(target.get());
            // The Move after the end is what deactivates the transition and releases its pieces,
            // trails and picture.
            overlap.Move(30);
            EXPECT_FALSE(overlap.IsActive()) << r.type;
            EXPECT_EQ(overlap.GetKind(), 0);
            EXPECT_TRUE(overlap.GetGlassPieces().empty()) << r.type;
            EXPECT_EQ(overlap.GetTrail(0), nullptr) << r.type;
            EXPECT_EQ(overlap.GetTrail(1), nullptr) << r.type;
        }
    }
    // A count of 1 means the transition gave back its own reference, and only the cache still
    // holds the picture.
    EXPECT_EQ(cache.GetReferences(flare), 1) << "the flare went back to the cache";
    EXPECT_TRUE(sys.Boxes().empty());
}

TEST_F(Geometric, KindsRefuseImagesOfAnotherSizeAndDrawClippedTargets) {
    FlarePicture("FLARE", 12, 64);
    for (const EffectParam& r : kKinds) {
        auto small = Image(kW / 2, kH / 2, Old);
        auto smallTo = Image(kW / 2, kH / 2, New);
        // Half-size images are refused: the kind falls back to kEffectBlt with duration 0,
        // whatever record was given.
        overlap.InitEffect(small.get(), smallTo.get(), r);
        EXPECT_EQ(overlap.GetKind(), kEffectBlt) << r.type;
        EXPECT_EQ(overlap.GetDuration(), 0) << r.type;
        // One target is smaller than the screen and one is larger, each filled with kTarget and
        // started anew for each kind.
        for (const auto& [w, h] : {std::pair{kW - 100, kH - 50}, {kW + 40, kH + 30}}) {
            target = Image(w, h, [](int32_t, int32_t) { return kTarget; });
            Start(r);
            DrawAt(450);
            bool outsideKept = true, insideDrawn = false;
            for (int32_t y = 0; y < h; ++y) {
                for (int32_t x = 0; x < w; ++x) {
                    // Pixels past the screen's size must stay kTarget, and at least one pixel
                    // inside must be drawn.
                    if (x >= kW || y >= kH) outsideKept = outsideKept && target->At(x, y) == kTarget;
                    else insideDrawn = insideDrawn || target->At(x, y) != kTarget;
                }
            }
            EXPECT_TRUE(outsideKept) << r.type << " on " << w << " x " << h;
            EXPECT_TRUE(insideDrawn) << r.type << " on " << w << " x " << h;
        }
    }
}

TEST_F(Geometric, LongTransitionsComputeTheirProgressIn64Bits) {
    // 45 minutes: elapsed × 800 passes 2^31; the frame at half time is the one of a short transition.
    for (const EffectParam& r : {Record(kEffectRotate, 1000, {0}), Record(kEffectBound, 1000, {1, 1, 0, 40}),
                                 Record(kEffectKacchin, 1000, {0}), Record(kEffectTwist, 1000, {0})}) {
        EffectParam longer = r;
        // 2,700,000 ms is 45 minutes, and 2,700,000 × 800 passes 2^31 by the end. The half-time
        // frame at 1,350,000 must match the 1000 ms record's frame at 500, which means p is still
        // exactly 0.5.
        longer.SetIntAt(0, 2700000);
        const uint64_t shortFrame = FrameOf(r, 500);
        EXPECT_EQ(FrameOf(longer, 1350000), shortFrame) << r.type;
    }
}

TEST_F(Geometric, ExtremeParametersAndBrokenFlaresStayInsideTheirBounds) {
    // A flare whose cells reach outside the picture or have no size: only what lies inside is read.
    CDIBSprite* broken = FlarePicture("BROKEN", 12, 16);
    // In order: a cell larger than the picture reaching to negative places, one past the right
    // edge, a negative width, an empty cell, and one with huge offsets. Cells 5 to 11 keep their
    // 16 × 16 squares.
    const int16_t cells[][4] = {{-40, -40, 900, 900}, {180, 0, 40, 40}, {5, 5, -3, 8}, {0, 0, 0, 0}, {32000, 0, 32000, 9}};
    for (int32_t c = 0; c < 5; ++c) {
        for (int k = 0; k < 4; ++k) broken->GetCell(c)[k] = cells[c][k];
    }
    FlarePicture("FLARE", 12, 64);
    constexpr int32_t kMax = INT32_MAX, kMin = INT32_MIN;
    const EffectParam records[] = {
        Flare(1000, "BROKEN", 0, 1000, 0),
        Flare(1000, "FLARE", kMin, kMax, 1),
        Flare(1000, "FLARE", 440, 441, 0),
        Flare(kMax, "FLARE", 0, kMax, 0),
        Record(kEffectRotate, kMax, {kMin}),
        Record(kEffectTwist, kMax, {kMax}),
        Record(kEffectBound, 1000, {0, kMax, kMax, kMin}),
        Record(kEffectBound, 1000, {11, kMin, kMin, 1}),
        Record(kEffectBound, kMax, {10, 7, 0, kMax}),
        Record(kEffectKacchin, kMax, {kMin}),
        Record(kEffectGlass, kMax, {kMin}),
        Record(kEffectRotDoor, kMax, {kMax}),
        Record(kEffectBlur, kMax, {kMax}),
        Record(kEffectBlur, 1, {0}),
    };
    for (const EffectParam& r : records) {
        Start(r);
        ASSERT_EQ(overlap.GetKind(), r.type);
        // Every record is moved in steps of 0, 1, 29 and 441 and then kAtOnce, with a draw after
        // each step; none may fault or read outside an image.
        for (int32_t step : {0, 1, 29, 441, FrameRecord::kAtOnce}) {
            overlap.Move(step);
            overlap.Draw(target.get());
        }
        overlap.SetFinishNow();
        overlap.Move(30);
        overlap.Draw(target.get());
        // Even for a duration of INT32_MAX, finishing sets elapsed exactly to the duration.
        EXPECT_EQ(overlap.GetElapsed(), overlap.GetDuration()) << r.type;
    }
    EXPECT_TRUE(sys.Boxes().empty());
}

}  // namespace
