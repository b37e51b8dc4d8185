// The name order of archives, format detection and the archive layout.

#include "resources/ArchiveFormat.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

namespace {

// Reduces a comparison result to -1, 0 or 1, so each case states only the order and not the size
// of the difference that CompareArchiveNames returns.
int Sign(int v) {
    return v < 0 ? -1 : v > 0 ? 1 : 0;
}

TEST(CompareArchiveNames, WordSortOrder) {
    struct Case {
        const char* a;
        const char* b;
        int expected;
    };
    // Taken together, the cases pin one total order: punctuation among itself by code, then
    // digits, then letters compared without case, then bytes of 0x80 and above. A prefix sorts
    // before any longer name, so the empty name comes first.
    const Case cases[] = {
        {"GAME_P.MGD", "game_p.mgd", 0},    // case does not matter
        {"A", "A0", -1},                    // a prefix first
        {"_", "0", -1},                     // punctuation before digits
        {".", "_", -1},                     // punctuation in code order
        {"9", "A", -1},                     // digits before letters
        {"A_B.MGD", "A1.MGD", -1},          // '_' before digits (plain case folding puts it after)
        {"A.MGD", "A_B.MGD", -1},           // '.' before '_'
        {"A.MGD", "A0.MGD", -1},            // '.' before digits
        {"AB.MGD", "a_.MGD", 1},            // letters after punctuation
        {"Z", "\xB1", -1},                  // half-width katakana after ASCII
        {"Z", "\x83" "A", -1},              // double-byte characters after ASCII
        {"\x83" "e\x83X\x83g", "\x83" "E\x83X\x83g", 1},  // trail bytes are not folded
        {"\x83" "e\x83X\x83g", "\x83" "e\x83X\x83g", 0},
        {"BG01", "BG1", -1},
        {"", "A", -1},
        {"", "", 0},
    };
    // Each pair is checked in both directions. Swapping a and b must flip the sign, so an order
    // that holds in one direction only still fails.
    for (const Case& c : cases) {
        EXPECT_EQ(Sign(CompareArchiveNames(c.a, c.b)), c.expected) << c.a << " vs " << c.b;
        EXPECT_EQ(Sign(CompareArchiveNames(c.b, c.a)), -c.expected) << c.b << " vs " << c.a;
    }
}

// A single sort over names of every class. The expected list puts "a_b.MGD" before "A1.MGD"
// because '_' sorts before digits. "10.MGD" comes before "2.MGD" because digits compare byte by
// byte, not as numbers.
TEST(CompareArchiveNames, SortsMixedNamesIntoOneOrder) {
    std::vector<ArchiveEntryInfo> entries;
    for (const char* n : {"b.MGD", "A1.MGD", "_SYS.MGD", "a_b.MGD", "A.MGD", "10.MGD", "2.MGD", "\x83" "A.MGD"}) {
        entries.push_back({n, 0});
    }
    SortArchiveEntries(entries);
    std::vector<std::string> names;
    for (const ArchiveEntryInfo& e : entries) names.push_back(e.name);
    const std::vector<std::string> expected = {"_SYS.MGD", "10.MGD", "2.MGD",  "A.MGD",
                                               "a_b.MGD",  "A1.MGD", "b.MGD", "\x83" "A.MGD"};
    EXPECT_EQ(names, expected);
}

// The magic is nine bytes here only so that each eight-byte string literal keeps room for its own
// terminating NUL.
TEST(DetectArchiveFormat, Magics) {
    struct Case {
        const char magic[9];
        int32_t format;
    };
    const Case cases[] = {
        {"FJSYS\0\0\0", kArchiveFJSYS},
        {"FJSYS\0AB", kArchiveFJSYS},  // bytes 6 and 7 are free
        {"FJSYSX\0\0", kArchiveNone},  // the sixth byte must be NUL
        {"SM2MPX10", kArchiveSM2MPX10},
        {"SM2MPX1\0", kArchiveNone},
        {"MGCFILE\0", kArchiveMGCFILE},
        {"MGCFILEX", kArchiveNone},
        {"\0\0\0\0\0\0\0\0", kArchiveNone},
    };
    for (const Case& c : cases) {
        // Only the first eight bytes reach DetectArchiveFormat. The literal's terminator is left
        // out, so detection never sees a ninth byte.
        uint8_t magic[8];
        std::memcpy(magic, c.magic, 8);
        EXPECT_EQ(DetectArchiveFormat(magic), c.format) << c.magic;
    }
}

// The SM2MPX10 limit is 12 bytes. The MGCFILE limit is 19, one byte under its 20-byte name field.
// FJSYS takes 300 bytes but refuses an empty name, "..", either separator and an embedded NUL.
TEST(CheckArchiveName, FormatLimits) {
    struct Case {
        int32_t format;
        std::string name;
        bool ok;
    };
    const Case cases[] = {
        {kArchiveSM2MPX10, "ABCDEFGH.MGD", true},  // 12 bytes fill the field
        {kArchiveSM2MPX10, "ABCDEFGHI.MGD", false},
        {kArchiveMGCFILE, std::string(19, 'A'), true},
        {kArchiveMGCFILE, std::string(20, 'A'), false},
        {kArchiveFJSYS, std::string(300, 'A'), true},
        {kArchiveFJSYS, "", false},
        {kArchiveFJSYS, "..", false},
        {kArchiveFJSYS, "A/B", false},
        {kArchiveFJSYS, "A\\B", false},
        {kArchiveFJSYS, std::string("A\0B", 3), false},
        {kArchiveFJSYS, "\x95\\.MGD", true},  // '\' as a trail byte is no separator
    };
    for (const Case& c : cases) {
        std::string why;
        EXPECT_EQ(CheckArchiveName(c.format, c.name, why), c.ok) << c.name;
        // why is filled exactly when a name is refused and left empty when it is accepted, so the
        // message can serve as the failure flag.
        EXPECT_EQ(why.empty(), c.ok) << c.name;
    }
}

// Refusals, in order: no entries at all, names equal apart from case, entries not in
// CompareArchiveNames order, a size that needs more than 32 bits, and no known format. The header
// is checked to stay empty after the last of these.
TEST(LayoutArchive, RefusesWhatTheReaderCouldNotFind) {
    std::vector<uint8_t> header;
    std::vector<uint64_t> offsets;
    std::string why;
    EXPECT_FALSE(LayoutArchive(kArchiveFJSYS, {}, header, offsets, why));
    // Names that compare equal would make one entry unreachable.
    EXPECT_FALSE(LayoutArchive(kArchiveFJSYS, {{"A.MGD", 1}, {"a.mgd", 1}}, header, offsets, why));
    EXPECT_FALSE(LayoutArchive(kArchiveFJSYS, {{"B.MGD", 1}, {"A.MGD", 1}}, header, offsets, why));
    EXPECT_FALSE(LayoutArchive(kArchiveFJSYS, {{"A.MGD", 0x100000000ull}}, header, offsets, why));
    EXPECT_FALSE(LayoutArchive(kArchiveNone, {{"A.MGD", 1}}, header, offsets, why));
    EXPECT_TRUE(header.empty());
}

// SM2MPX10 has a 32-byte header and 20-byte records. Data therefore starts at 32 + 2 * 20 = 72,
// and B follows A's 3 bytes at 75. Within a record, the offset sits at byte 12 and the size at
// byte 16.
TEST(LayoutArchive, FieldsOfEachFormat) {
    const std::vector<ArchiveEntryInfo> entries = {{"A.MGD", 3}, {"B.MGD", 5}};
    std::vector<uint8_t> h;
    std::vector<uint64_t> off;
    std::string why;

    ASSERT_TRUE(LayoutArchive(kArchiveSM2MPX10, entries, h, off, why)) << why;
    ASSERT_EQ(h.size(), 32u + 2 * 20);
    EXPECT_EQ(std::string(h.begin(), h.begin() + 8), "SM2MPX10");
    EXPECT_EQ(h[8], 2);
    EXPECT_EQ(off, (std::vector<uint64_t>{72, 75}));
    EXPECT_EQ(h[32 + 20 + 12], 75);  // second entry's offset
    EXPECT_EQ(h[32 + 20 + 16], 5);   // and size

    // MGCFILE uses 32-byte records, with the entry count at byte 12 and an entry's size at byte 20
    // of its record. The 99 at byte 24 is B's data offset: 32 + 2 * 32 + 3.
    ASSERT_TRUE(LayoutArchive(kArchiveMGCFILE, entries, h, off, why)) << why;
    ASSERT_EQ(h.size(), 32u + 2 * 32);
    EXPECT_EQ(std::string(h.begin(), h.begin() + 8), std::string("MGCFILE\0", 8));
    EXPECT_EQ(h[12], 2);
    EXPECT_EQ(h[32 + 32 + 20], 5);
    EXPECT_EQ(h[32 + 32 + 24], 99);

    // FJSYS has an 84-byte header, 16-byte records and a name block "A.MGD\0B.MGD\0" of 12 bytes.
    // Data starts at 84 + 32 + 12 = 128 and B at 131. The second name begins 6 bytes into the
    // block.
    ASSERT_TRUE(LayoutArchive(kArchiveFJSYS, entries, h, off, why)) << why;
    ASSERT_EQ(h.size(), 84u + 2 * 16 + 12);
    EXPECT_EQ(std::string(h.begin(), h.begin() + 8), std::string("FJSYS\0\0\0", 8));
    EXPECT_EQ(h[12], 12);  // name block
    EXPECT_EQ(h[16], 2);
    EXPECT_EQ(h[84 + 16], 6);  // second name's offset in the block
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&h[84 + 32 + 6])), "B.MGD");
    EXPECT_EQ(off, (std::vector<uint64_t>{128, 131}));
}

// A format name must match whole, in any case. A name one letter short or one letter long gives
// kArchiveNone.
TEST(ArchiveFormatFromName, AnyCase) {
    EXPECT_EQ(ArchiveFormatFromName("fjsys"), kArchiveFJSYS);
    EXPECT_EQ(ArchiveFormatFromName("SM2MPX10"), kArchiveSM2MPX10);
    EXPECT_EQ(ArchiveFormatFromName("MgcFile"), kArchiveMGCFILE);
    EXPECT_EQ(ArchiveFormatFromName("mgcfil"), kArchiveNone);
    EXPECT_EQ(ArchiveFormatFromName("mgcfilex"), kArchiveNone);
}

}  // namespace
