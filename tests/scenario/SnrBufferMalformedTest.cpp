// Files the reader must refuse, and malformed parameters it must decode
// without leaving the command's parameter area.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "scenario/SnrBuffer.h"
#include "tests/scenario/SnrTestUtil.h"

namespace {

using namespace snrtest;

// Builds a file of two records, the second starting at code offset 14, with two brace lists of
// code offsets for the label table and a table. The spoilers below write into fixed offsets of
// this layout, so changing it moves what they hit.
std::vector<uint8_t> Good() { return File(Record(5, Imm(1) + Imm(2)) + Record(10000, ""), {0, 14}, {14}); }

struct BadFile {
    const char* name;
    std::function<void(std::vector<uint8_t>&)> spoil;
};

TEST(SnrBufferMalformed, RefusesWrongFiles) {
    // Marks the first label slot right after the header. codeAt skips 12 bytes (two labels and one
    // table entry), so it marks the first code byte.
    const size_t labelAt = snr::kHeaderSize;
    const size_t codeAt = snr::kHeaderSize + 12;
    const std::vector<BadFile> cases = {
        {"shorter than its header", [](auto& f) { f.resize(snr::kHeaderSize - 1); }},
        {"empty", [](auto& f) { f.clear(); }},
        {"wrong magic", [](auto& f) { f[3] ^= 1; }},
        {"negative label count", [](auto& f) { snr::WriteI32(&f[snr::kLabelCountOffset], -1); }},
        {"label table past the end", [](auto& f) { snr::WriteI32(&f[snr::kLabelCountOffset], 0x7FFFFFFF); }},
        {"negative table count", [](auto& f) { snr::WriteI32(&f[snr::kTableCountsOffset + 8], -4); }},
        {"tables past the end", [](auto& f) { snr::WriteI32(&f[snr::kTableCountsOffset + 4 * 255], 0x40000000); }},
        {"label outside the code", [=](auto& f) { snr::WriteI32(&f[labelAt], 15); }},
        {"negative label", [=](auto& f) { snr::WriteI32(&f[labelAt], -1); }},
        {"label inside a record", [=](auto& f) { snr::WriteI32(&f[labelAt], 2); }},
        {"load point inside a record", [=](auto& f) { snr::WriteI32(&f[labelAt + 8], 5); }},
        {"record past the end", [=](auto& f) { f[codeAt + 2] = 11; }},
        {"partial record at the end", [](auto& f) { f.push_back(0x10); f.push_back(0x27); }},
    };
    {
        // The unspoilt file must load, so each refusal below comes from its single spoil alone.
        CSnrBuffer buf;
        const std::vector<uint8_t> good = Good();
        ASSERT_TRUE(buf.ReadData("OK", good.data(), good.size(), "")) << "the unspoilt file";
    }
    for (const BadFile& c : cases) {
        std::vector<uint8_t> f = Good();
        c.spoil(f);
        CSnrBuffer buf;
        // After a refused ReadData the buffer must be left unloaded and finished, with command id
        // -1, so callers see nothing half read.
        buf.Initialize();
        EXPECT_FALSE(buf.ReadData("BAD", f.data(), f.size(), "")) << c.name;
        EXPECT_FALSE(buf.IsLoaded()) << c.name;
        EXPECT_TRUE(buf.IsFinish()) << c.name;
        EXPECT_EQ(buf.GetCmdID(), -1) << c.name;
    }
}

// Table 7 is not jumped through by the code, yet its entries are still bounds-checked. Entry 3
// lies inside the 14-byte record but not at its start: loading accepts it, and only
// JumpToLoadPoint refuses it. Entry 15 lies past the code, so the load fails.
TEST(SnrBufferMalformed, UnusedTablesNeedOnlyLieInTheCode) {
    pksc::MsdImage image;
    const std::string code = Record(5, Imm(1) + Imm(2));
    image.code.assign(code.begin(), code.end());
    image.tables[7] = {3, 14};
    std::vector<uint8_t> f = image.Build(nullptr);
    CSnrBuffer buf;
    EXPECT_TRUE(buf.ReadData("T", f.data(), f.size(), ""));
    EXPECT_EQ(buf.GetTableEntry(7, 0), 3);
    EXPECT_FALSE(buf.JumpToLoadPoint(7, 0)) << "not a command start";
    image.tables[7] = {15};
    f = image.Build(nullptr);
    EXPECT_FALSE(buf.ReadData("T", f.data(), f.size(), ""));
}

TEST(SnrBufferMalformed, TruncatedParametersStayInsideTheirArea) {
    // Each record's area ends inside its last parameter; the next record
    // follows, so reading past the area would read its bytes.
    const std::string after = Record(5, Imm(0x11111111) + Imm(0x22222222));
    // Each area starts with a whole Imm(1), so at least two parameters are counted. The cut
    // parameter must decode to neither the next record's 0x11111111 nor a string holding its 0x11
    // bytes.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"immediate", Imm(7).substr(0, 3)},
        {"variable", Var(3).substr(0, 4)},
        {"string variable", StrVar(3).substr(0, 2)},
        {"string without terminator", "\x03" "abc"},
        {"expression without end item", Expr({{0, 5}, {0, 6}, {2, 0}}, false).substr(0, 22)},
        {"type byte alone", "\x01"},
        {"unknown type", "\x09\x09"},
    };
    for (const auto& [name, area] : cases) {
        CSnrBuffer buf;
        const std::vector<uint8_t> f = File(Record(5, Imm(1) + area) + after);
        ASSERT_TRUE(buf.ReadData("T", f.data(), f.size(), "")) << name;
        int32_t count = 0;
        for (SnrParam p = buf.GetParam(); p; p = buf.NextParam(p)) {
            ++count;
            const int32_t v = buf.GetValueParam(p);
            EXPECT_NE(v, 0x11111111) << name;
            const std::string s = buf.GetStringParam(p);
            EXPECT_EQ(s.find('\x11'), std::string::npos) << name;
        }
        // NextParam must stop at the same count GetNumParam reports, even for the broken last
        // parameter.
        EXPECT_EQ(count, buf.GetNumParam()) << name;
        EXPECT_GE(count, 2) << name;
        // The following record must still start where the cut area ends, so the record's stated
        // size, not where decoding stopped, bounds the command.
        buf.NextCommand();
        EXPECT_EQ(buf.GetValueParam(buf.GetParam()), 0x11111111) << name;
    }
}

TEST(SnrBufferMalformed, PartialExpressionItemsAreIgnored) {
    CSnrBuffer buf;
    // Three expression items without an end item, then three bytes too short for another item.
    const std::string area = Expr({{0, 5}, {0, 6}, {2, 0}}, false) + "\x01\x02\x03";
    const std::vector<uint8_t> f = File(Record(5, area));
    ASSERT_TRUE(buf.ReadData("T", f.data(), f.size(), ""));
    // The value 11 comes from the items 5 and 6; the trailing partial item adds nothing and is not
    // counted as a parameter.
    EXPECT_EQ(buf.GetValueParam(buf.GetParam()), 11);
    EXPECT_EQ(buf.GetNumParam(), 1);
}

}  // namespace
