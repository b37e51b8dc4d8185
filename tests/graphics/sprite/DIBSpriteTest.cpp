// CDIBSprite: the MGD reader, its three decoders, the cell table and the
// drawing records on cells.

#include "graphics/sprite/DIBSprite.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <initializer_list>
#include <random>

#include "platform/Files.h"
#include "resources/FileJoin.h"
#include "tests/graphics/sprite/SpriteFixture.h"

namespace {

using pktest::MgdBytes;
using pktest::Sgd;

// Widening the width to size_t before multiplying keeps the pixel count in 64 bits. The copy then
// covers exactly width times height words from GetPixels.
std::vector<uint32_t> Pixels(const CDIBSprite& s) {
    return std::vector<uint32_t>(s.GetPixels(), s.GetPixels() + static_cast<size_t>(s.GetWidth()) * s.GetHeight());
}

// Hands a string's bytes to ReadMemory under a default name, so each case can build its file as a
// std::string.
bool ReadBytes(CDIBSprite& sprite, const std::string& bytes, const char* name = "TEST.MGD") {
    return sprite.ReadMemory(name, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

// The return of ReadWholeFile is not checked here. Tests that depend on the file's content assert
// that the string is not empty themselves.
std::string FileBytes(const std::string& path) {
    std::vector<uint8_t> data;
    platform::ReadWholeFile(path, data);
    return std::string(data.begin(), data.end());
}

// ---------------------------------------------------------------- SGD

struct SgdCase {
    // Labels the case in failure output.
    const char* what;
    // Section bodies only: Sgd adds the four-byte little-endian length in front of each.
    std::string alpha, colour;
    // Also fixes how many pixels the decoder is given, since the pixel buffer is sized from it.
    std::vector<uint32_t> expected;
};

TEST(ExecDecodeSGD, WorkedValues) {
    const SgdCase cases[] = {
        {"alpha repeat 0x8002", std::string("\x02\x80\x80", 3), "", {0x80000000, 0x80000000, 0x80000000}},
        {"alpha literal 0x0002", std::string("\x02\x00\x10\x20", 4), "", {0x10000000, 0x20000000}},
        {"colour repeat 0x41", std::string("\x01\x80\xFF", 3), "\x41\x10\x20\x30", {0xFF302010, 0xFF302010}},
        {"colour literal 0x02", "", "\x02\x01\x02\x03\x04\x05\x06", {0x00030201, 0x00060504}},
        {"delta 0x8421 from black", "", std::string("\x81\x21\x84", 3), {0x00010101}},
        {"delta 0x4C00 wraps red", "", std::string("\x81\x00\x4C", 3), {0x00FD0000}},
        {"delta from the pixel before the run", "", std::string("\x01\x10\x20\x30\x82\x21\x84\x00\x4C", 9),
         {0x00302010, 0x00312111, 0x002E2111}},
        {"signed delta on every channel", "", std::string("\x81\x72\x4C", 3), {0x00FD03FE}},
        {"code 11 is skipped", "", std::string("\xC0\x41\x01\x02\x03", 5), {0x00030201, 0x00030201}},
        {"pixels past the runs stay empty", std::string("\x00\x80\x7F", 3), "\x01\x01\x02\x03", {0x7F030201, 0, 0}},
    };
    for (const SgdCase& c : cases) {
        // The trailing "tail" stands for whatever follows the SGD data in a file. The decoder must
        // stop after the colour section and leave those four bytes unread.
        const std::string data = Sgd(c.alpha, c.colour) + "tail";
        // Prefilling with 0xDEADBEEF shows any pixel the decoder leaves untouched. The "pixels
        // past the runs stay empty" case expects 0 there, so uncovered pixels are cleared.
        std::vector<uint32_t> pixels(c.expected.size(), 0xDEADBEEF);
        const auto* begin = reinterpret_cast<const uint8_t*>(data.data());
        // ExecDecodeSGD is static. It returns a pointer just past the data it consumed, or nullptr
        // when decoding fails.
        const uint8_t* end = CDIBSprite::ExecDecodeSGD(pixels.data(), pixels.size(), begin, data.size());
        ASSERT_NE(end, nullptr) << c.what;
        EXPECT_EQ(end - begin, static_cast<ptrdiff_t>(data.size() - 4)) << c.what;  // stops after the colour section
        EXPECT_EQ(pixels, c.expected) << c.what;
    }
}

// The colour byte 0xC0 is the skipped code from the WorkedValues case. Decoding still succeeds,
// but the trace must carry the bad-colour-code message.
TEST(ExecDecodeSGD, SkippedCodeIsTraced) {
    const std::string data = Sgd("", "\xC0");
    uint32_t pixel = 0;
    // Traced turns the trace ring on, runs the lambda and returns the log text. The expectation
    // inside the lambda still reports through gtest.
    const std::string trace = pktest::Traced([&] {
        EXPECT_NE(CDIBSprite::ExecDecodeSGD(&pixel, 1, reinterpret_cast<const uint8_t*>(data.data()), data.size()),
                  nullptr);
    });
    EXPECT_NE(trace.find(pktest::kBadColourCode), std::string::npos);
}

// Every case must make the decoder return nullptr instead of reading past the data or writing past
// the pixels. Cases named "past the last pixel" have well-formed data that covers more pixels than
// the buffer holds.
TEST(ExecDecodeSGD, MalformedDataFails) {
    struct Case {
        const char* what;
        std::string data;
        size_t pixels;
    };
    const Case cases[] = {
        {"empty", "", 1},
        {"alpha length past the data", std::string("\x10\x00\x00\x00\x01\x80", 6), 2},
        {"half an alpha word", Sgd(std::string("\x01", 1), ""), 1},
        {"alpha repeat without its value", Sgd(std::string("\x01\x80", 2), ""), 2},
        {"alpha literal past its section", Sgd(std::string("\x03\x00\x01\x02", 4), ""), 3},
        {"alpha repeat past the last pixel", Sgd(std::string("\x02\x80\xFF", 3), ""), 2},
        {"alpha literal past the last pixel", Sgd(std::string("\x02\x00\x01\x02", 4), ""), 1},
        {"no colour section", std::string("\x00\x00\x00\x00", 4), 1},
        {"colour length past the data", std::string("\0\0\0\0\x09\0\0\0\x01", 9), 1},
        {"colour literal past its section", Sgd("", "\x02\x01\x02\x03"), 2},
        {"colour literal past the last pixel", Sgd("", "\x02\x01\x02\x03\x04\x05\x06"), 1},
        {"colour repeat past the last pixel", Sgd("", "\x43\x01\x02\x03"), 3},
        {"colour repeat without its colour", Sgd("", "\x41\x01"), 2},
        {"delta past its section", Sgd("", std::string("\x82\x21\x84\x21", 4)), 2},
        {"delta past the last pixel", Sgd("", std::string("\x82\x21\x84\x21\x84", 5)), 1},
    };
    for (const Case& c : cases) {
        // Exactly the data's bytes, so a read past them is caught by the sanitizers.
        std::vector<uint8_t> data(c.data.begin(), c.data.end());
        // The buffer is exactly c.pixels long, so a write past the last pixel is caught as well as
        // a read past the data.
        std::vector<uint32_t> pixels(c.pixels);
        EXPECT_EQ(CDIBSprite::ExecDecodeSGD(pixels.data(), pixels.size(), data.data(), data.size()), nullptr)
            << c.what;
    }
}

// SGD bytes the encoder writes for small pictures: the run it chose shows.
TEST(EncodeSGD, ChoosesRepeatLiteralAndDeltaRuns) {
    struct Case {
        const char* what;
        std::vector<uint32_t> pixels;
        std::string alpha, colour;
    };
    std::vector<uint32_t> grey;
    // Grey values 0xFF000000 through 0xFF050505: each pixel adds one to every colour channel,
    // which the case expects to come out as a delta run.
    for (uint32_t v = 0; v < 6; ++v) grey.push_back(0xFF000000 | v * 0x010101);
    const Case cases[] = {
        {"one colour", std::vector<uint32_t>(4, 0xFF102030), std::string("\x03\x80\xFF", 3), "\x43\x30\x20\x10"},
        {"a ramp is a delta run", grey, std::string("\x05\x80\xFF", 3),
         std::string("\x86\x00\x80\x21\x84\x21\x84\x21\x84\x21\x84\x21\x84", 13)},
        {"long repeats split at 64", std::vector<uint32_t>(100, 0xFF0000FF), std::string("\x63\x80\xFF", 3),
         std::string("\x7F\xFF\x00\x00\x63\xFF\x00\x00", 8)},
        {"unrelated colours are literal", {0xFF404040, 0xFF808080, 0xFFFF0000},
         std::string("\x02\x80\xFF", 3), std::string("\x03\x40\x40\x40\x80\x80\x80\x00\x00\xFF", 10)},
        {"alpha literal", {0x00000000, 0x40000000, 0x80000000}, std::string("\x03\x00\x00\x40\x80", 5),
         std::string("\x42\x00\x00\x00", 4)},
    };
    // Expected bytes go through Sgd, so the section lengths come from the bodies and only the run
    // codes are written out in the cases.
    for (const Case& c : cases) {
        std::vector<uint8_t> out;
        EncodeSGD(c.pixels.data(), c.pixels.size(), out);
        EXPECT_EQ(std::string(out.begin(), out.end()), Sgd(c.alpha, c.colour)) << c.what;
    }
}

TEST(EncodeSGD, LongAlphaRunsSplitAt32768) {
    // 70000 opaque black pixels, more than two runs of the 32768-pixel alpha limit.
    const std::vector<uint32_t> pixels(70000, 0xFF000000);
    std::vector<uint8_t> out;
    // Bytes 4 to 12 are the alpha section body, after the four-byte length that Sgd-style data
    // starts with.
    EncodeSGD(pixels.data(), pixels.size(), out);
    // 32768 + 32768 + 4464 pixels.
    EXPECT_EQ(std::string(out.begin() + 4, out.begin() + 13), std::string("\xFF\xFF\xFF\xFF\xFF\xFF\x6F\x91\xFF", 9));
}

// ---------------------------------------------------------------- round trips

std::vector<uint32_t> TestPicture(int32_t width, int32_t height, uint32_t seed) {
    // A fixed seed per picture makes every run reproducible, so a failing size and encoding can be
    // rerun alike.
    std::mt19937 rng(seed);
    std::vector<uint32_t> p(static_cast<size_t>(width) * height);
    for (size_t i = 0; i < p.size(); ++i) {
        // Each pixel picks one of four kinds at random, so noise, repeats, rising and falling
        // steps all meet every encoder.
        switch (rng() % 4) {
            case 0: p[i] = static_cast<uint32_t>(rng()); break;           // noise
            case 1: p[i] = i > 0 ? p[i - 1] : 0xFF000000; break;         // runs
            // Adds 1, 2 and 3 to the three colour bytes. Masking to 24 bits keeps carries out of
            // the alpha byte, which is copied from the previous pixel.
            case 2: p[i] = i > 0 ? (p[i - 1] & 0xFF000000) | ((p[i - 1] + 0x030201) & 0xFFFFFF) : 0; break;  // ramps
            // Subtracting with borrows across channels can reach the alpha byte, so alpha and
            // colour both change here.
            default: p[i] = i > 0 ? p[i - 1] - 0x00050A0F : 0x80FFFFFF; break;  // falling, mixed signs
        }
    }
    return p;
}

// Covers each encoding on pictures of one pixel, odd sizes, a square and a width over 255. Each
// must read back to the exact pixels and cells.
TEST(BuildMgd, EveryEncodingReadsBackExactly) {
    const std::pair<int32_t, int32_t> sizes[] = {{1, 1}, {7, 3}, {64, 64}, {300, 2}};
    for (uint16_t encoding : {kMgdStored, kMgdSGD, kMgdPNG}) {
        for (const auto& [w, h] : sizes) {
            // The seed mixes width, height and encoding, so each combination gets its own picture.
            const std::vector<uint32_t> pixels = TestPicture(w, h, static_cast<uint32_t>(w * 31 + h + encoding));
            MgdCell a, b;
            a.width = static_cast<int16_t>(w);
            a.height = static_cast<int16_t>(h);
            // Cell b leaves width and height at their defaults. The expected values below show
            // them as 0, and the two extra values fill slots five and six.
            b.x = 1;
            b.y = -2;
            b.extra[0] = 300;
            b.extra[1] = -7;
            std::vector<uint8_t> mgd;
            std::string why;
            // Six values per cell, so the extra values are written and read back.
            ASSERT_TRUE(BuildMgd(encoding, w, h, pixels.data(), {a, b}, 6, mgd, why)) << why;
            CDIBSprite sprite;
            ASSERT_TRUE(sprite.ReadMemory("X", mgd.data(), mgd.size())) << encoding << " " << w << "x" << h;
            EXPECT_EQ(Pixels(sprite), pixels) << encoding << " " << w << "x" << h;
            // The expected list shows the order x, y, width, height, then the extra values.
            ASSERT_EQ(sprite.GetCellCount(), 2);
            EXPECT_EQ(sprite.GetValuesPerCell(), 6);
            const int16_t* c = sprite.GetCell(1);
            EXPECT_EQ(std::vector<int16_t>(c, c + 6), (std::vector<int16_t>{1, -2, 0, 0, 300, -7}));
        }
    }
}

// Each refused call matches a check the reader makes: width 0, five values per cell, encoding 3,
// and a width of 65536 that cannot fit the 16-bit header field.
TEST(BuildMgd, RefusesWhatTheReaderRefuses) {
    const uint32_t pixel = 0;
    std::vector<uint8_t> out;
    std::string why;
    EXPECT_FALSE(BuildMgd(kMgdStored, 0, 1, &pixel, {}, 4, out, why));
    EXPECT_FALSE(BuildMgd(kMgdStored, 1, 1, &pixel, {}, 5, out, why));
    EXPECT_FALSE(BuildMgd(3, 1, 1, &pixel, {}, 4, out, why));
    EXPECT_FALSE(BuildMgd(kMgdStored, 65536, 1, &pixel, {}, 4, out, why));
    EXPECT_TRUE(BuildMgd(kMgdStored, 1, 1, &pixel, {}, 4, out, why));  // no cells is allowed
}

// ---------------------------------------------------------------- the reader

TEST(DIBSpriteRead, HeaderTypeTwoToFiveIsRefused) {
    // Only types 2 to 5 fail, with the format-error trace. Types 0, 1, 6 and 0xFFFF read normally.
    for (uint16_t type : std::initializer_list<uint16_t>{0, 1, 2, 3, 4, 5, 6, 0xFFFF}) {
        MgdBytes m;
        m.type = type;
        // Four bytes are one stored pixel for the default 1x1 picture.
        m.data = std::string(4, '\x7F');
        CDIBSprite sprite;
        bool ok = false;
        const std::string trace = pktest::Traced([&] { ok = ReadBytes(sprite, m.Build()); });
        const bool refused = type >= 2 && type <= 5;
        EXPECT_EQ(ok, !refused) << type;
        EXPECT_EQ(trace.find(pktest::kFormatError) != std::string::npos, refused) << type;
    }
}

TEST(DIBSpriteRead, CellTables) {
    MgdBytes m;
    m.width = 4;
    m.height = 2;
    // A stored 4x2 picture needs 4 * 2 * 4 = 32 bytes.
    m.data = std::string(32, '\0');
    CDIBSprite sprite;

    // Two cells of four values: the left and right halves of the 4x2 picture.
    m.cellBlock = pktest::CellBlock(2, 4, {0, 0, 2, 2, 2, 0, 2, 2});
    ASSERT_TRUE(ReadBytes(sprite, m.Build()));
    ASSERT_EQ(sprite.GetCellCount(), 2);
    EXPECT_EQ(sprite.GetValuesPerCell(), 4);
    // Six values are read from cell 1. The two past its four come back as zero.
    EXPECT_EQ(std::vector<int16_t>(sprite.GetCell(1), sprite.GetCell(1) + 6), (std::vector<int16_t>{2, 0, 2, 2, 0, 0}));
    // An index equal to the cell count yields nullptr.
    EXPECT_EQ(sprite.GetCell(2), nullptr);

    // A table of zero cells is accepted whatever its values-per-cell field says.
    m.cellBlock = pktest::CellBlock(0, 6, {});
    ASSERT_TRUE(ReadBytes(sprite, m.Build()));
    EXPECT_EQ(sprite.GetCellCount(), 0);

    struct Case {
        const char* what;
        std::string block;
    };
    // These cases break the table rather than the picture: an odd or zero width, a count larger
    // than the values given, no block at all, or six bytes that end before the count.
    const Case bad[] = {
        {"5 values per cell", pktest::CellBlock(1, 5, {0, 0, 1, 1, 0})},
        {"0 values per cell", pktest::CellBlock(1, 0, {})},
        {"cells past the end", pktest::CellBlock(3, 4, {0, 0, 1, 1})},
        {"no cell block", ""},
        {"cell block cut in the gap", std::string(6, '\0')},
    };
    for (const Case& c : bad) {
        m.cellBlock = c.block;
        const std::string bytes = m.Build();
        // An exact-size copy lets the sanitizers catch a read past the file's end.
        std::vector<uint8_t> exact(bytes.begin(), bytes.end());
        bool ok = true;
        const std::string trace = pktest::Traced([&] { ok = sprite.ReadMemory("X", exact.data(), exact.size()); });
        EXPECT_FALSE(ok) << c.what;
        EXPECT_NE(trace.find(pktest::kCellError), std::string::npos) << c.what;
    }
}

// Each case breaks one field of an otherwise valid 2x2 stored picture. The read must fail and the
// trace must hold the message the case names.
TEST(DIBSpriteRead, LyingFieldsFailCleanly) {
    PK_SKIP_WITHOUT_PACKAGE(pktest::kPngSuiteDir, pktest::kPngSuitePackage);
    struct Case {
        const char* what;
        MgdBytes mgd;
        // A reference is enough because the messages are inline strings that live for the whole
        // program.
        const std::string& message;
    };
    // Starts from 16 bytes of stored data for 2x2 pixels, so each case differs from a good file
    // only by its change.
    auto with = [](auto change) {
        MgdBytes m;
        m.width = 2;
        m.height = 2;
        m.data = std::string(16, '\x11');
        change(m);
        return m;
    };
    const std::string png = FileBytes(pktest::PngSuite("basic/basn6a08.png"));  // 32 x 32 RGBA
    // Stored data must be exactly width * height * 4 bytes: 12 and 20 both fail. Sizes of 0, or
    // 65535 by 65535, fail when the picture is created rather than when it is decoded.
    const Case cases[] = {
        {"data size past the entry", with([](MgdBytes& m) { m.dataSize = 1000; }), pktest::kDecodeError},
        {"stored data too short", with([](MgdBytes& m) { m.data.resize(12); }), pktest::kDecodeError},
        {"stored data too long", with([](MgdBytes& m) { m.data.resize(20); }), pktest::kDecodeError},
        {"encoding 3", with([](MgdBytes& m) { m.encoding = 3; }), pktest::kDecodeError},
        {"encoding 0xFFFF", with([](MgdBytes& m) { m.encoding = 0xFFFF; }), pktest::kDecodeError},
        {"width 0", with([](MgdBytes& m) { m.width = 0; }), pktest::kCreateError},
        {"height 0", with([](MgdBytes& m) { m.height = 0; }), pktest::kCreateError},
        {"absurd size", with([](MgdBytes& m) { m.width = m.height = 0xFFFF; }), pktest::kCreateError},
        {"SGD past the last pixel", with([](MgdBytes& m) {
             m.encoding = kMgdSGD;
             m.data = Sgd(std::string("\x04\x80\xFF", 3), "");
         }),
         pktest::kDecodeError},
        {"PNG of another size", with([&png](MgdBytes& m) {
             m.encoding = kMgdPNG;
             m.data = png;
         }),
         pktest::kDecodeError},
        {"PNG cut short", with([&png](MgdBytes& m) {
             // Header and PNG sizes match here, so only the truncation can fail the read.
             m.width = m.height = 32;
             m.encoding = kMgdPNG;
             m.data = png.substr(0, png.size() / 2);
         }),
         pktest::kDecodeError},
        {"not a PNG", with([](MgdBytes& m) { m.encoding = kMgdPNG; }), pktest::kDecodeError},
    };
    for (const Case& c : cases) {
        const std::string bytes = c.mgd.Build();
        std::vector<uint8_t> exact(bytes.begin(), bytes.end());
        CDIBSprite sprite;
        bool ok = true;
        const std::string trace = pktest::Traced([&] { ok = sprite.ReadMemory("X", exact.data(), exact.size()); });
        EXPECT_FALSE(ok) << c.what;
        EXPECT_NE(trace.find(c.message), std::string::npos) << c.what;
    }
    // A header cut short.
    const std::string head = with([](MgdBytes&) {}).Build().substr(0, 50);
    std::vector<uint8_t> exact(head.begin(), head.end());
    CDIBSprite sprite;
    EXPECT_FALSE(sprite.ReadMemory("X", exact.data(), exact.size()));
}

// PNG streams the reader takes (8-bit RGB and RGBA) and the ones it refuses.
TEST(ExecDecodePNG, AcceptedAndRefusedForms) {
    // The case list accepts only 8-bit RGB and RGBA, not interlaced. Every other colour type,
    // depth or corrupt header in the suite must be refused.
    PK_SKIP_WITHOUT_PACKAGE(pktest::kPngSuiteDir, pktest::kPngSuitePackage);
    struct Case {
        const char* file;
        bool accepted;
    };
    const Case cases[] = {
        {"basic/basn6a08.png", true},         {"basic/basn2c08.png", true},
        {"basic/basn3p08.png", false},        // palette
        {"basic/basn0g08.png", false},        // grey
        {"basic/basn4a08.png", false},        // grey with alpha
        {"basic/basn2c16.png", false},        // 16-bit
        {"basic/basn6a16.png", false},        // 16-bit with alpha
        {"interlacing/basi6a08.png", false},  // interlaced
        {"corrupted/xc9n2c08.png", false},    // colour type 9
        {"corrupted/xd9n2c08.png", false},    // bit depth 99
    };
    for (const Case& c : cases) {
        const std::string png = FileBytes(pktest::PngSuite(c.file));
        ASSERT_FALSE(png.empty()) << c.file;
        MgdBytes m;
        // Every image named here is 32x32, so the header size never decides the outcome.
        m.width = m.height = 32;
        m.encoding = kMgdPNG;
        m.data = png;
        CDIBSprite sprite;
        EXPECT_EQ(ReadBytes(sprite, m.Build()), c.accepted) << c.file;
    }
}

TEST(ExecDecodePNG, LibraryErrorsBecomeFailedReads) {
    PK_SKIP_WITHOUT_PACKAGE(pktest::kPngSuiteDir, pktest::kPngSuitePackage);
    std::string png = FileBytes(pktest::PngSuite("basic/basn6a08.png"));
    const size_t idat = png.find("IDAT");
    ASSERT_NE(idat, std::string::npos);
    // A byte 10 past the chunk tag lies inside the chunk's data.
    png[idat + 10] = static_cast<char>(png[idat + 10] ^ 0x55);  // the chunk's CRC no longer matches
    MgdBytes m;
    m.width = m.height = 32;
    m.encoding = kMgdPNG;
    m.data = png;
    CDIBSprite sprite;
    bool ok = true;
    const std::string trace = pktest::Traced([&] { ok = ReadBytes(sprite, m.Build()); });
    EXPECT_FALSE(ok);
    // The trace must name both the library's error handler and the decode failure, so the PNG
    // library's error ends as a false return.
    EXPECT_NE(trace.find("CDIBSprite::PNGReadError"), std::string::npos);
    EXPECT_NE(trace.find(pktest::kDecodeError), std::string::npos);
}

// An RGB PNG decodes with an alpha byte of 0 in every pixel.
TEST(ExecDecodePNG, WithoutAlphaThePixelsGetAlphaZero) {
    PK_SKIP_WITHOUT_PACKAGE(pktest::kPngSuiteDir, pktest::kPngSuitePackage);
    MgdBytes m;
    m.width = m.height = 32;
    m.encoding = kMgdPNG;
    m.data = FileBytes(pktest::PngSuite("basic/basn2c08.png"));
    CDIBSprite sprite;
    ASSERT_TRUE(ReadBytes(sprite, m.Build()));
    bool anyColour = false;
    for (uint32_t p : Pixels(sprite)) {
        EXPECT_EQ(p >> 24, 0u);
        anyColour = anyColour || (p & 0xFFFFFF) != 0;
    }
    // Requiring some non-black pixel keeps an all-zero picture from passing the alpha check.
    EXPECT_TRUE(anyColour);
    // The stream ends where its end chunk does: the cell block follows it.
    EXPECT_EQ(sprite.GetCellCount(), 1);
}

TEST(DIBSpriteRead, FromAnArchiveKeepsTheName) {
    pktest::TempDir dir;
    // CFileJoin is set up over the MGD directory with the .MGD extension, so Read takes the bare
    // name.
    std::filesystem::create_directory(dir.File("MGD"));
    MgdBytes m;
    m.data = std::string("\x01\x02\x03\x04", 4);
    pktest::WriteFile(dir.File("MGD/GOOD.MGD"), m.Build());
    CFileJoin join;
    ASSERT_TRUE(join.Initialize(dir.Path().c_str(), "MGD", ".MGD"));

    CDIBSprite sprite;
    ASSERT_TRUE(sprite.Read(&join, "GOOD"));
    EXPECT_STREQ(sprite.GetName(), "GOOD");
    // The four stored bytes read back as the little-endian pixel 0x04030201.
    EXPECT_EQ(Pixels(sprite), std::vector<uint32_t>{0x04030201});

    bool ok = true;
    const std::string trace = pktest::Traced([&] { ok = sprite.Read(&join, "MISSING"); });
    EXPECT_FALSE(ok);
    // A failed read still takes the requested name.
    EXPECT_STREQ(sprite.GetName(), "MISSING");
    EXPECT_NE(trace.find(pktest::kOpenError), std::string::npos);
    // A null archive fails the read.
    EXPECT_FALSE(sprite.Read(nullptr, "GOOD"));
}

// ---------------------------------------------------------------- cells and records

TEST(DIBSprite, CreateMakesOneWholeCell) {
    // Create leaves one cell covering the whole picture, {0, 0, width, height}.
    CDIBSprite sprite;
    ASSERT_TRUE(sprite.Create(100, 50));
    ASSERT_EQ(sprite.GetCellCount(), 1);
    EXPECT_EQ(std::vector<int16_t>(sprite.GetCell(0), sprite.GetCell(0) + 4), (std::vector<int16_t>{0, 0, 100, 50}));
    EXPECT_STREQ(sprite.GetKindName(), "CDIBSprite");
    sprite.Release();
    // A second Release is expected to be harmless.
    sprite.Release();
    EXPECT_EQ(sprite.GetCellCount(), 0);
    // Three values per cell is refused and four is accepted.
    EXPECT_FALSE(sprite.InitSprtInfo(2, 3));
    EXPECT_TRUE(sprite.InitSprtInfo(2, 4));
}

// Sprites that were never read get a ten-character name beginning with "PK", and two sprites never
// share one.
TEST(DIBSprite, BuiltSpritesHaveUniqueNames) {
    CDIBSprite a, b;
    EXPECT_EQ(std::string(a.GetName()).substr(0, 2), "PK");
    EXPECT_EQ(std::string(a.GetName()).size(), 10u);
    EXPECT_STRNE(a.GetName(), b.GetName());
}

TEST(DIBSprite, RecordsOnCells) {
    CDIBSprite sprite;
    ASSERT_TRUE(sprite.Create(64, 32));
    ASSERT_TRUE(sprite.InitSprtInfo(2, 4));
    // Cell 1 is x 16, y 8, width 10, height 6 within the 64x32 picture.
    const int16_t cell[4] = {16, 8, 10, 6};
    std::copy(cell, cell + 4, sprite.GetCell(1));

    DIBVERTEX v{};
    // SetVertex returns the record it was given. Far corners are inclusive: dst[2] is 100 + 10 - 1
    // = 109 and 200 + 6 - 1 = 205, and src[2] is 16 + 10 - 1 = 25 and 8 + 6 - 1 = 13.
    ASSERT_EQ(sprite.SetVertex(&v, 1, 100, 200, 0x80FFFFFF), &v);
    EXPECT_EQ(v.dst[0].x, 100);
    EXPECT_EQ(v.dst[2].x, 109);
    EXPECT_EQ(v.dst[2].y, 205);
    EXPECT_EQ(v.src[0].sx, 16);
    EXPECT_EQ(v.src[0].sy, 8);
    EXPECT_EQ(v.src[2].sx, 25);
    EXPECT_EQ(v.src[2].sy, 13);
    EXPECT_EQ(v.color, 0x80FFFFFFu);

    // A 40x30 stretch from (-5, 7) ends at -5 + 40 - 1 = 34 and 7 + 30 - 1 = 36. The corners run
    // top-left, top-right, bottom-right, bottom-left, with z at 0, and the source corners are the
    // cell's own.
    sprite.SetStretchVertex(&v, 1, -5, 7, 40, 30, 0xFFFFFFFF);
    const int16_t dst[4][2] = {{-5, 7}, {34, 7}, {34, 36}, {-5, 36}};
    const int16_t src[4][2] = {{16, 8}, {25, 8}, {25, 13}, {16, 13}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(v.dst[i].x, dst[i][0]) << i;
        EXPECT_EQ(v.dst[i].y, dst[i][1]) << i;
        EXPECT_EQ(v.dst[i].z, 0) << i;
        EXPECT_EQ(v.src[i].sx, src[i][0]) << i;
        EXPECT_EQ(v.src[i].sy, src[i][1]) << i;
    }

    // A cell that does not exist stands for the whole image.
    sprite.SetVertex(&v, 7, 0, 0, 0xFFFFFFFF);
    // Index 7 is past the two cells, so the source is the whole 64x32 picture, ending at 63 and
    // 31.
    EXPECT_EQ(v.src[2].sx, 63);
    EXPECT_EQ(v.src[2].sy, 31);
    // A negative index falls back to the whole picture too.
    sprite.SetStretchVertex(&v, -1, 0, 0, 10, 10, 0xFFFFFFFF);
    EXPECT_EQ(v.src[2].sx, 63);
}

}  // namespace
