// The cursor reader: hand-worked pixels at every depth, the entry choice,
// animations, the malformed files that must fail cleanly, and real files
// that no one here made.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/CursorFile.h"
#include "platform/Files.h"
#include "tools/curmake/CursorWriter.h"
#include "tools/mgdconv/PngFile.h"

using curmake::BmpEntry;
using curmake::IcoEntry;
using platform::CursorImage;

namespace {

// Checks the cursor parser against files built in memory by the curmake writer: Cur wraps one
// BmpEntry in an icon or cursor directory with a hotspot, Entry fills a BmpEntry, and Parse hands
// the bytes to ParseCursorFile. A parameterized table decodes each bit depth to hand-worked ARGB
// pixels with alpha in the top byte. Further tests cover larger headers and PNG entries, the
// choice among several entries, animations and their step timing, malformed and truncated files
// that must fail with no frames left, a pixel budget for animations, and real files read from an
// extracted data directory, skipped when it is absent.
std::vector<uint8_t> Cur(const BmpEntry& e, uint16_t hotX = 0, uint16_t hotY = 0, uint16_t type = 2) {
    return curmake::WriteIco(type, {IcoEntry{curmake::WriteBmpEntry(e), static_cast<uint8_t>(e.width),
                                             static_cast<uint8_t>(e.height), hotX, hotY}});
}

// Parse passes no preferred side, so it parses with the library default, unlike ReadReal.
bool Parse(const std::vector<uint8_t>& bytes, CursorImage& image) {
    return platform::ParseCursorFile(bytes.data(), bytes.size(), image);
}

BmpEntry Entry(int32_t w, int32_t h, uint16_t bits, std::vector<uint32_t> pixels, std::vector<uint8_t> mask = {},
               std::vector<uint32_t> palette = {}) {
    BmpEntry e;
    e.width = w;
    e.height = h;
    e.bits = bits;
    e.pixels = std::move(pixels);
    e.mask = std::move(mask);
    e.palette = std::move(palette);
    return e;
}

// Sixteen greys, index i repeated in each colour byte: index 3 is 0x333333, index 9 is 0x999999,
// index 15 is 0xFFFFFF.
std::vector<uint32_t> Grey16() {
    std::vector<uint32_t> p;
    for (uint32_t i = 0; i < 16; ++i) p.push_back(i * 0x111111u);
    return p;
}

// expected holds the decoded pixels; hotX and hotY are what the parser must report, which need not
// equal the (1, 1) hotspot Cur writes.
struct DepthCase {
    const char* name;
    BmpEntry entry;
    uint16_t type;
    std::vector<uint32_t> expected;
    int32_t hotX, hotY;
};

class CursorDepths : public ::testing::TestWithParam<DepthCase> {};

TEST_P(CursorDepths, DecodeToHandWorkedPixels) {
    const DepthCase& c = GetParam();
    CursorImage image;
    // Every case writes hotspot (1, 1); the one-row cases expect hotY 0, so a hotspot beyond the
    // image is pulled inside it, and the 5 × 3 icon expects its centre, 5/2 and 3/2 giving (2, 1).
    ASSERT_TRUE(Parse(Cur(c.entry, 1, 1, c.type), image)) << c.name;
    ASSERT_EQ(image.frames.size(), 1u);
    // A single cursor yields one frame and no animation steps.
    EXPECT_TRUE(image.steps.empty());
    const platform::CursorFrame& f = image.frames[0];
    EXPECT_EQ(f.width, c.entry.width);
    EXPECT_EQ(f.height, c.entry.height);
    EXPECT_EQ(f.pixels, c.expected) << c.name;
    EXPECT_EQ(f.hotX, c.hotX);
    EXPECT_EQ(f.hotY, c.hotY);
}

// In the 1-bit case pixel 2 is white under the mask and comes out opaque black, pixel 3 is black
// under it and comes out 0; the 24-bit case keeps that rule for direct colour, 0x778899 under the
// mask giving 0xFF000000. With any alpha set, the 32-bit mask is ignored and alpha passes through.
INSTANTIATE_TEST_SUITE_P(
    Cases, CursorDepths,
    ::testing::Values(
        // White, black; white under the mask inverts (opaque black), black under it is transparent.
        DepthCase{"1-bit", Entry(3, 2, 1, {1, 0, 1, 0, 1, 0}, {0, 0, 1, 1, 1, 0}, {0x000000, 0xFFFFFF}), 2,
                  {0xFFFFFFFF, 0xFF000000, 0xFF000000, 0, 0xFF000000, 0xFF000000}, 1, 1},
        DepthCase{"4-bit", Entry(2, 2, 4, {15, 3, 0, 9}, {}, Grey16()), 2,
                  {0xFFFFFFFF, 0xFF333333, 0xFF000000, 0xFF999999}, 1, 1},
        // A palette of three colours (fewer than the depth allows).
        DepthCase{"8-bit", Entry(3, 1, 8, {2, 0, 1}, {}, {0x102030, 0x405060, 0x708090}), 2,
                  {0xFF708090, 0xFF102030, 0xFF405060}, 1, 0},
        DepthCase{"24-bit", Entry(2, 2, 24, {0x112233, 0x445566, 0, 0x778899}, {0, 0, 1, 1}), 2,
                  {0xFF112233, 0xFF445566, 0, 0xFF000000}, 1, 1},
        DepthCase{"32-bit alpha", Entry(2, 1, 32, {0x80112233, 0x00FFFFFF}, {1, 1}), 2,
                  {0x80112233, 0x00FFFFFF}, 1, 0},
        // Alpha all zero: the mask gives the transparency.
        DepthCase{"32-bit mask", Entry(2, 1, 32, {0x00112233, 0}, {0, 1}), 2, {0xFF112233, 0}, 1, 0},
        // An icon points with its centre.
        DepthCase{"icon", Entry(5, 3, 24, std::vector<uint32_t>(15, 0x0000FF)), 1,
                  std::vector<uint32_t>(15, 0xFF0000FF), 2, 1}),
    [](const auto& param) {
        // Test names may hold only letters, digits and underscores, so '-' and spaces become '_'.
        std::string n = param.param.name;
        for (char& ch : n) if (ch == '-' || ch == ' ') ch = '_';
        return n;
    });

TEST(CursorFile, ALargerHeaderAndAPngEntry) {
    BmpEntry big = Entry(1, 1, 24, {0xABCDEF});
    big.headerSize = 124;  // BITMAPV5HEADER
    CursorImage image;
    // The parser must skip a 124-byte header by its declared size to find the pixel that follows.
    ASSERT_TRUE(Parse(Cur(big), image));
    EXPECT_EQ(image.frames[0].pixels, std::vector<uint32_t>{0xFFABCDEF});

    const std::vector<uint32_t> rgb = {0x102030, 0x405060, 0x708090, 0xA0B0C0, 0xD0E0F0, 0x000000};
    const std::vector<uint8_t> png = curmake::WritePng(rgb, 3, 2);
    ASSERT_FALSE(png.empty());
    // The PNG entry keeps the directory hotspot (2, 1), and its six colours come back with alpha
    // 0xFF.
    ASSERT_TRUE(Parse(curmake::WriteIco(2, {IcoEntry{png, 3, 2, 2, 1}}), image));
    EXPECT_EQ(image.frames[0].width, 3);
    EXPECT_EQ(image.frames[0].hotX, 2);
    EXPECT_EQ(image.frames[0].pixels, (std::vector<uint32_t>{0xFF102030, 0xFF405060, 0xFF708090, 0xFFA0B0C0,
                                                             0xFFD0E0F0, 0xFF000000}));
    // A directory byte of 0 stands for 256.
    const std::vector<uint8_t> png256 = curmake::WritePng(std::vector<uint32_t>(256 * 256, 0x123456), 256, 256);
    // Written as 0 in both directory size bytes, the entry decodes at 256; as an icon, type 1, its
    // hotspot is the centre, 128.
    ASSERT_TRUE(Parse(curmake::WriteIco(1, {IcoEntry{png256, 0, 0, 0, 0}}), image));
    EXPECT_EQ(image.frames[0].width, 256);
    EXPECT_EQ(image.frames[0].hotX, 128);
}

TEST(CursorFile, TakesTheEntryNearest32ThenTheDeepest) {
    auto solid = [](int32_t side, uint16_t bits, uint32_t colour) {
        BmpEntry e = Entry(side, side, bits, std::vector<uint32_t>(static_cast<size_t>(side) * side, colour));
        // Paletted entries get a two-colour palette with the colour at index 1, which is why 1 is
        // passed as the colour at 4 and 8 bits.
        if (bits <= 8) e.palette = {0x000000, colour};
        return IcoEntry{curmake::WriteBmpEntry(e), static_cast<uint8_t>(side), static_cast<uint8_t>(side), 0, 0};
    };
    CursorImage image;
    // Sides 16, 48, 32, 32 and 64: both 32 entries match exactly, and between their 8 and 24 bits
    // the deeper one is taken.
    ASSERT_TRUE(Parse(curmake::WriteIco(2, {solid(16, 4, 1), solid(48, 32, 0x111111), solid(32, 8, 1),
                                            solid(32, 24, 0x222222), solid(64, 32, 0x333333)}),
                      image));
    EXPECT_EQ(image.frames[0].width, 32);
    EXPECT_EQ(image.frames[0].pixels[0], 0xFF222222u) << "24 bits beat 8 at the same size";
    // 24 and 40 both lie 8 from 32, and the 32-bit 40 wins over the 24-bit 24.
    ASSERT_TRUE(Parse(curmake::WriteIco(2, {solid(24, 24, 0x444444), solid(40, 32, 0x555555)}), image));
    EXPECT_EQ(image.frames[0].width, 40) << "equally near: the deeper";
}

// A 2 × 2 32-bit cursor of one colour with its hotspot at (hot, hot), used as an animation frame.
std::vector<uint8_t> Disc(uint32_t colour, uint16_t hot) {
    return Cur(Entry(2, 2, 32, std::vector<uint32_t>(4, colour)), hot, hot);
}

TEST(CursorFile, AnimationsWithAndWithoutRateAndSequence) {
    curmake::AniFile a;
    a.frames = {Disc(0xFF000001, 0), Disc(0xFF000002, 1), Disc(0xFF000003, 1)};
    // Rates are in sixtieths of a second: 6/60 s is 100 ms, and with no sequence each frame is one
    // step in order.
    a.rate = 6;
    CursorImage image;
    ASSERT_TRUE(Parse(curmake::WriteAni(a), image));
    ASSERT_EQ(image.frames.size(), 3u);
    ASSERT_EQ(image.steps.size(), 3u);
    EXPECT_EQ(image.frames[1].pixels[0], 0xFF000002u);
    EXPECT_EQ(image.frames[1].hotX, 1);
    for (int32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(image.steps[i].frame, i);
        EXPECT_EQ(image.steps[i].durationMs, 100u);
    }

    a.steps = 4;
    // 12 gives 200 ms and 3 gives 50 ms; the 0 is taken as one sixtieth, 1000/60 truncated to 16
    // ms.
    a.rates = {6, 12, 0, 3};  // a rate of 0 counts as one sixtieth
    a.seq = {2, 0, 1, 0};
    a.junk = true;            // an odd-sized chunk, padded
    ASSERT_TRUE(Parse(curmake::WriteAni(a), image));
    ASSERT_EQ(image.steps.size(), 4u);
    const uint32_t frames[] = {2, 0, 1, 0}, durations[] = {100, 200, 16, 50};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(image.steps[i].frame, static_cast<int32_t>(frames[i]));
        EXPECT_EQ(image.steps[i].durationMs, durations[i]);
    }
    // The clock picks the step: 0..99 frame 2, 100..299 frame 0, 300..315 frame 1, then 0; it loops at 366.
    EXPECT_EQ(platform::CursorFrameAt(image, 0), 2);
    EXPECT_EQ(platform::CursorFrameAt(image, 99), 2);
    EXPECT_EQ(platform::CursorFrameAt(image, 100), 0);
    EXPECT_EQ(platform::CursorFrameAt(image, 300), 1);
    EXPECT_EQ(platform::CursorFrameAt(image, 316), 0);
    // The steps sum to 100 + 200 + 16 + 50 = 366 ms, so the clock at 366 is back on step 0.
    EXPECT_EQ(platform::CursorFrameAt(image, 366), 2);
}

// Malformed files: each must fail, and so must every truncation of a good file.
std::vector<std::vector<uint8_t>> Malformed() {
    std::vector<std::vector<uint8_t>> bad;
    // The good file is a 6-byte header and one 16-byte directory entry, then the bitmap; each
    // patch overwrites little-endian bytes at a fixed offset, type at 2, count at 4, entry size at
    // 14 and offset at 18.
    const std::vector<uint8_t> good = Cur(Entry(2, 2, 24, {1, 2, 3, 4}));
    auto patched = [&](size_t at, std::vector<uint8_t> bytes) {
        std::vector<uint8_t> f = good;
        for (size_t i = 0; i < bytes.size(); ++i) f[at + i] = bytes[i];
        return f;
    };
    constexpr size_t kBmp = 22;  // the entry's bytes follow the one directory entry
    bad.push_back(patched(4, {0, 0}));                    // no entries
    bad.push_back(patched(2, {3, 0}));                    // not an icon or cursor
    bad.push_back(patched(18, {0xF0, 0, 0, 0}));           // entry offset past the file
    bad.push_back(patched(14, {0xFF, 0xFF, 0, 0}));        // entry size past the file
    bad.push_back(patched(kBmp + 4, {0, 0, 0, 0}));        // width 0
    bad.push_back(patched(kBmp + 4, {1, 1, 0, 0}));        // width 257
    bad.push_back(patched(kBmp + 8, {0, 0, 0, 0}));        // height 0
    // The bitmap height counts image and mask rows together, so 0x0202 = 514 is 257 rows.
    bad.push_back(patched(kBmp + 8, {0x02, 0x02, 0, 0}));  // height 257
    bad.push_back(patched(kBmp + 14, {16, 0}));            // 16 bits
    bad.push_back(patched(kBmp + 16, {1, 0, 0, 0}));       // compressed
    bad.push_back(patched(kBmp, {12, 0, 0, 0}));           // a header too small
    bad.push_back(patched(kBmp, {0xFF, 0xFF, 0, 0}));      // a header past the entry
    // A 1-bit depth allows two palette colours, so three must be refused.
    bad.push_back(Cur(Entry(2, 1, 1, {0, 1}, {}, {0, 1, 2})));  // three colours at one bit
    // A palette index beyond a short palette.
    bad.push_back(Cur(Entry(2, 1, 4, {0, 5}, {}, {0, 1})));
    // A PNG entry that does not decode.
    std::vector<uint8_t> png = curmake::WritePng({0x123456, 0x654321}, 2, 1);
    png.resize(png.size() - 20);
    bad.push_back(curmake::WriteIco(2, {IcoEntry{png, 2, 1, 0, 0}}));
    // Animations.
    curmake::AniFile a;
    a.frames = {Disc(0xFF000001, 0), Disc(0xFF000002, 0)};
    curmake::AniFile seq = a;
    seq.seq = {0, 2};  // a step beyond the frames
    bad.push_back(curmake::WriteAni(seq));
    curmake::AniFile many = a;
    many.steps = 1025;
    bad.push_back(curmake::WriteAni(many));
    curmake::AniFile shortRates = a;
    shortRates.steps = 2;
    // Two steps are declared but only one rate is given.
    shortRates.rates = {1};
    bad.push_back(curmake::WriteAni(shortRates));
    curmake::AniFile notIcons = a;
    notIcons.flags = 0;
    bad.push_back(curmake::WriteAni(notIcons));
    std::vector<uint8_t> chunkPast = curmake::WriteAni(a);
    // After the 12-byte RIFF header and the 4-byte chunk id, byte 16 is the low byte of the first
    // chunk's size.
    chunkPast[16] = 0xFF;  // "anih" claims more than the file holds
    bad.push_back(chunkPast);
    std::vector<uint8_t> riffPast = curmake::WriteAni(a);
    // Byte 4 is the low byte of the RIFF size; adding 2 makes it claim two bytes more than the
    // file holds.
    riffPast[4] = static_cast<uint8_t>(riffPast[4] + 2);
    bad.push_back(riffPast);
    return bad;
}

TEST(CursorFile, MalformedFilesFailCleanly) {
    const std::vector<std::vector<uint8_t>> bad = Malformed();
    for (size_t i = 0; i < bad.size(); ++i) {
        CursorImage image;
        EXPECT_FALSE(Parse(bad[i], image)) << "case " << i;
        // A failed parse must also leave the image with no frames.
        EXPECT_TRUE(image.frames.empty());
    }
    // Every truncation of a good file.
    curmake::AniFile a;
    a.frames = {Disc(0xFF000001, 0), Disc(0xFF000002, 0)};
    a.rates = {1, 2};
    a.seq = {1, 0};
    for (const std::vector<uint8_t>& good :
         {Cur(Entry(3, 2, 4, {1, 2, 3, 4, 5, 6}, {}, Grey16())), curmake::WriteAni(a)}) {
        CursorImage image;
        ASSERT_TRUE(Parse(good, image));
        for (size_t n = 0; n < good.size(); ++n) {
            // n runs from 0 to one short of the full size, so every proper prefix, the empty one
            // included, must fail.
            std::vector<uint8_t> cut(good.begin(), good.begin() + static_cast<long>(n));
            EXPECT_FALSE(Parse(cut, image)) << n << " of " << good.size();
        }
    }
    CursorImage image;
    // A null pointer with length 0 must fail.
    EXPECT_FALSE(platform::ParseCursorFile(nullptr, 0, image));
}

TEST(CursorFile, AnimationsOverTheirPixelBudgetAreRefused) {
    // 257 frames of 256 × 256: more than 16 M pixels, in a small file.
    const std::vector<uint8_t> png = curmake::WritePng(std::vector<uint32_t>(256 * 256, 0), 256, 256);
    curmake::AniFile a;
    // Each frame is a 256 × 256 all-zero PNG cursor that compresses small: 257 × 65536 =
    // 16,842,752 pixels is over 16 M (16,777,216), while 255 frames, 16,711,680, are accepted.
    a.frames.assign(257, curmake::WriteIco(2, {IcoEntry{png, 0, 0, 0, 0}}));
    const std::vector<uint8_t> file = curmake::WriteAni(a);
    // Since the file stays under kCursorFileLimit, the refusal comes from the pixel count and not
    // from the file size.
    ASSERT_LT(file.size(), platform::kCursorFileLimit);
    CursorImage image;
    EXPECT_FALSE(Parse(file, image));
    a.frames.resize(255);
    EXPECT_TRUE(Parse(curmake::WriteAni(a), image));
}

// Real files, from packages extracted by scripts/extract-cursor-testdata.sh.
std::string TestData(const std::string& path) {
    // A non-empty PK_CURSOR_DATA in the environment overrides the compiled-in PK_CURSOR_DATA
    // directory.
    const char* env = std::getenv("PK_CURSOR_DATA");
    return std::string(env && *env ? env : PK_CURSOR_DATA) + "/" + path;
}

bool ReadReal(const std::string& path, CursorImage& image, bool& present,
              int32_t preferred = platform::kCursorPreferredSide) {
    std::vector<uint8_t> bytes;
    // present records only whether the file could be read, so callers can skip on missing data
    // rather than fail.
    present = platform::ReadWholeFile(TestData(path), bytes);
    return present && platform::ParseCursorFile(bytes.data(), bytes.size(), image, preferred);
}

TEST(CursorFile, RealCursorsAndAnimations) {
    CursorImage image;
    bool present = false;
    const bool ok = ReadReal("usr/libexec/installed-tests/SDL2_image/sample.cur", image, present);
    if (!present) GTEST_SKIP() << "run scripts/extract-cursor-testdata.sh";
    ASSERT_TRUE(ok);
    EXPECT_EQ(image.frames[0].width, 23);
    EXPECT_EQ(image.frames[0].height, 42);
    EXPECT_EQ(image.frames[0].hotX, 1);
    EXPECT_EQ(image.frames[0].hotY, 24);
    for (const char* arrow : {"ArrowCopy", "ArrowLink", "ArrowMove"}) {
        ASSERT_TRUE(ReadReal(std::string("usr/share/doublecmd/pixmaps/cursors/") + arrow + ".cur", image, present))
            << arrow;
        EXPECT_EQ(image.frames[0].width, 32);
        EXPECT_EQ(image.frames[0].height, 32);
    }
    // Each frame holds a 48 × 48 and a 32 × 32 cursor: the game's size is taken, the other on request.
    ASSERT_TRUE(ReadReal("usr/libexec/installed-tests/gdk-pixbuf/test-animation.ani", image, present));
    ASSERT_EQ(image.frames.size(), 18u);
    for (const platform::CursorFrame& f : image.frames) EXPECT_EQ(f.width, 32);
    // Asked for 48, each frame takes its 48 × 48 entry instead.
    ASSERT_TRUE(ReadReal("usr/libexec/installed-tests/gdk-pixbuf/test-animation.ani", image, present, 48));
    ASSERT_EQ(image.frames.size(), 18u);
    for (const platform::CursorFrame& f : image.frames) {
        EXPECT_EQ(f.width, 48);
        EXPECT_EQ(f.height, 48);
    }
    ASSERT_EQ(image.steps.size(), 18u);
    EXPECT_EQ(image.steps[0].durationMs, 33u);  // its display rate, 2/60 s
}

TEST(CursorFile, GdkPixbufFailuresFailAndReferencesAgree) {
    const std::string dir = "usr/libexec/installed-tests/gdk-pixbuf/test-images/";
    CursorImage image;
    bool present = false;
    // The parse result is ignored here; this read only probes whether the data set is present.
    ReadReal(dir + "fail/invalid.1.ico", image, present);
    if (!present) GTEST_SKIP() << "run scripts/extract-cursor-testdata.sh";
    for (const char* bad : {"fail/invalid.1.ico", "fail/invalid.3.ico", "fail/bug778204.ico", "fail/bug779012.ico",
                            "randomly-modified/bad-header.ico", "randomly-modified/crash.ico",
                            "randomly-modified/bug776040.ico", "randomly-modified/invalid.2.ico"}) {
        EXPECT_FALSE(ReadReal(dir + bad, image, present)) << bad;
        // present must stay true, so each failure comes from parsing and not from a missing file.
        EXPECT_TRUE(present) << bad;
    }
    // gdk-pixbuf shows an icon's largest BMP entry (bug785447.ico: 128 × 128 of many sizes), the engine the
    // one nearest its cursor size; asked for that size, the engine's pixels are the reference's.
    for (const char* ref : {"squares.ico", "bug785447.ico"}) {
        ASSERT_TRUE(ReadReal(dir + "reftests/" + ref, image, present, 128)) << ref;
        int32_t w = 0, h = 0;
        std::vector<uint32_t> expected;
        std::string why;
        // why receives the reason when the reference image cannot be read.
        ASSERT_TRUE(ReadPngRgba(TestData(dir + "reftests/" + ref + ".ref.png"), w, h, expected, why)) << why;
        const platform::CursorFrame& f = image.frames[0];
        ASSERT_EQ(f.width, w) << ref << " " << why;
        ASSERT_EQ(f.height, h) << ref;
        // Fully transparent pixels agree in alpha only: their colour is not shown.
        int32_t differ = 0;
        for (size_t i = 0; i < expected.size(); ++i) {
            const uint32_t a = f.pixels[i], b = expected[i];
            // Pixels whose alpha is zero in both images are skipped whatever their colour.
            if ((a >> 24) == 0 && (b >> 24) == 0) continue;
            if (a != b) ++differ;
        }
        EXPECT_EQ(differ, 0) << ref;
    }
}

}  // namespace
