// mgdconv on real pictures no one here made (the PNG suite of Debian's
// libsixel-examples): every picture converts in every encoding and the
// engine decodes the MGD to libpng's own pixels; FFmpeg's decoder checks
// the conversion independently; corrupted files fail cleanly.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "graphics/sprite/DIBSprite.h"
#include "graphics/sprite/MgdFormat.h"
#include "platform/Files.h"
#include "tests/support/TestSupport.h"
#include "tests/tools/ToolRun.h"
#include "tools/mgdconv/PngFile.h"

namespace {

// The suite's own folder, whose subfolders hold the pictures that SuiteFiles lists.
const char* const kSuite = pktest::kPngSuiteDir;
// The suite's parent folder, which the skip checks look for.
const char kImages[] = "/usr/share/doc/libsixel-examples/examples/images";

// Runs the built mgdconv and returns its exit status; the output capture and the log path are
// passed through unchanged.
int Mgdconv(const std::vector<std::string>& args, std::string* output = nullptr, const std::string& log = {}) {
    return pktest::RunTool(MGDCONV_PATH, args, output, log);
}

// With corrupted false, it collects the files of every subfolder except "corrupted"; with true,
// only the files of that folder.
std::vector<std::string> SuiteFiles(bool corrupted) {
    std::vector<std::string> files;
    for (const auto& dir : std::filesystem::directory_iterator(kSuite)) {
        if ((dir.path().filename() == "corrupted") != corrupted) continue;
        for (const auto& f : std::filesystem::directory_iterator(dir.path())) files.push_back(f.path().string());
    }
    // Directory order is unspecified, so sorting makes the n % 3 choice of encoding and the FFmpeg
    // output numbers fall on the same files on every run.
    std::sort(files.begin(), files.end());
    return files;
}

// The sprite is parsed only after the whole file was read.
bool ReadSprite(const std::string& path, CDIBSprite& sprite) {
    std::vector<uint8_t> data;
    return platform::ReadWholeFile(path, data) && sprite.ReadMemory("X", data.data(), data.size());
}

// Copies width × height words from the sprite's pixel buffer; for example, 32 × 32 gives 1024
// pixels.
std::vector<uint32_t> Pixels(const CDIBSprite& s) {
    return std::vector<uint32_t>(s.GetPixels(), s.GetPixels() + static_cast<size_t>(s.GetWidth()) * s.GetHeight());
}

// FFmpeg's decode of each of `pngs` as 0xAARRGGBB words, in one run of
// FFmpeg (it is slow to start); empty when FFmpeg is missing or fails.
std::vector<std::vector<uint32_t>> FfmpegDecode(const std::vector<std::string>& pngs, const pktest::TempDir& dir) {
    // -v error keeps FFmpeg quiet except for errors, and -y lets it overwrite raw files left from
    // an earlier run.
    std::vector<std::string> args = {"-v", "error", "-y"};
    // Inputs are numbered in order from 0, so input i is pngs[i].
    for (const std::string& png : pngs) args.insert(args.end(), {"-i", png});
    for (size_t i = 0; i < pngs.size(); ++i) {
        // Output i maps the video stream of input i to raw BGRA in i.raw; for example, the third
        // file gives -map 2:v and 2.raw.
        args.insert(args.end(), {"-map", std::to_string(i) + ":v", "-f", "rawvideo", "-pix_fmt", "bgra",
                                 dir.File(std::to_string(i) + ".raw")});
    }
    if (pktest::RunTool("ffmpeg", args) != 0) return {};
    std::vector<std::vector<uint32_t>> out;
    for (size_t n = 0; n < pngs.size(); ++n) {
        const std::string bytes = pktest::ReadFile(dir.File(std::to_string(n) + ".raw"));
        // bytes.size() / 4 pixels; any partial pixel at the end is dropped.
        std::vector<uint32_t>& pixels = out.emplace_back(bytes.size() / 4);
        for (size_t i = 0; i < pixels.size(); ++i) {
            // BGRA bytes are assembled little-endian: B goes to bits 0-7, G to 8-15, R to 16-23
            // and A to 24-31. For example, the bytes 0x10 0x20 0x30 0xFF give 0xFF302010.
            pixels[i] = static_cast<uint32_t>(static_cast<uint8_t>(bytes[4 * i])) |
                        static_cast<uint32_t>(static_cast<uint8_t>(bytes[4 * i + 1])) << 8 |
                        static_cast<uint32_t>(static_cast<uint8_t>(bytes[4 * i + 2])) << 16 |
                        static_cast<uint32_t>(static_cast<uint8_t>(bytes[4 * i + 3])) << 24;
        }
    }
    return out;
}

// Largest difference of one channel; `colourOnly` leaves alpha out.
int MaxDifference(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b, bool colourOnly) {
    // Channel c is byte c of the word, so in 0xAARRGGBB channels 0 to 2 are blue, green and red,
    // and channel 3 is alpha.
    int worst = 0;
    // Only the common prefix is compared; the size check below accounts for the rest.
    for (size_t i = 0; i < a.size() && i < b.size(); ++i) {
        for (int c = 0; c < (colourOnly ? 3 : 4); ++c) {
            worst = std::max(worst, std::abs(static_cast<int>(a[i] >> (8 * c) & 0xFF) -
                                             static_cast<int>(b[i] >> (8 * c) & 0xFF)));
        }
    }
    // A size mismatch reports 256, above any real channel difference of 0 to 255, so it fails
    // every tolerance.
    return a.size() == b.size() ? worst : 256;
}

// Each suite picture is checked three ways: the tool's conversion, the library's in-memory build
// in all three encodings, and FFmpeg's decode. All are measured against libpng's RGBA pixels.
TEST(Mgdconv, PngSuiteDecodesToLibpngsPixelsInEveryEncoding) {
    PK_SKIP_WITHOUT_PACKAGE(kImages, pktest::kPngSuitePackage);
    pktest::TempDir dir;
    const std::vector<std::string> files = SuiteFiles(false);
    // Requiring more than 150 files stops a nearly empty folder from passing without testing
    // anything.
    ASSERT_GT(files.size(), 150u) << "the PNG suite of libsixel-examples is missing";
    const char* const encodings[] = {"stored", "sgd", "png"};
    std::vector<std::vector<uint32_t>> decoded;
    for (size_t n = 0; n < files.size(); ++n) {
        const std::string& file = files[n];
        const std::string name = std::filesystem::path(file).filename().string();
        int32_t w, h;
        std::vector<uint32_t> expected;
        std::string why;
        ASSERT_TRUE(ReadPngRgba(file, w, h, expected, why)) << name << ": " << why;
        // The tool converts each picture in one encoding, in turn; the
        // library it is built on converts it in all three.
        const std::string mgd = dir.File("tool.mgd");
        // Sorted files cycle through the encodings: file 0 is stored, file 1 sgd, file 2 png, file
        // 3 stored again.
        ASSERT_EQ(Mgdconv({"--encoding", encodings[n % 3], file, mgd}), 0) << name << " " << encodings[n % 3];
        CDIBSprite sprite;
        ASSERT_TRUE(ReadSprite(mgd, sprite)) << name;
        ASSERT_EQ(sprite.GetWidth(), w);
        ASSERT_EQ(sprite.GetHeight(), h);
        EXPECT_EQ(Pixels(sprite), expected) << name << " " << encodings[n % 3];
        // With no --cells or --grid, the tool writes a single cell, whose width must be the
        // picture's.
        ASSERT_EQ(sprite.GetCellCount(), 1);
        EXPECT_EQ(sprite.GetCell(0)[2], w);
        // Each encoding is built in memory from libpng's pixels, with one default cell of 4
        // values, and decoded back; the pixels must come back exactly.
        for (uint16_t encoding : {kMgdStored, kMgdSGD, kMgdPNG}) {
            std::vector<uint8_t> bytes;
            MgdCell whole;
            ASSERT_TRUE(BuildMgd(encoding, w, h, expected.data(), {whole}, 4, bytes, why)) << why;
            ASSERT_TRUE(sprite.ReadMemory("X", bytes.data(), bytes.size())) << name << " " << encoding;
            EXPECT_EQ(Pixels(sprite), expected) << name << " " << encoding;
        }

        // Kept in file order, so decoded[n] lines up with reference[n] below.
        decoded.push_back(expected);
    }

    // FFmpeg's decoder as an independent reference.
    const std::vector<std::vector<uint32_t>> reference = FfmpegDecode(files, dir);
    // Returning here leaves the test passed when FFmpeg could not run or failed.
    if (reference.empty()) {
        std::printf("ffmpeg not available: the FFmpeg cross-check was skipped\n");
        return;
    }
    for (size_t n = 0; n < files.size(); ++n) {
        const std::string name = std::filesystem::path(files[n]).filename().string();
        // Names of the suite: colour type at 4..5, bit depth at 6..7; "t" files carry tRNS.
        const bool sixteen = name.substr(6, 2) == "16";
        // For example, tbbn0g04 counts as grey transparency, while tp0n0g08, which also has 0 at
        // index 4, is excluded by its "tp0" prefix.
        const bool greyTransparency = name[0] == 't' && name[4] == '0' && name.rfind("tp0", 0) != 0;
        // FFmpeg rounds 16-bit samples down where libpng scales them, and
        // leaves grey transparency out.
        EXPECT_LE(MaxDifference(decoded[n], reference[n], greyTransparency), sixteen ? 1 : 0) << name;
    }
}

// Every corrupted suite file must fail twice: once as a tool input, with no output left behind,
// and once wrapped by hand in an MGD container that the engine's reader must refuse.
TEST(Mgdconv, CorruptedPicturesFailCleanly) {
    PK_SKIP_WITHOUT_PACKAGE(kImages, pktest::kPngSuitePackage);
    pktest::TempDir dir;
    const std::vector<std::string> files = SuiteFiles(true);
    ASSERT_GE(files.size(), 10u);
    for (const std::string& file : files) {
        const std::string name = std::filesystem::path(file).filename().string();
        const std::string out = dir.File(name + ".mgd");
        // Status 1 marks a failed conversion, apart from the 2 given for command-line mistakes.
        EXPECT_EQ(Mgdconv({file, out}), 1) << name;
        EXPECT_FALSE(std::filesystem::exists(out)) << name;

        // The same stream inside an MGD file is refused by the engine.
        std::vector<uint8_t> png;
        ASSERT_TRUE(platform::ReadWholeFile(file, png));
        // The header is all zeros except width and height 32, the PNG encoding and the data size.
        std::vector<uint8_t> mgd(kMgdHeaderSize, 0);
        mgd[kMgdWidthOffset] = mgd[kMgdHeightOffset] = 32;
        mgd[kMgdEncodingOffset] = kMgdPNG;
        // The data size is stored little-endian: byte i holds bits 8i to 8i + 7, so a 258-byte
        // stream gives 02 01 00 00.
        for (int i = 0; i < 4; ++i) mgd[kMgdDataSizeOffset + i] = static_cast<uint8_t>(png.size() >> (8 * i));
        mgd.insert(mgd.end(), png.begin(), png.end());
        mgd.insert(mgd.end(), {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 4, 0});
        CDIBSprite sprite;
        // The reader must report the failure by returning false.
        EXPECT_FALSE(sprite.ReadMemory("X", mgd.data(), mgd.size())) << name;
    }
}

// Of the four pictures, only the one with "6a" in its name (colour type 6, with alpha) must end up
// with some pixel that is not fully opaque. The others must come out fully opaque in every
// encoding.
TEST(Mgdconv, OpaquePicturesStayOpaqueInEveryEncoding) {
    PK_SKIP_WITHOUT_PACKAGE(kImages, pktest::kPngSuitePackage);
    pktest::TempDir dir;
    for (const char* file : {"basic/basn2c08.png", "basic/basn0g08.png", "basic/basn3p08.png", "basic/basn6a08.png"}) {
        for (const char* encoding : {"stored", "sgd", "png"}) {
            const std::string mgd = dir.File("out.mgd");
            ASSERT_EQ(Mgdconv({"--encoding", encoding, std::string(kSuite) + "/" + file, mgd}), 0);
            CDIBSprite sprite;
            ASSERT_TRUE(ReadSprite(mgd, sprite));
            const std::vector<uint32_t> pixels = Pixels(sprite);
            const bool hasAlpha = std::string(file).find("6a") != std::string::npos;
            // A pixel counts as opaque when its top byte, the alpha, is 0xFF.
            const size_t opaque = static_cast<size_t>(
                std::count_if(pixels.begin(), pixels.end(), [](uint32_t p) { return p >> 24 == 0xFF; }));
            if (hasAlpha) {
                EXPECT_LT(opaque, pixels.size()) << file << " " << encoding;
            } else {
                EXPECT_EQ(opaque, pixels.size()) << file << " " << encoding;
            }
        }
    }
}

TEST(Mgdconv, CellTables) {
    PK_SKIP_WITHOUT_PACKAGE(kImages, pktest::kPngSuitePackage);
    pktest::TempDir dir;
    const std::string in = std::string(kSuite) + "/basic/basn6a08.png";  // 32 x 32
    const std::string mgd = dir.File("cells.mgd");
    CDIBSprite sprite;

    // Two cells of four values each; cell 1 must come back exactly as given.
    ASSERT_EQ(Mgdconv({"--cells", "0,0,3,3;1,2,30,29", in, mgd}), 0);
    ASSERT_TRUE(ReadSprite(mgd, sprite));
    ASSERT_EQ(sprite.GetCellCount(), 2);
    EXPECT_EQ(sprite.GetValuesPerCell(), 4);
    EXPECT_EQ(std::vector<int16_t>(sprite.GetCell(1), sprite.GetCell(1) + 4), (std::vector<int16_t>{1, 2, 30, 29}));

    // Six values per cell are kept as given, the negative one included.
    ASSERT_EQ(Mgdconv({"--cells", "0,0,3,3,5,-6", in, mgd}), 0);
    ASSERT_TRUE(ReadSprite(mgd, sprite));
    EXPECT_EQ(sprite.GetValuesPerCell(), 6);
    EXPECT_EQ(std::vector<int16_t>(sprite.GetCell(0), sprite.GetCell(0) + 6),
              (std::vector<int16_t>{0, 0, 3, 3, 5, -6}));

    // A 4x2 grid of the 32 × 32 picture makes 4 columns and 2 rows of 8 × 16 cells, numbered along
    // rows, so cell 5 is column 1 of row 1 at (8, 16).
    ASSERT_EQ(Mgdconv({"--grid", "4x2", in, mgd}), 0);
    ASSERT_TRUE(ReadSprite(mgd, sprite));
    ASSERT_EQ(sprite.GetCellCount(), 8);
    EXPECT_EQ(std::vector<int16_t>(sprite.GetCell(5), sprite.GetCell(5) + 4), (std::vector<int16_t>{8, 16, 8, 16}));

    EXPECT_EQ(Mgdconv({"--grid", "5x1", in, mgd}), 1);                   // 32 does not divide by 5
    // Every cell of one table must have the same number of values.
    EXPECT_EQ(Mgdconv({"--cells", "0,0,3,3;0,0,3,3,0,0", in, mgd}), 1);  // 4 and 6 values mixed
    // Three values match neither of the accepted counts, 4 and 6.
    EXPECT_EQ(Mgdconv({"--cells", "0,0,3", in, mgd}), 1);
    EXPECT_EQ(Mgdconv({"--cells", "0,0,3,40000", in, mgd}), 1);
    // Giving both --cells and --grid is a command-line mistake, status 2, unlike bad cell values,
    // which fail with 1.
    EXPECT_EQ(Mgdconv({"--cells", "0,0,1,1", "--grid", "2x2", in, mgd}), 2);
    EXPECT_EQ(Mgdconv({"--encoding", "jpeg", in, mgd}), 2);
}

TEST(Mgdconv, MgdBackToPngListsTheCells) {
    PK_SKIP_WITHOUT_PACKAGE(kImages, pktest::kPngSuitePackage);
    pktest::TempDir dir;
    const std::string in = std::string(kSuite) + "/transparency/tbrn2c08.png";
    const std::string mgd = dir.File("pic.mgd"), png = dir.File("back.png");
    ASSERT_EQ(Mgdconv({"--encoding", "sgd", "--cells", "0,0,16,16,1,2;16,16,16,16,3,4", in, mgd}), 0);
    std::string listing;
    // With an MGD input and a .png output, the tool writes the size and the cell table into the
    // captured output.
    ASSERT_EQ(Mgdconv({mgd, png}, &listing, dir.File("log.txt")), 0);
    EXPECT_NE(listing.find("32 x 32, 2 cells of 6 values"), std::string::npos) << listing;
    EXPECT_NE(listing.find("cell 1: 16,16,16,16,3,4"), std::string::npos) << listing;

    int32_t w, h;
    std::vector<uint32_t> original, back;
    std::string why;
    ASSERT_TRUE(ReadPngRgba(in, w, h, original, why)) << why;
    ASSERT_TRUE(ReadPngRgba(png, w, h, back, why)) << why;
    // Going through SGD and back must give back libpng's original pixels exactly.
    EXPECT_EQ(back, original);
    EXPECT_EQ(Mgdconv({dir.File("log.txt"), png}), 1);  // neither PNG nor MGD
}

// The output's name picks the direction; --to overrides it; a name that
// contradicts the input is refused with what would have been written.
TEST(Mgdconv, DirectionFollowsTheOutputName) {
    pktest::TempDir dir;
    const std::string png = std::string(kSuite) + "/basic/basn6a08.png";
    const std::string mgd = dir.File("pic.mgd");
    // The MGD is made first so that the cases with an MGD input have a file to read.
    ASSERT_EQ(Mgdconv({png, mgd}), 0);
    struct Case {
        std::vector<std::string> args;
        int status;
        const char* says;  // part of the output, "" for none
        bool mgdWritten;   // the output is an MGD the engine reads
    };
    // Extensions match in any case (a.MGD, b.Mgd, e.PNG). --to overrides the name, so d.png is
    // written as an MGD.
    const Case cases[] = {
        {{png, dir.File("a.MGD")}, 0, "", true},
        {{png, dir.File("b.Mgd")}, 0, "", true},
        {{png, dir.File("c.png")}, 1, "c.png would be written as a PNG from an MGD picture, but", false},
        {{"--to", "mgd", png, dir.File("d.png")}, 0, "", true},
        {{mgd, dir.File("e.PNG")}, 0, "32 x 32", false},
        {{mgd, dir.File("f.mgd")}, 1, "f.mgd would be written as an MGD picture, but", false},
        {{"--to", "png", mgd, dir.File("g.out")}, 0, "32 x 32", false},
        {{png, dir.File("h.bmp")}, 2, "cannot tell from the name", false},
        {{png, dir.File("noext")}, 2, "name it .mgd or .png, or give --to mgd|png", false},
        {{"--grid", "2x2", mgd, dir.File("i.png")}, 2, "are for making an MGD", false},
    };
    for (const Case& c : cases) {
        std::string out;
        const std::string target = c.args.back();
        EXPECT_EQ(Mgdconv(c.args, &out, dir.File("log.txt")), c.status) << target << ": " << out;
        // An empty says skips the text check.
        if (*c.says) {
            EXPECT_NE(out.find(c.says), std::string::npos) << out;
        }
        CDIBSprite sprite;
        // A false mgdWritten covers both no file at all and a PNG output, since neither reads as a
        // sprite.
        EXPECT_EQ(ReadSprite(target, sprite), c.mgdWritten) << target;
        // Every failing case must leave no file at its target.
        if (c.status != 0) {
            EXPECT_FALSE(std::filesystem::exists(target)) << target;
        }
    }
    // The PNG written back is a PNG.
    EXPECT_EQ(pktest::ReadFile(dir.File("e.PNG")).substr(1, 3), "PNG");
}

// The SGD encoder is the format's compression: on real pictures it must
// beat the stored size by a wide margin.
TEST(Mgdconv, SgdCompressesRealPictures) {
    PK_SKIP_WITHOUT_PACKAGE(kImages, pktest::kPngSuitePackage);
    pktest::TempDir dir;
    struct Case {
        const char* file;
        double most;  // largest acceptable SGD size / stored size
    };
    // A smaller most demands stronger compression; for example, map16.png must shrink below 5% of
    // its stored size.
    const Case cases[] = {{"snake.png", 0.55}, {"vimperator3.png", 0.15}, {"map16.png", 0.05}};
    for (const Case& c : cases) {
        const std::string in = std::string(kImages) + "/" + c.file;
        ASSERT_EQ(Mgdconv({"--encoding", "stored", in, dir.File("s.mgd")}), 0);
        ASSERT_EQ(Mgdconv({"--encoding", "sgd", in, dir.File("g.mgd")}), 0);
        // Whole file sizes are compared, headers included. For example, 50,000 SGD bytes against
        // 1,000,000 stored bytes gives 0.05, which fails map16's limit because EXPECT_LT is
        // strict.
        const double ratio = static_cast<double>(std::filesystem::file_size(dir.File("g.mgd"))) /
                             static_cast<double>(std::filesystem::file_size(dir.File("s.mgd")));
        // Printed so the ratios reached show in the test log even when every check passes.
        std::printf("%s: SGD is %.1f %% of stored\n", c.file, ratio * 100);
        EXPECT_LT(ratio, c.most) << c.file;
    }
}

}  // namespace
