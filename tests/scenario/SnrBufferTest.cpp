// The reader on files compiled from source: indexing, scrambling, parameter
// decoding, expressions, set-up entries and the read-state record.

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "scenario/SnrBuffer.h"
#include "tests/scenario/SnrTestUtil.h"
#include "tests/support/FakeMainWindow.h"
#include "tests/support/TestSupport.h"

namespace {

using snrtest::Compile;

// A reader whose files come from a map of names to bytes.
class CServedSnrBuffer : public CSnrBuffer {
public:
    std::map<std::string, std::vector<uint8_t>> files;
    std::string title = "Pelkora";

    CServedSnrBuffer() {
        SetFileSource([this](const char* name, std::vector<uint8_t>& data, std::string& t) {
            auto it = files.find(name);
            if (it == files.end()) return false;
            data = it->second;
            t = title;
            return true;
        });
    }
};

// A reader with its variables: integer variable i holds 100 + i; string
// variable i holds "s<i>" unless a test sets it.
struct Reader {
    CServedSnrBuffer buf;
    int32_t values[snr::kIntVarCount];
    char strings[snr::kStrVarCount][snr::kStrVarSize] = {};

    Reader() {
        buf.Initialize();
        for (int32_t i = 0; i < snr::kIntVarCount; ++i) values[i] = 100 + i;
        for (int32_t i = 0; i < snr::kStrVarCount; ++i) std::snprintf(strings[i], sizeof strings[i], "s%d", i);
        buf.SetValList(values);
        for (int32_t i = 0; i < snr::kStrVarCount; ++i) buf.SetStrList(i, strings[i]);
    }
    bool Load(const std::vector<uint8_t>& bytes, const char* title = "Pelkora") {
        return buf.ReadData("TEST", bytes.data(), bytes.size(), title);
    }
    SnrParam Param(int32_t index) {
        SnrParam p = buf.GetParam();
        for (int32_t i = 0; i < index && p; ++i) p = buf.NextParam(p);
        return p;
    }
    int32_t Value(int32_t index) { return buf.GetValueParam(Param(index)); }
    std::string Text(int32_t index) { return buf.GetStringParam(Param(index)); }
};

// Every command's id and decoded parameters, as one text.
std::string Walk(Reader& r) {
    std::string out;
    for (r.buf.SeekBegin(0); !r.buf.IsFinish(); r.buf.NextCommand()) {
        out += std::to_string(r.buf.GetCmdID()) + ":";
        for (SnrParam p = r.buf.GetParam(); p; p = r.buf.NextParam(p)) {
            out += r.buf.IsStringParam(p) ? "[" + std::string(r.buf.GetStringParam(p)) + "]"
                                          : std::to_string(r.buf.GetValueParam(p));
            out += ",";
        }
        out += "\n";
    }
    return out;
}

constexpr const char kSample[] =
    "*top\n"
    "+begin\n"
    "MOV 5, 3 * ($7 + 1)\n"
    "MSG 1, 0, \"\", \"A&B {@2}\"\n"
    "+second\n"
    "IF $5, \"<=\", 400, *top\n"
    "IMREAD 0, @4\n"
    "END\n";

TEST(SnrBuffer, IndexesACompiledFile) {
    Reader r;
    ASSERT_TRUE(r.Load(Compile(kSample)));
    EXPECT_STREQ(r.buf.GetName(), "TEST");
    EXPECT_EQ(r.buf.GetLabelCount(), 1);
    EXPECT_EQ(r.buf.GetTableCount(0), 2);
    // The position right after Read is the first command: the code base's offset in the file, not 0.
    const int32_t codeBase = static_cast<int32_t>(snr::kHeaderSize + 4 * 3);
    EXPECT_EQ(r.buf.GetPos(), codeBase);
    EXPECT_EQ(static_cast<int32_t>(r.buf.GetCodeBase()), codeBase);
    EXPECT_EQ(Walk(r), "5:5,324,\n1000:1,0,[],[A&B s2],\n6:105,[<=],400,0,\n100:0,[s4],\n10000:\n");
    EXPECT_TRUE(r.buf.IsFinish());
    EXPECT_EQ(r.buf.GetCmdID(), -1);
    EXPECT_EQ(r.buf.GetParam(), nullptr);
    EXPECT_EQ(r.buf.GetNumParam(), 0);
}

TEST(SnrBuffer, ScrambledAndPlainFilesReadTheSame) {
    const std::vector<uint8_t> plain = Compile(kSample);
    const std::string title = pktest::Sjis("ペルコラ物語");
    const std::vector<uint8_t> scrambled = Compile(kSample, title.c_str());
    ASSERT_EQ(plain.size(), scrambled.size());
    EXPECT_NE(plain, scrambled);
    // The scrambling is its own inverse.
    std::vector<uint8_t> back = scrambled;
    snr::Scramble(back.data(), back.size(), title.c_str());
    EXPECT_EQ(back, plain);

    Reader a, b, wrong;
    ASSERT_TRUE(a.Load(plain, title.c_str()));
    ASSERT_TRUE(b.Load(scrambled, title.c_str()));
    EXPECT_EQ(Walk(a), Walk(b));
    EXPECT_EQ(a.buf.GetPos(), b.buf.GetPos());
    // Another title does not give back the magic: not a scenario file.
    EXPECT_FALSE(wrong.Load(scrambled, "Pelkora"));
    EXPECT_FALSE(wrong.buf.IsLoaded());
}

TEST(SnrBuffer, ScrambleKeyIsTitleAndBlockNumber) {
    // Block i is XORed with md5("<title><i>") in lowercase hex.
    std::vector<uint8_t> data(40, 0);
    snr::Scramble(data.data(), data.size(), "abc");
    EXPECT_EQ(std::string(data.begin(), data.begin() + 32), "577571be4de9dcce85a041ba0410f29f");  // md5("abc0")
    EXPECT_EQ(std::string(data.begin() + 32, data.end()), "23734cd5");                           // md5("abc1")
}

TEST(SnrBuffer, StringEscapes) {
    Reader r;
    std::memcpy(r.strings[0], "zero", 5);
    std::memcpy(r.strings[255], "last", 5);
    // A string variable with all 64 bytes used and no terminator.
    std::memset(r.strings[9], 'x', snr::kStrVarSize);
    ASSERT_TRUE(r.Load(Compile("MSG 0, 0, \"a&&b & {@0}|{@255}|{@9}\", @255\n")));
    EXPECT_EQ(r.Text(2), "a&&b & zero|last|" + std::string(64, 'x'));
    EXPECT_EQ(r.Text(3), "last");
    // The compiler writes string variable 0 as the value 1 with bit 15 set, so
    // the escape holds no zero byte; 255's escape (256 | 0x8000) holds one,
    // and the parameter after it is still found.
    EXPECT_EQ(r.buf.GetNumParam(), 4);
    const SnrParam p = r.Param(2);
    const std::string body(reinterpret_cast<const char*>(p + 1), 20);
    EXPECT_NE(body.find("&\x01\x80"), std::string::npos);
    EXPECT_NE(body.find(std::string("&\x00\x81", 3)), std::string::npos);
}

TEST(SnrBuffer, HandMadeEscapes) {
    using namespace snrtest;
    Reader r;
    std::memcpy(r.strings[0], "zero", 5);
    const std::string code =
        Record(1000, Str(std::string("[&\x01\x00]", 5)) +   // variable 0 without bit 15: zero byte inside
                         Str("[&\x2D\x81]") +               // 0x812D: variable 300, outside 0..255: nothing
                         Imm(7) +
                         Str("[&"));                        // "&" right before the last terminator ends the string
    ASSERT_TRUE(r.Load(File(code)));
    EXPECT_EQ(r.buf.GetNumParam(), 4);
    EXPECT_EQ(r.Text(0), "[zero]");
    EXPECT_EQ(r.Text(1), "[]");
    EXPECT_EQ(r.Value(2), 7);
    EXPECT_EQ(r.Text(3), "[");
    // Inside the area, "&" and a zero byte are string variable 255's escape
    // (as the compiler writes it), so the string goes on after them.
    // Here the zero byte and the next parameter's type byte 1 make 0x0100.
    ASSERT_TRUE(r.Load(File(Record(1000, Str("[&") + Imm(0x5D5D5D5D)))));
    EXPECT_EQ(r.buf.GetNumParam(), 1);
    EXPECT_EQ(r.Text(0), "[s255]]]]");
    // A string variable parameter outside 0..255 is empty; an integer parameter leaves the buffer as it was.
    ASSERT_TRUE(r.Load(File(Record(1000, StrVar(256) + StrVar(-1) + Imm(1)))));
    EXPECT_EQ(r.Text(0), "");
    EXPECT_EQ(r.Text(1), "");
    r.Text(0);
    EXPECT_EQ(r.Value(1), 0);
}

TEST(SnrBuffer, LongExpansionIsCutAtACharacterBoundary) {
    Reader r;
    // 64 bytes of two-byte characters ("あ" is 0x82 0xA0) in each of eight variables: 512 bytes.
    for (int32_t i = 0; i < 8; ++i) {
        for (size_t j = 0; j < snr::kStrVarSize; j += 2) {
            r.strings[i][j] = '\x82';
            r.strings[i][j + 1] = '\xA0';
        }
    }
    ASSERT_TRUE(r.Load(Compile("MSG 0, 0, \"\", \"x{@0}{@1}{@2}{@3}{@4}{@5}{@6}{@7}\"\n")));
    const std::string text = r.Text(3);
    // "x" and 255 whole characters make 511 bytes; the half of the 256th is not kept.
    EXPECT_EQ(text.size(), 511u);
    EXPECT_EQ(static_cast<uint8_t>(text.back()), 0xA0);
}

struct ExprCase {
    const char* name;
    std::vector<std::pair<int32_t, int32_t>> items;
    bool terminate;
    int32_t expected;
};

TEST(SnrBuffer, Expressions) {
    using namespace snrtest;
    const int32_t kMin = INT32_MIN;
    const std::vector<ExprCase> cases = {
        {"7 % 2", {{0, 7}, {0, 2}, {6, 0}}, true, 1},
        {"-7 / 2 truncates toward zero", {{0, -7}, {0, 2}, {5, 0}}, true, -3},
        {"-7 % 2 has the sign of a", {{0, -7}, {0, 2}, {6, 0}}, true, -1},
        {"7 % -2", {{0, 7}, {0, -2}, {6, 0}}, true, 1},
        {"variable 3", {{1, 3}}, true, 103},
        {"$3 * 2 - 6", {{1, 3}, {0, 2}, {4, 0}, {0, 6}, {3, 0}}, true, 200},
        {"division by zero", {{0, 5}, {0, 0}, {5, 0}}, true, 0},
        {"remainder by zero", {{0, 5}, {0, 0}, {6, 0}}, true, 0},
        {"INT_MIN / -1 wraps", {{0, kMin}, {0, -1}, {5, 0}}, true, kMin},
        {"INT_MIN % -1", {{0, kMin}, {0, -1}, {6, 0}}, true, 0},
        {"addition wraps", {{0, INT32_MAX}, {0, 1}, {2, 0}}, true, kMin},
        {"multiplication wraps", {{0, 65536}, {0, 65536}, {4, 0}}, true, 0},
        {"underflow", {{0, 1}, {2, 0}}, true, 0},
        {"no items", {}, true, 0},
        {"unknown operator has no effect", {{0, 4}, {9, 0}, {-2, 0}}, true, 4},
        {"variable outside 0..1999", {{1, 2000}, {0, 1}, {2, 0}}, true, 1},
        {"top of a stack of two", {{0, 1}, {0, 2}}, true, 2},
        {"unterminated at the area end", {{0, 6}, {0, 7}, {4, 0}}, false, 42},
    };
    std::string code;
    for (const ExprCase& c : cases) code += Record(5, Imm(0) + Expr(c.items, c.terminate));
    // 50 values fit; 51 do not.
    std::vector<std::pair<int32_t, int32_t>> deep(50, {0, 1});
    for (int i = 0; i < 49; ++i) deep.push_back({2, 0});
    code += Record(5, Imm(0) + Expr(deep));
    deep.insert(deep.begin(), {0, 1});
    deep.push_back({2, 0});
    code += Record(5, Imm(0) + Expr(deep));
    Reader r;
    ASSERT_TRUE(r.Load(snrtest::File(code)));
    for (const ExprCase& c : cases) {
        EXPECT_EQ(r.Value(1), c.expected) << c.name;
        r.buf.NextCommand();
    }
    EXPECT_EQ(r.Value(1), 50);
    r.buf.NextCommand();
    EXPECT_EQ(r.Value(1), 0) << "51 values overflow the stack";
}

TEST(SnrBuffer, JumpsGoOnlyToCommands) {
    Reader r;
    ASSERT_TRUE(r.Load(Compile("+a\nMOV 1, 1\n*l0\n+b\nMOV 2, 2\nEND\n*l1\n")));
    const int32_t base = static_cast<int32_t>(r.buf.GetCodeBase());
    EXPECT_TRUE(r.buf.JumpToLabel(0));
    EXPECT_EQ(r.buf.GetPos(), base + 14);
    EXPECT_TRUE(r.buf.JumpToLabel(1));
    EXPECT_TRUE(r.buf.IsFinish());
    EXPECT_FALSE(r.buf.JumpToLabel(2));
    EXPECT_FALSE(r.buf.JumpToLabel(-1));
    EXPECT_TRUE(r.buf.IsFinish()) << "a refused jump leaves the position";
    EXPECT_TRUE(r.buf.JumpToLoadPoint(0, 1));
    EXPECT_EQ(r.buf.GetPos(), base + 14);
    EXPECT_FALSE(r.buf.JumpToLoadPoint(0, 2));
    EXPECT_FALSE(r.buf.JumpToLoadPoint(1, 0));
    EXPECT_FALSE(r.buf.JumpToLoadPoint(256, 0));
    EXPECT_FALSE(r.buf.SeekBegin(3)) << "inside a record";
    EXPECT_TRUE(r.buf.SeekBegin(0));
    EXPECT_EQ(r.buf.GetPos(), base);
}

TEST(SnrBuffer, ParameterAddressesOutsideTheCommand) {
    Reader r;
    ASSERT_TRUE(r.Load(Compile("MOV 1, 2\nMSG 1, 2, \"a\", \"b\"\n")));
    const SnrParam old = r.buf.GetParam();
    r.buf.NextCommand();
    // An address of the previous command is no parameter of this one.
    EXPECT_EQ(r.buf.NextParam(old), nullptr);
    EXPECT_FALSE(r.buf.IsStringParam(old));
    EXPECT_EQ(r.buf.GetValueParam(old), 0);
    EXPECT_EQ(r.buf.GetParamType(nullptr), 0);
}

constexpr const char kSetup[] =
    "#0 4, 0, \"SL_B.MGD\"\n"
    "#0 4, 240, 5, 12, 1, 1, \"ＭＳ ゴシック\", 20, 20\n"
    "#0 3, 240, 9\n"
    "#0 4, 150, 0, -1, 6, -1, 1, 1\n"
    "MOV 4, 150\n"
    "#0 4, 151, 2, 7, 7, 7, 7, 7\n"
    "#0 4, 150, 0, -1, 8, -1, 2, 2\n"
    "#0 4, 210, 1, \"x\", 3\n";

TEST(SnrBuffer, SetupEntries) {
    Reader r;
    ASSERT_TRUE(r.Load(Compile(kSetup)));
    char name[256] = "unchanged";
    int32_t x = -5, y = -5, dx = 0, dy = 0, h = 0, w = 0;
    char face[64] = {};
    EXPECT_TRUE(r.buf.GetSetupParam(4, 0, "S", {name}));
    EXPECT_STREQ(name, "SL_B.MGD");
    r.buf.SeekBegin(0);
    EXPECT_TRUE(r.buf.GetSetupParam(4, 240, "NNNNSNN", {&x, &y, &dx, &dy, face, &h, &w}));
    EXPECT_EQ(x, 5);
    EXPECT_EQ(w, 20);
    EXPECT_EQ(pktest::Sjis("ＭＳ ゴシック"), face);
    // Another group's entry of the same key is not found.
    r.buf.SeekBegin(0);
    int32_t v = -1;
    EXPECT_TRUE(r.buf.GetSetupParam(3, 240, "N", {&v}));
    EXPECT_EQ(v, 9);

    // A key that does not exist: false, destinations untouched, position at the end.
    r.buf.SeekBegin(0);
    x = 77;
    EXPECT_FALSE(r.buf.GetSetupParam(4, 999, "N", {&x}));
    EXPECT_EQ(x, 77);
    EXPECT_TRUE(r.buf.IsFinish());

    // A wrong kind stops the decoding; what came before stays.
    r.buf.SeekBegin(0);
    int32_t a = 0, b = 0;
    uint8_t flag = 9;
    EXPECT_FALSE(r.buf.GetSetupParam(4, 210, "BNN", {&flag, &a, &b}));
    EXPECT_EQ(flag, 1);
    EXPECT_EQ(a, 0);
    // An empty format finds the entry and stores nothing.
    r.buf.SeekBegin(0);
    EXPECT_TRUE(r.buf.GetSetupParam(4, 210, "", {}));
    // A format character that does not match its destination, or an unknown one.
    r.buf.SeekBegin(0);
    EXPECT_FALSE(r.buf.GetSetupParam(4, 210, "S", {&a}));
    r.buf.SeekBegin(0);
    EXPECT_FALSE(r.buf.GetSetupParam(4, 210, "X", {&a}));
    // More format characters than values.
    r.buf.SeekBegin(0);
    EXPECT_FALSE(r.buf.GetSetupParam(3, 240, "NN", {&a, &b}));
}

TEST(SnrBuffer, SetupTextIsCutToItsDestination) {
    Reader r;
    ASSERT_TRUE(r.Load(Compile(kSetup)));
    char face[6];  // room for 2 two-byte characters and "M"? "ＭＳ" is 4 bytes, the space one.
    int32_t n[4];
    EXPECT_TRUE(r.buf.GetSetupParam(4, 240, "NNNNS", {&n[0], &n[1], &n[2], &n[3], face}));
    EXPECT_EQ(pktest::Sjis("ＭＳ "), face);
    char three[3];
    r.buf.SeekBegin(0);
    EXPECT_TRUE(r.buf.GetSetupParam(4, 240, "NNNNS", {&n[0], &n[1], &n[2], &n[3], three}));
    EXPECT_EQ(pktest::Sjis("Ｍ"), three) << "the second character does not fit whole";
}

TEST(SnrBuffer, RepeatableEntriesInFileOrder) {
    Reader r;
    ASSERT_TRUE(r.Load(Compile(kSetup)));
    // Rows 150 and 151 in one pass: the later row 0 of key 150 wins, and the
    // key 151 between them is not lost.
    std::vector<std::string> seen;
    int32_t key;
    for (r.buf.SeekBegin(0); r.buf.NextSetupEntry(4, key); r.buf.NextCommand()) {
        if (key < 150 || key > 175) continue;
        int32_t row[6];
        ASSERT_TRUE(r.buf.GetSetupValues("NNNNNN", {&row[0], &row[1], &row[2], &row[3], &row[4], &row[5]}));
        seen.push_back(std::to_string(key) + ":" + std::to_string(row[0]) + "/" + std::to_string(row[2]));
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"150:0/6", "151:2/7", "150:0/8"}));
}

TEST(SnrBuffer, ReadStateRecord) {
    Reader r;
    r.buf.files["START"] = Compile("MOV 1, 1\n+here\nMOV 2, 2\nEND\n");
    ASSERT_TRUE(r.buf.Read("START"));
    r.buf.NextCommand();
    const int32_t pos = r.buf.GetPos();
    uint8_t record[CSnrBuffer::kStateRecordSize + 8];
    std::memset(record, 0xEE, sizeof record);
    EXPECT_EQ(r.buf.Save(record, CSnrBuffer::kStateRecordSize - 1), nullptr);
    uint8_t* end = r.buf.Save(record, sizeof record);
    ASSERT_EQ(end, record + CSnrBuffer::kStateRecordSize);
    EXPECT_STREQ(reinterpret_cast<char*>(record), "START");
    EXPECT_EQ(record[63], 0) << "the name is NUL-padded";
    EXPECT_EQ(snr::ReadI32(record + 64), pos);
    EXPECT_EQ(snr::ReadI32(record + 68), 0);

    Reader other;
    other.buf.files = r.buf.files;
    EXPECT_EQ(other.buf.Load(record, CSnrBuffer::kStateRecordSize), record + CSnrBuffer::kStateRecordSize);
    EXPECT_STREQ(other.buf.GetName(), "START");
    EXPECT_EQ(other.buf.GetPos(), pos);
    EXPECT_EQ(other.buf.GetCmdID(), 5);

    // A record cut short, or with a return stack deeper than 256, is refused.
    EXPECT_EQ(other.buf.Load(record, CSnrBuffer::kStateRecordSize - 1), nullptr);
    snr::WriteI32(record + 68, 257);
    EXPECT_EQ(other.buf.Load(record, sizeof record), nullptr);
    // A position that is not a command start stays at the first command.
    snr::WriteI32(record + 68, 0);
    snr::WriteI32(record + 64, pos + 1);
    ASSERT_NE(other.buf.Load(record, sizeof record), nullptr);
    EXPECT_EQ(other.buf.GetPos(), static_cast<int32_t>(other.buf.GetCodeBase()));
    // A scenario that cannot be read leaves the reader without a file.
    std::memcpy(record, "GONE", 5);
    EXPECT_NE(other.buf.Load(record, sizeof record), nullptr);
    EXPECT_FALSE(other.buf.IsLoaded());
    EXPECT_TRUE(other.buf.IsFinish());
    // A name without terminator is cut to 63 bytes.
    std::memset(record, 'N', 64);
    other.buf.Load(record, sizeof record);
    EXPECT_FALSE(other.buf.IsLoaded());
}

TEST(SnrBuffer, AReadStateWithAReturnStackComesBackByteForByteAndEveryCutIsRefused) {
    Reader r;
    r.buf.files["START"] = Compile("MOV 1, 1\n+here\nMOV 2, 2\nEND\n");
    ASSERT_TRUE(r.buf.Read("START"));
    r.buf.NextCommand();
    std::vector<uint8_t> record(CSnrBuffer::kStateRecordSize + 8);
    ASSERT_NE(r.buf.Save(record.data(), CSnrBuffer::kStateRecordSize), nullptr);
    snr::WriteI32(record.data() + 68, 2);
    snr::WriteI32(record.data() + 72, 0x11223344);
    snr::WriteI32(record.data() + 76, -5);

    Reader other;
    other.buf.files = r.buf.files;
    ASSERT_EQ(other.buf.Load(record.data(), record.size()), record.data() + record.size());
    std::vector<uint8_t> again(record.size() + 4, 0xEE);
    ASSERT_EQ(other.buf.Save(again.data(), again.size()), again.data() + record.size());
    EXPECT_EQ(std::vector<uint8_t>(again.begin(), again.begin() + static_cast<std::ptrdiff_t>(record.size())), record);
    EXPECT_EQ(other.buf.Save(again.data(), record.size() - 1), nullptr) << "no room for the last entry";

    // A cut record is refused before anything is re-read: the reader keeps its scenario and place.
    Reader third;
    third.buf.files["OTHER"] = Compile("MOV 3, 3\nEND\n");
    third.buf.files["START"] = r.buf.files["START"];
    ASSERT_TRUE(third.buf.Read("OTHER"));
    const int32_t pos = third.buf.GetPos();
    for (size_t cut = 0; cut < record.size(); ++cut) {
        std::vector<uint8_t> part(record.begin(), record.begin() + static_cast<std::ptrdiff_t>(cut));
        EXPECT_EQ(third.buf.Load(part.data(), part.size()), nullptr) << cut;
    }
    EXPECT_STREQ(third.buf.GetName(), "OTHER");
    EXPECT_EQ(third.buf.GetPos(), pos);
}

TEST(SnrBuffer, ReadWithoutArchiveFails) {
    pktest::FakeMainWindow window;
    CSnrBuffer buf;
    buf.Initialize();
    EXPECT_FALSE(buf.Read("START"));
    EXPECT_FALSE(buf.IsLoaded());
    EXPECT_TRUE(buf.IsFinish());
    buf.Release();
    buf.Release();
}

}  // namespace
