// Joined archives and loose directories read through CFileJoin.

#include "resources/FileJoin.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "platform/Files.h"
#include "tests/resources/ArchiveFixture.h"
#include "tests/support/TestSupport.h"

namespace {

using pktest::Files;

// The entries include a name that fills the SM2MPX10 field and a pair ("a_b", "A1") that plain
// case folding would order the other way round. There are also binary contents with a NUL byte and
// an empty file.
const Files kFiles = {
    {"GAME_P.MGD", "game picture"},
    {"A1.MGD", "a-one"},
    {"a_b.MGD", "under"},
    {"ABCDEFGH.MGD", "twelve bytes"},  // fills the SM2MPX10 name field
    {"ZZ.MGD", std::string("\0\1\2\3", 4)},
    {"EMPTY.MGD", ""},
};

// Run once for each of the three archive formats. Each test writes its archive as the file "MGD"
// in a fresh directory, then opens it through Initialize.
class ArchiveTest : public ::testing::TestWithParam<int32_t> {
protected:
    // Writes `bytes` as the archive "MGD" and opens it.
    bool Load(const std::string& bytes, const char* defaultExt = ".MGD") {
        // defaultExt is what names given without an extension are completed with, as
        // NamesCompleteAndIgnoreCase shows.
        pktest::WriteFile(mDir.File("MGD"), bytes);
        return mJoin.Initialize(mDir.Path().c_str(), "MGD", defaultExt);
    }
    // Returns the whole entry, or the markers "<missing>" and "<short>", which stand out from any
    // real contents in a failed EXPECT_EQ. An empty entry skips Read entirely, so Read is never
    // asked for zero bytes.
    std::string ReadAll(const char* name) {
        if (!mJoin.Open(name)) return "<missing>";
        std::string data(mJoin.GetSize(), '\0');
        const uint32_t got = data.empty() ? 0 : mJoin.Read(data.data(), static_cast<uint32_t>(data.size()));
        mJoin.Close();
        // Read reports the count only when every requested byte arrived, so any other value is
        // treated as a short read.
        return got == data.size() ? data : "<short>";
    }

    pktest::TempDir mDir;
    CFileJoin mJoin;
};

// Also checks that a file with an archive magic switches the join into archive mode with the
// detected format.
TEST_P(ArchiveTest, EveryEntryReadsBack) {
    ASSERT_TRUE(Load(pktest::MakeArchive(GetParam(), kFiles)));
    EXPECT_EQ(mJoin.GetMode(), CFileJoin::kModeArchive);
    EXPECT_EQ(mJoin.GetFormat(), GetParam());
    for (const auto& [name, data] : kFiles) EXPECT_EQ(ReadAll(name.c_str()), data) << name;
}

// Both the case of the name and the missing ".MGD" are tolerated, in every combination.
TEST_P(ArchiveTest, NamesCompleteAndIgnoreCase) {
    ASSERT_TRUE(Load(pktest::MakeArchive(GetParam(), kFiles)));
    for (const char* name : {"GAME_P.MGD", "game_p.mgd", "GAME_P", "game_p"}) {
        EXPECT_EQ(ReadAll(name), "game picture") << name;
    }
    // A name with an extension is used as given.
    EXPECT_FALSE(mJoin.Open("GAME_P.PNG"));
}

// The probes sort before every entry, after every entry, and between two neighbours. Each miss
// must also leave the size at 0 and make FileSearch return -1.
TEST_P(ArchiveTest, MissesAtBothEndsAndBetween) {
    ASSERT_TRUE(Load(pktest::MakeArchive(GetParam(), kFiles)));
    for (const char* name : {"!", "0000", "AA", "\xFC\xFC\xFC", "zzzz", "GAME_Q"}) {
        EXPECT_FALSE(mJoin.Open(name)) << name;
        EXPECT_EQ(mJoin.GetSize(), 0u);
        EXPECT_EQ(mJoin.FileSearch(name, false), -1);
    }
}

// A failed Open drops the entry opened before it: the size reads 0 and Read returns nothing.
TEST_P(ArchiveTest, SizeIsZeroAfterCloseOrFailedOpen) {
    ASSERT_TRUE(Load(pktest::MakeArchive(GetParam(), kFiles)));
    ASSERT_TRUE(mJoin.Open("A1"));
    EXPECT_EQ(mJoin.GetSize(), 5u);
    mJoin.Close();
    EXPECT_EQ(mJoin.GetSize(), 0u);
    ASSERT_TRUE(mJoin.Open("A1"));
    EXPECT_FALSE(mJoin.Open("NOPE"));
    EXPECT_EQ(mJoin.GetSize(), 0u);
    char byte;
    EXPECT_EQ(mJoin.Read(&byte, 1), 0u);
}

// OpenMulti gives a second, independent view of an entry. The caller reads it through the handle
// at the begin offset and closes the handle itself. The current entry's position, 4 bytes into
// "game picture", carries on unchanged afterwards.
TEST_P(ArchiveTest, StreamsLeaveTheCurrentEntryAlone) {
    ASSERT_TRUE(Load(pktest::MakeArchive(GetParam(), kFiles)));
    ASSERT_TRUE(mJoin.Open("GAME_P"));
    char head[4];
    ASSERT_EQ(mJoin.Read(head, 4), 4u);

    FileJoinStream stream = mJoin.OpenMulti("a_b");
    ASSERT_TRUE(stream.IsOpen());
    EXPECT_EQ(mJoin.GetSizeMulti(stream), 5u);
    const int32_t file = mJoin.GetHandleMulti(stream);
    ASSERT_NE(file, -1);
    std::string data(5, '\0');
    EXPECT_EQ(platform::ReadFileAt(file, static_cast<int64_t>(mJoin.GetBeginOffsetMulti64(stream)), data.data(), 5), 5);
    EXPECT_EQ(data, "under");
    platform::CloseFile(file);

    char rest[8];
    ASSERT_EQ(mJoin.Read(rest, 8), 8u);
    EXPECT_EQ(std::string(rest, 8), " picture");
    EXPECT_EQ(mJoin.GetSize(), 12u);
    EXPECT_FALSE(mJoin.OpenMulti("NOPE").IsOpen());
}

// In FJSYS the records point into a separate name block, so moving only the records still leaves
// every name readable. Lookups must then find entries without relying on sorted order.
TEST_P(ArchiveTest, UnsortedTablesStillFindEveryEntry) {
    // Another tool's collation: entries in reverse order.
    std::string bytes = pktest::MakeArchive(GetParam(), kFiles);
    ASSERT_TRUE(Load(bytes));
    const int32_t count = mJoin.GetEntryCount();
    // SM2MPX10 and MGCFILE both put their first record at byte 32.
    const uint32_t header = GetParam() == kArchiveFJSYS ? kFJSYSHeaderSize : 32;
    const uint32_t record = GetParam() == kArchiveFJSYS ? kFJSYSRecordSize
                            : GetParam() == kArchiveMGCFILE ? kMGCFILERecordSize
                                                            : kSM2MPX10RecordSize;
    std::string reversed = bytes;
    for (int32_t i = 0; i < count; ++i) {
        // Record i receives the bytes of record count - 1 - i from the untouched copy. With 6
        // entries, records 0 and 5 swap, 1 and 4 swap, and 2 and 3 swap.
        reversed.replace(header + record * i, record, bytes, header + record * (count - 1 - i), record);
    }
    ASSERT_TRUE(Load(reversed));
    for (const auto& [name, data] : kFiles) EXPECT_EQ(ReadAll(name.c_str()), data) << name;
    // "AA" would lie between two entries in a sorted table, so a miss must still be reported in
    // the reversed one.
    EXPECT_FALSE(mJoin.Open("AA"));
}

// The format name labels each instance, so a failure shows which layout broke.
INSTANTIATE_TEST_SUITE_P(Formats, ArchiveTest, ::testing::Values(kArchiveFJSYS, kArchiveSM2MPX10, kArchiveMGCFILE),
                         [](const auto& c) { return std::string(ArchiveFormatName(c.param)); });

class ArchiveEdgeTest : public ::testing::Test {
protected:
    bool Load(const std::string& bytes) {
        pktest::WriteFile(mDir.File("MGD"), bytes);
        return mJoin.Initialize(mDir.Path().c_str(), "MGD", ".MGD");
    }
    pktest::TempDir mDir;
    CFileJoin mJoin;
};

// A 12-byte name fills the field with no NUL after it. The size and the offset that follow it in
// the record must still read correctly, and the offset must point at "twelve bytes" in the file.
TEST_F(ArchiveEdgeTest, TwelveByteNameLeavesItsOffsetAlone) {
    ASSERT_TRUE(Load(pktest::MakeArchive(kArchiveSM2MPX10, kFiles)));
    const int32_t index = mJoin.FileSearch("ABCDEFGH.MGD", true);
    ASSERT_GE(index, 0);
    const char* name;
    uint64_t offset;
    uint32_t size;
    ASSERT_TRUE(mJoin.GetEntry(index, name, offset, size));
    EXPECT_STREQ(name, "ABCDEFGH.MGD");
    EXPECT_EQ(size, 12u);
    const std::string file = pktest::ReadFile(mDir.File("MGD"));
    EXPECT_EQ(file.substr(offset, size), "twelve bytes");
    // A name longer than the field does not match its first 12 bytes.
    EXPECT_EQ(mJoin.FileSearch("ABCDEFGH.MGDX", true), -1);
}

// Each damaged copy must fail Initialize, leave the join with no mode, and leave no entry
// openable.
TEST_F(ArchiveEdgeTest, RejectedHeaders) {
    const std::string fjsys = pktest::MakeArchive(kArchiveFJSYS, kFiles);
    const std::string sm2 = pktest::MakeArchive(kArchiveSM2MPX10, kFiles);
    const std::string mgc = pktest::MakeArchive(kArchiveMGCFILE, kFiles);
    struct Case {
        const char* what;
        std::string bytes;
    };
    std::vector<Case> cases;
    // Takes s by value, so each case damages its own copy and the three fixtures stay intact.
    auto with = [](std::string s, size_t at, uint32_t v) {
        pktest::PutU32(s, at, v);
        return s;
    };
    cases.push_back({"empty file", ""});
    cases.push_back({"magic only", "FJSYS"});
    // Keeps the rest of a valid FJSYS file, so only the eight-byte magic is unknown.
    cases.push_back({"unknown magic", "PKARCHIV" + fjsys.substr(8)});
    {
        std::string s = fjsys;
        s[5] = 'X';  // "FJSYSX": not FJSYS, and nothing else
        cases.push_back({"FJSYS with a non-NUL sixth byte", s});
    }
    // The count lives at byte 16 in FJSYS, byte 8 in SM2MPX10 and byte 12 in MGCFILE, as the
    // layout test also shows.
    cases.push_back({"FJSYS count 0", with(fjsys, 16, 0)});
    cases.push_back({"SM2MPX10 count 0", with(sm2, 8, 0)});
    cases.push_back({"MGCFILE count 0", with(mgc, 12, 0)});
    // 0xFFFFFFFF is -1 when the count is read as a signed 32-bit value.
    cases.push_back({"negative count", with(fjsys, 16, 0xFFFFFFFF)});
    cases.push_back({"count past the file", with(sm2, 8, 1000)});
    cases.push_back({"huge count", with(mgc, 12, 0x7FFFFFFF)});
    // Byte 12 of an FJSYS header holds the size of the name block.
    cases.push_back({"name block past the file", with(fjsys, 12, 0x10000000)});
    // 84 + 16 is the second record, whose first field is its offset into the name block.
    cases.push_back({"name offset past the block", with(fjsys, 84 + 16, 5000)});
    {
        std::string s = mgc;
        // Bytes 32 to 51 are the first MGCFILE record's name field.
        std::fill(s.begin() + 32, s.begin() + 52, 'A');  // no NUL in the 20-byte name
        cases.push_back({"MGCFILE name without terminator", s});
    }
    // 60 bytes stop inside the 84-byte FJSYS header. 50 bytes stop inside the SM2MPX10 record
    // table, which runs from 32 to 32 + 6 * 20 = 152.
    cases.push_back({"header cut short", fjsys.substr(0, 60)});
    cases.push_back({"table cut short", sm2.substr(0, 50)});
    for (const Case& c : cases) {
        EXPECT_FALSE(Load(c.bytes)) << c.what;
        EXPECT_EQ(mJoin.GetMode(), CFileJoin::kModeNone) << c.what;
        EXPECT_FALSE(mJoin.Open("A1")) << c.what;
    }
}

// Bytes 6 and 7 of an FJSYS magic play no part in detection.
TEST_F(ArchiveEdgeTest, FJSYSFreeMagicBytes) {
    std::string s = pktest::MakeArchive(kArchiveFJSYS, kFiles);
    s[6] = 'Q';
    s[7] = 'R';
    ASSERT_TRUE(Load(s));
    EXPECT_EQ(mJoin.GetFormat(), kArchiveFJSYS);
}

// The name block "A.MGD\0B.MGD\0" is 12 bytes; dropping its last byte leaves 11. The block size at
// byte 12 becomes 11, and each record's data offset at byte 8 moves back by one, from 128 and 129
// to 127 and 128.
TEST_F(ArchiveEdgeTest, LastFJSYSNameWithoutTerminator) {
    const std::string s = pktest::MakeArchive(kArchiveFJSYS, {{"A.MGD", "a"}, {"B.MGD", "b"}});
    // Drop the last NUL of the name block: the block ends in "B.MGD".
    std::string cut = s.substr(0, 84 + 32 + 11) + s.substr(84 + 32 + 12);
    pktest::PutU32(cut, 12, 11);
    pktest::PutU32(cut, 84 + 8, 84 + 32 + 11);
    pktest::PutU32(cut, 84 + 16 + 8, 84 + 32 + 12);
    ASSERT_TRUE(Load(cut));
    std::vector<uint8_t> data;
    ASSERT_TRUE(mJoin.ReadEntry("B", data));
    EXPECT_EQ(std::string(data.begin(), data.end()), "b");
}

TEST_F(ArchiveEdgeTest, EntryPastTheEndFailsAlone) {
    std::string s = pktest::MakeArchive(kArchiveMGCFILE, {{"A.MGD", "aaaa"}, {"B.MGD", "bbbb"}});
    // Byte 20 of MGCFILE record 1 is B's size. B's data is the last 4 bytes of the file, so 5 runs
    // one byte past the end.
    pktest::PutU32(s, 32 + 32 + 20, 5);  // B claims one byte more than the file has
    ASSERT_TRUE(Load(s));
    EXPECT_FALSE(mJoin.Open("B"));
    EXPECT_EQ(mJoin.GetSize(), 0u);
    EXPECT_FALSE(mJoin.OpenMulti("B").IsOpen());
    std::vector<uint8_t> data;
    EXPECT_TRUE(mJoin.ReadEntry("A", data));
    // An offset far past the end.
    pktest::PutU32(s, 32 + 32 + 20, 4);
    // Byte 28 of the record is B's data offset. A value with the top bit set lies far past this
    // small file.
    pktest::PutU32(s, 32 + 32 + 28, 0x80000000);
    ASSERT_TRUE(Load(s));
    EXPECT_FALSE(mJoin.Open("B"));
}

// The archive file itself is found whatever the case of its name on disk.
TEST_F(ArchiveEdgeTest, ArchiveNameInAnotherCase) {
    pktest::WriteFile(mDir.File("mgd"), pktest::MakeArchive(kArchiveFJSYS, kFiles));
    ASSERT_TRUE(mJoin.Initialize(mDir.Path().c_str(), "MGD", ".MGD"));
    EXPECT_TRUE(mJoin.Open("A1"));
}

// Without an archive, Initialize fails and Open finds nothing. Release may be called any number of
// times, and a default stream has no handle.
TEST_F(ArchiveEdgeTest, MissingArchiveAndRepeatedRelease) {
    EXPECT_FALSE(mJoin.Initialize(mDir.Path().c_str(), "MGD", ".MGD"));
    EXPECT_FALSE(mJoin.Open("A1"));
    mJoin.Release();
    mJoin.Release();
    FileJoinStream none;
    EXPECT_EQ(mJoin.GetHandleMulti(none), -1);
}

// Loose files go in the subdirectory "MGD". SECRET.MGD sits one level up, where no request may
// reach it.
class DirectoryTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::filesystem::create_directory(mDir.File("MGD"));
        pktest::WriteFile(mDir.File("MGD/GAME_P.MGD"), "game picture");
        pktest::WriteFile(mDir.File("MGD/lower.mgd"), "lower");
        // A Japanese name stored as UTF-8 and one stored as its Shift-JIS bytes.
        pktest::WriteFile(mDir.File("MGD/\xE3\x83\x86\xE3\x82\xB9\xE3\x83\x88.MGD"), "utf8");
        pktest::WriteFile(mDir.File("MGD/\x83\x41.MGD"), "raw");
        pktest::WriteFile(mDir.File("SECRET.MGD"), "outside");
        ASSERT_TRUE(mJoin.Initialize(mDir.Path().c_str(), "MGD", ".MGD"));
    }
    pktest::TempDir mDir;
    CFileJoin mJoin;
};

// The directory holds one file named in UTF-8 and one named with raw bytes. A two-byte request
// finds the UTF-8 file; the raw bytes find their own file.
TEST_F(DirectoryTest, LooseFilesByName) {
    EXPECT_EQ(mJoin.GetMode(), CFileJoin::kModeDirectory);
    struct Case {
        const char* name;
        const char* data;
    };
    const Case cases[] = {
        {"GAME_P", "game picture"},
        {"game_p.mgd", "game picture"},
        {"LOWER", "lower"},
        {"\x83" "e\x83X\x83g", "utf8"},
        {"\x83" "A", "raw"},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> data;
        ASSERT_TRUE(mJoin.ReadEntry(c.name, data)) << c.name;
        EXPECT_EQ(std::string(data.begin(), data.end()), c.data) << c.name;
    }
    // Shift-JIS trail bytes are not letters: "テスト" with a folded trail byte is another name.
    EXPECT_FALSE(mJoin.Open("\x83" "E\x83X\x83g"));
}

// The requests try every form of escape: a parent reference, an absolute path, an escape nested
// under a subdirectory, a backslash, a drive letter, and the empty name.
TEST_F(DirectoryTest, NamesLeavingTheDirectoryAreRefused) {
    for (const char* name : {"../SECRET", "../SECRET.MGD", "/etc/passwd", "sub/../../SECRET.MGD", "..\\SECRET.MGD",
                             "C:\\SECRET.MGD", ""}) {
        EXPECT_FALSE(mJoin.Open(name)) << name;
        EXPECT_FALSE(mJoin.OpenMulti(name).IsOpen()) << name;
    }
}

// In directory mode a stream begins at offset 0 of the loose file. Its handle is handed over once
// and then reads -1. CloseMulti releases a stream that is never used.
TEST_F(DirectoryTest, SizeAndStreams) {
    ASSERT_TRUE(mJoin.Open("GAME_P"));
    EXPECT_EQ(mJoin.GetSize(), 12u);
    mJoin.Close();
    EXPECT_EQ(mJoin.GetSize(), 0u);

    FileJoinStream stream = mJoin.OpenMulti("LOWER");
    ASSERT_TRUE(stream.IsOpen());
    EXPECT_EQ(mJoin.GetBeginOffsetMulti64(stream), 0u);
    EXPECT_EQ(mJoin.GetSizeMulti(stream), 5u);
    const int32_t file = mJoin.GetHandleMulti(stream);
    ASSERT_NE(file, -1);
    EXPECT_EQ(mJoin.GetHandleMulti(stream), -1);  // handed over once
    char buf[5];
    EXPECT_EQ(platform::ReadFileAt(file, 0, buf, 5), 5);
    platform::CloseFile(file);

    FileJoinStream unused = mJoin.OpenMulti("GAME_P");
    ASSERT_TRUE(unused.IsOpen());
    mJoin.CloseMulti(unused);
    EXPECT_FALSE(unused.IsOpen());
}

// A 9-byte read with only 8 bytes left returns 0 and leaves the position where it was, so the next
// 8-byte read still yields " picture".
TEST_F(DirectoryTest, ReadsContinueAndStopAtTheEnd) {
    ASSERT_TRUE(mJoin.Open("GAME_P"));
    char part[4];
    ASSERT_EQ(mJoin.Read(part, 4), 4u);
    EXPECT_EQ(std::string(part, 4), "game");
    char rest[9];
    EXPECT_EQ(mJoin.Read(rest, 9), 0u);  // one byte more than is left: a failed read
    ASSERT_EQ(mJoin.Read(rest, 8), 8u);
    EXPECT_EQ(std::string(rest, 8), " picture");
}

}  // namespace
