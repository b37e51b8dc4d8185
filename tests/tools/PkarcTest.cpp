// pkarc: archives it writes are read back by the engine, listed and unpacked.

#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "resources/ArchiveFormat.h"
#include "resources/FileJoin.h"
#include "tests/support/TestSupport.h"
#include "tests/tools/ToolRun.h"

namespace {

int Pkarc(const std::vector<std::string>& args) {
    return pktest::RunTool(PKARC_PATH, args);
}

// Fixture that fills src/ with six files the engine will look up, covering an underscore, a digit,
// an empty file, a large binary file and a name that differs between host and engine encodings.
class PkarcFiles : public ::testing::Test {
protected:
    void SetUp() override {
        std::filesystem::create_directory(mDir.File("src"));
        std::string binary;
        // Builds 100000 bytes from a formula so the large entry is not text and holds zero bytes,
        // starting with i = 0.
        for (int i = 0; i < 100000; ++i) binary += static_cast<char>((i * 7919) >> 3);
        // Host name (UTF-8) -> engine name (Shift-JIS) and contents.
        mFiles = {
            {"GAME_P.MGD", {"GAME_P.MGD", "game picture"}},
            {"a_b.MGD", {"a_b.MGD", "under"}},
            {"A1.MGD", {"A1.MGD", "a-one"}},
            {"EMPTY.MGD", {"EMPTY.MGD", ""}},
            {"BIG.MGD", {"BIG.MGD", binary}},
            {"\xE3\x83\x86\xE3\x82\xB9\xE3\x83\x88.MGD", {"\x83" "e\x83X\x83g.MGD", "japanese"}},
        };
        // Files are written under their UTF-8 host names; the engine names are used only for
        // lookups.
        for (const auto& [host, file] : mFiles) pktest::WriteFile(mDir.File("src/" + host), file.second);
    }

    pktest::TempDir mDir;
    std::map<std::string, std::pair<std::string, std::string>> mFiles;
};

// Runs the same test once per archive format name given by INSTANTIATE_TEST_SUITE_P below.
class PkarcFormat : public PkarcFiles, public ::testing::WithParamInterface<const char*> {};

TEST_P(PkarcFormat, CreateReadListExtract) {
    const std::string out = mDir.File("MGD");
    // The archive is named MGD with no extension so that Initialize below finds it by the base
    // name "MGD".
    ASSERT_EQ(Pkarc({"create", "--format", GetParam(), out, mDir.File("src")}), 0);

    CFileJoin join;
    ASSERT_TRUE(join.Initialize(mDir.Path().c_str(), "MGD", ".MGD"));
    // The format is detected from the bytes written, not told to the reader.
    EXPECT_EQ(join.GetFormat(), ArchiveFormatFromName(GetParam()));
    // Stored in the engine's lookup order.
    for (int32_t i = 1; i < join.GetEntryCount(); ++i) {
        const char *a, *b;
        uint64_t offset;
        uint32_t size;
        join.GetEntry(i - 1, a, offset, size);
        join.GetEntry(i, b, offset, size);
        // A strict less-than on each neighbour pair also proves no two stored names compare equal.
        EXPECT_LT(CompareArchiveNames(a, b), 0) << a << " " << b;
    }
    // Entries are fetched by their Shift-JIS engine names, so the tool must convert the host names
    // when storing.
    for (const auto& [host, file] : mFiles) {
        std::vector<uint8_t> data;
        ASSERT_TRUE(join.ReadEntry(file.first.c_str(), data)) << host;
        EXPECT_EQ(std::string(data.begin(), data.end()), file.second) << host;
    }

    std::string listing;
    // Output goes to list.txt and is read back into listing, since RunTool discards it without a
    // file.
    ASSERT_EQ(pktest::RunTool(PKARC_PATH, {"list", out}, &listing, mDir.File("list.txt")), 0);
    // Six matches the six files made in SetUp.
    EXPECT_NE(listing.find("6 entries"), std::string::npos) << listing;
    // The listing shows names in UTF-8 again, not the stored Shift-JIS bytes.
    EXPECT_NE(listing.find("\xE3\x83\x86\xE3\x82\xB9\xE3\x83\x88.MGD"), std::string::npos) << listing;

    ASSERT_EQ(Pkarc({"extract", out, mDir.File("x")}), 0);
    // Extraction must write the UTF-8 host names back, so each file compares with what SetUp
    // wrote.
    for (const auto& [host, file] : mFiles) EXPECT_EQ(pktest::ReadFile(mDir.File("x/" + host)), file.second) << host;
}

INSTANTIATE_TEST_SUITE_P(Formats, PkarcFormat, ::testing::Values("fjsys", "sm2mpx10", "mgcfile"));

TEST_F(PkarcFiles, LooseDirectoryReadsTheSame) {
    // With no archive file named MGD, the loose directory of the same name takes its place.
    std::filesystem::rename(mDir.File("src"), mDir.File("MGD"));
    CFileJoin join;
    ASSERT_TRUE(join.Initialize(mDir.Path().c_str(), "MGD", ".MGD"));
    EXPECT_EQ(join.GetMode(), CFileJoin::kModeDirectory);
    for (const auto& [host, file] : mFiles) {
        std::vector<uint8_t> data;
        // Lookups use Shift-JIS names while the files on disk carry UTF-8 names, so directory mode
        // must map between them.
        ASSERT_TRUE(join.ReadEntry(file.first.c_str(), data)) << host;
        EXPECT_EQ(std::string(data.begin(), data.end()), file.second) << host;
    }
}

TEST(Pkarc, RefusesWhatTheEngineCouldNotRead) {
    pktest::TempDir dir;
    pktest::WriteFile(dir.File("LONGERNAME.MGD"), "x");  // 14 bytes
    pktest::WriteFile(dir.File("SHORT.MGD"), "y");
    std::filesystem::create_directory(dir.File("other"));
    pktest::WriteFile(dir.File("other/short.mgd"), "z");
    const std::string out = dir.File("OUT.DAT");
    // Exit 1 shows sm2mpx10 rejects this 14-byte name, which mgcfile stores without complaint.
    EXPECT_EQ(Pkarc({"create", "--format", "sm2mpx10", out, dir.File("LONGERNAME.MGD")}), 1);
    EXPECT_EQ(Pkarc({"create", "--format", "mgcfile", out, dir.File("LONGERNAME.MGD")}), 0);
    // Names the lookup cannot tell apart.
    EXPECT_EQ(Pkarc({"create", "--format", "fjsys", dir.File("DUP.DAT"), dir.File("SHORT.MGD"),
                     dir.File("other/short.mgd")}),
              1);
    // A refused create leaves no partial archive behind.
    EXPECT_FALSE(std::filesystem::exists(dir.File("DUP.DAT")));
    // Usage mistakes (no inputs, unknown format, unknown command) exit 2; problems with the files
    // themselves exit 1.
    EXPECT_EQ(Pkarc({"create", "--format", "fjsys", out}), 2);
    EXPECT_EQ(Pkarc({"create", "--format", "zip", out, dir.File("SHORT.MGD")}), 2);
    EXPECT_EQ(Pkarc({"create", "--format", "fjsys", out, dir.File("MISSING.MGD")}), 1);
    // A file that is not an archive cannot be listed.
    EXPECT_EQ(Pkarc({"list", dir.File("SHORT.MGD")}), 1);
    EXPECT_EQ(Pkarc({"frobnicate"}), 2);
}

// What went wrong is said in words a new author recognises.
TEST(Pkarc, MissingFilesAndEmptyArchivesAreExplained) {
    pktest::TempDir dir;
    std::filesystem::create_directory(dir.File("voices"));
    struct Case {
        std::vector<std::string> args;
        const char* says;
    };
    // Each case pairs a failing command with a phrase its output must contain.
    const Case cases[] = {
        {{"list", dir.File("VOICE")}, "does not exist"},
        {{"extract", dir.File("VOICE"), dir.File("x")}, "does not exist"},
        {{"create", "--format", "fjsys", dir.File("OUT"), dir.File("MISSING.OGG")}, "MISSING.OGG does not exist"},
        {{"create", "--format", "fjsys", dir.File("VOICE"), dir.File("voices")}, "ship an empty folder named VOICE"},
        {{"create", "--format", "sm2mpx10", dir.File("VOICE"), dir.File("voices")}, "cannot open a SM2MPX10 archive"},
    };
    for (const Case& c : cases) {
        std::string out;
        EXPECT_EQ(pktest::RunTool(PKARC_PATH, c.args, &out, dir.File("err.txt")), 1) << c.says;
        EXPECT_NE(out.find(c.says), std::string::npos) << out;
        // The generic message must not replace the specific one.
        EXPECT_EQ(out.find("not a readable joined archive"), std::string::npos) << out;
    }
    // No case, not even the empty folder, leaves an archive named VOICE behind.
    EXPECT_FALSE(std::filesystem::exists(dir.File("VOICE")));
    // The folder form is what the engine reads for a game without voices.
    CFileJoin voice;
    // A folder with no files still initializes, which is why an empty archive is refused in favour
    // of it.
    EXPECT_TRUE(voice.Initialize(dir.Path().c_str(), "voices", ".OGG"));
}

TEST(Pkarc, ExtractWritesOnlyInsideTheDirectory) {
    pktest::TempDir dir;
    pktest::WriteFile(dir.File("AB.MGD"), "evil");
    pktest::WriteFile(dir.File("OK.MGD"), "fine");
    const std::string out = dir.File("OUT.DAT");
    ASSERT_EQ(Pkarc({"create", "--format", "fjsys", out, dir.File("AB.MGD"), dir.File("OK.MGD")}), 0);
    // Another tool's archive with an entry named "..".
    std::string bytes = pktest::ReadFile(out);
    // The entry name is stored as plain bytes in the archive, so it can be found and patched
    // directly.
    const size_t at = bytes.find("AB.MGD");
    ASSERT_NE(at, std::string::npos);
    // Overwriting the first three bytes of "AB.MGD" gives "..\0MGD", which reads as the name ".."
    // up to the zero byte.
    bytes.replace(at, 3, std::string("..\0", 3));
    pktest::WriteFile(out, bytes);
    // Extraction reports failure with 1 yet still writes the ordinary entry.
    EXPECT_EQ(Pkarc({"extract", out, dir.File("x")}), 1);
    EXPECT_EQ(pktest::ReadFile(dir.File("x/OK.MGD")), "fine");
    // AB.MGD in the parent directory keeps its contents, showing nothing was written outside x.
    EXPECT_EQ(pktest::ReadFile(dir.File("AB.MGD")), "evil");
}

}  // namespace
