// Layout of single messages: each case sets up the buffer, converts a short
// item list and compares the whole put list with the one worked out by hand.
// Default text area 8, 8, 645, 116, font 24, line spacing 4, character
// spacing 1: 25 full-width characters (advance 25) a line, lines at y 8, 36, 64.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "message/MesTextBuffer.h"
#include "tests/support/TestSupport.h"

namespace {

// One expected record: a control mark, or a character (UTF-8) at (x, y).
struct Want {
    // Checks the layout that CMesTextBuffer::Convert produces for short item lists. Each Case
    // holds an optional settings change, the items, and the expected records built with the W,
    // Raw, C and Row helpers. Check lays out a fresh buffer with the default settings, converts
    // the items into a room with one guard record after it, and compares both lists as text from
    // Describe so that a mismatch shows the record that differs. Text items carry the bytes
    // pktest::Sjis makes from UTF-8, and RawText items carry their bytes unchanged. The other
    // tests look at the pen that carries over between messages, the attributes copied into each
    // record, the kinsoku and bracket tables, the glyph merging limit, extreme settings, and
    // rejected arguments.
    int32_t kind;
    std::string unit;
    int32_t x = 0, y = 0;
    bool raw = false;  // `unit` is bytes as they are, not UTF-8
};
Want W(const std::string& unit, int32_t x, int32_t y) { return {PUT_WORD, unit, x, y}; }
Want Raw(const std::string& bytes, int32_t x, int32_t y) { return {PUT_WORD, bytes, x, y, true}; }
Want C(int32_t kind) { return {kind, "", 0, 0}; }
// A run of `count` copies of `unit` along a line, from x at the given advance.
std::vector<Want> Row(const std::string& unit, int32_t count, int32_t x, int32_t y, int32_t advance = 25) {
    std::vector<Want> v;
    for (int32_t i = 0; i < count; ++i) v.push_back(W(unit, x + i * advance, y));
    return v;
}
using V = std::vector<Want>;
std::vector<Want> operator+(std::vector<Want> a, const std::vector<Want>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

OutItem Text(const std::string& utf8) {
    OutItem item{};
    item.isString = 1;
    const std::string sjis = pktest::Sjis(utf8);
    // Copies at most sizeof text - 1 bytes, so the value-initialised array always keeps a
    // terminating zero.
    std::memcpy(item.text, sjis.data(), std::min(sjis.size(), sizeof item.text - 1));
    return item;
}
OutItem RawText(const std::string& bytes) {
    OutItem item{};
    item.isString = 1;
    std::memcpy(item.text, bytes.data(), std::min(bytes.size(), sizeof item.text - 1));
    return item;
}
OutItem Func(int32_t code) {
    OutItem item{};
    item.code = code;
    return item;
}
std::string Repeat(const std::string& s, int n) {
    std::string r;
    for (int i = 0; i < n; ++i) r += s;
    return r;
}

void SetDefaults(CMesTextBuffer& buf) {
    MesTextSettings& s = buf.Settings();
    s.left = 8, s.top = 8, s.right = 645, s.bottom = 116;
    s.fontSize = 24, s.lineSpacing = 4, s.charSpacing = 1;
    // Called after setting the area and spacing, as the one-byte case does after changing the font
    // size, so the buffer starts its page from the new settings.
    buf.ChangePage(nullptr);
}

std::string Describe(const PutRecord& r) {
    std::string s = "kind " + std::to_string(r.kind);
    if (r.kind == PUT_WORD) {
        char buf[64];
        // Prints only the two bytes and the position of a word; other fields are covered by
        // RecordsCarryTheAttributes.
        std::snprintf(buf, sizeof buf, " %02X %02X at (%d, %d)", r.bytes[0], r.bytes[1], r.x, r.y);
        s += buf;
    }
    return s;
}

struct Case {
    const char* name;
    std::function<void(CMesTextBuffer&)> setUp;
    std::vector<OutItem> items;
    std::vector<Want> want;  // without the closing PUT_NULL
    int32_t room = 64;
};

void Check(const Case& c) {
    SCOPED_TRACE(c.name);
    CMesTextBuffer buf;
    ASSERT_TRUE(buf.Initialize());
    SetDefaults(buf);
    if (c.setUp) c.setUp(buf);
    // One record more than the room, all filled with 0xEE, so a write past the room would show up
    // in the guard record.
    std::vector<PutRecord> out(static_cast<size_t>(c.room) + 1);
    std::memset(out.data(), 0xEE, out.size() * sizeof(PutRecord));
    ASSERT_TRUE(buf.Convert(c.items.data(), static_cast<int32_t>(c.items.size()), out.data(), c.room));
    size_t end = 0;
    while (end < out.size() - 1 && out[end].kind != PUT_NULL) ++end;
    // Convert must end the list with PUT_NULL inside the room itself, never in the guard.
    ASSERT_LT(end, static_cast<size_t>(c.room)) << "no PUT_NULL within the room";
    // The record past the room is never touched.
    EXPECT_EQ(out[static_cast<size_t>(c.room)].kind, static_cast<int32_t>(0xEEEEEEEEu));
    std::string got, want;
    for (size_t i = 0; i < end; ++i) got += Describe(out[i]) + "\n";
    for (const Want& w : c.want) {
        PutRecord r{};
        r.kind = w.kind;
        if (w.kind == PUT_WORD) {
            const std::string bytes = w.raw ? w.unit : pktest::Sjis(w.unit);
            r.bytes[0] = static_cast<uint8_t>(bytes[0]);
            // A one-byte unit expects 0 as its second byte.
            r.bytes[1] = bytes.size() > 1 ? static_cast<uint8_t>(bytes[1]) : 0;
            r.x = w.x, r.y = w.y;
        }
        want += Describe(r) + "\n";
    }
    EXPECT_EQ(got, want);
}

const std::string A = "あ";

TEST(MesTextBuffer, EdgeCasesOfLayout) {
    // down turns on the paragraph indent and the hanging indent under brackets; kinsoku stops
    // listed units from starting a line.
    auto down = [](CMesTextBuffer& b) { b.Settings().down = 1; };
    auto kinsoku = [](CMesTextBuffer& b) { b.Settings().kinsoku = 1; };
    const Case cases[] = {
        {"empty list", nullptr, {}, {}},
        {"quotation hangs under its bracket, without a paragraph indent", down,
         {Text("「" + Repeat(A, 30))},
         V{W("「", 8, 8)} + Row(A, 24, 33, 8) + Row(A, 6, 33, 36)},
        {"paragraph indent with down on", down, {Text("あい")}, {W("　", 8, 8), W("あ", 33, 8), W("い", 58, 8)}},
        {"no paragraph indent with down off", nullptr, {Text("あい")}, {W("あ", 8, 8), W("い", 33, 8)}},
        {"no paragraph indent below the first line", [&](CMesTextBuffer& b) { down(b), b.SetPen(8, 36, 64); },
         {Text("あい")}, {W("あ", 8, 36), W("い", 33, 36)}},
        {"no second indent before a full-width space", down, {Text("　あ")}, {W("　", 8, 8), W("あ", 33, 8)}},
        {"kinsoku on: 。 takes the character before it along", kinsoku,
         {Text(Repeat(A, 24) + "い。う")},
         Row(A, 24, 8, 8) + V{W("い", 8, 36), W("。", 33, 36), W("う", 58, 36)}},
        {"kinsoku off: 。 starts the line", nullptr,
         {Text(Repeat(A, 24) + "い。う")},
         Row(A, 24, 8, 8) + V{W("い", 608, 8), W("。", 8, 36), W("う", 33, 36)}},
        {"kinsoku walks back over a run of small kana", kinsoku,
         {Text(Repeat(A, 23) + "いっょう")},
         Row(A, 23, 8, 8) + V{W("い", 8, 36), W("っ", 33, 36), W("ょ", 58, 36), W("う", 83, 36)}},
        {"page overflow continues at the top, x kept", [](CMesTextBuffer& b) { b.SetPen(8, 64, 92); },
         {Text(Repeat(A, 27))},
         Row(A, 25, 8, 64) + V{C(PUT_PAGE)} + Row(A, 2, 8, 8)},
        {"FUNC_LINE on the last line gives a page", [](CMesTextBuffer& b) { b.SetPen(8, 64, 92); },
         {Text("あ"), Func(FUNC_LINE), Text("い")},
         {W("あ", 8, 64), C(PUT_PAGE), W("い", 8, 8)}},
        {"FUNC_LINE elsewhere gives no record", nullptr,
         {Text("あ"), Func(FUNC_LINE), Text("い")},
         {W("あ", 8, 8), W("い", 8, 36)}},
        {"FUNC_LINE inside a quotation keeps the hanging indent", down,
         {Text("「あ"), Func(FUNC_LINE), Text("い")},
         {W("「", 8, 8), W("あ", 33, 8), W("い", 33, 36)}},
        {"one-byte characters advance half the font size, truncated", [](CMesTextBuffer& b) {
             // One-byte units advance 25 / 2 = 12 plus spacing 1, which is 13: A at 8 and B at 21.
             b.Settings().fontSize = 25;
             b.ChangePage(nullptr);
         },
         {Text("AB")}, {W("A", 8, 8), W("B", 21, 8)}},
        {"half-width katakana are one-byte units", nullptr,
         {RawText("\xB1\xB2\xDF")}, {Raw("\xB1", 8, 8), Raw("\xB2", 21, 8), Raw("\xDF", 34, 8)}},
        {"two merged glyphs make one string and one PUT_NULL", nullptr,
         {Text("あ"), Func(104), Func(109)},
         {W("あ", 8, 8), Raw("\x01\x05", 33, 8), Raw("\x01\x0A", 58, 8)}},
        {"a lone glyph is a one-unit string", down,
         {Func(354)}, {W("　", 8, 8), Raw("\x01\xFF", 33, 8)}},
        {"glyph code 355 and negative codes give no record", nullptr,
         {Text("あ"), Func(355), Func(-1), Func(355), Func(-100000)},
         {W("あ", 8, 8)}},
        {"control codes", nullptr,
         {Func(FUNC_CLICK), Func(4), Func(5), Func(10), Func(11), Func(99), Func(FUNC_CLEAR)},
         {C(PUT_CLICK), C(PUT_CLICK), C(PUT_PARAG), C(PUT_LOGON), C(PUT_LOGOFF), C(99), C(PUT_CLEAR)}},
        {"FUNC_PAGE starts a new paragraph", down,
         {Text("あ"), Text("い"), Func(FUNC_PAGE), Text("う")},
         {W("　", 8, 8), W("あ", 33, 8), W("い", 58, 8), C(PUT_PAGE), W("　", 8, 8), W("う", 33, 8)}},
        {"FUNC_CLEAR moves the pen home", [](CMesTextBuffer& b) { b.SetPen(300, 64, 92); },
         {Func(FUNC_CLEAR), Text("あ")}, {C(PUT_CLEAR), W("あ", 8, 8)}},
        {"a lead byte at the end of the text is one unit", nullptr,
         {RawText("A\x82"), Func(101)}, {W("A", 8, 8), Raw("\x82", 21, 8), Raw("\x01\x02", 34, 8)}},
        {"the room holds room - 1 records and PUT_NULL", nullptr,
         {Text("あいう"), Func(FUNC_CLICK)}, {W("あ", 8, 8), W("い", 33, 8)}, 3},
        {"a room of one holds only PUT_NULL", nullptr, {Text("あいう")}, {}, 1},
        // Layout always makes progress.
        {"a unit wider than the area stands alone on its line", [](CMesTextBuffer& b) { b.Settings().right = 20; },
         {Text("あいう")}, {W("あ", 8, 8), W("い", 8, 36), W("う", 8, 64)}},
        {"a kinsoku run longer than a line breaks where it was measured", kinsoku,
         {Text(Repeat("。", 27))}, Row("。", 25, 8, 8) + Row("。", 2, 8, 36)},
        {"a kinsoku run under the hanging indent breaks where it was measured",
         [&](CMesTextBuffer& b) { down(b), kinsoku(b); },
         {Text("「" + Repeat(A, 24) + Repeat("ー", 26))},
         V{W("「", 8, 8)} + Row(A, 23, 33, 8) + V{W(A, 33, 36)} + Row("ー", 23, 58, 36) +
             Row("ー", 3, 33, 64)},
        {"a continued message that cannot take its first unit moves on", [](CMesTextBuffer& b) { b.SetPen(630, 8, 36); },
         {Text("あい")}, {W("あ", 8, 36), W("い", 33, 36)}},
        {"a message that gives way inside a quotation hangs under it", down,
         {Text("「" + Repeat(A, 24)), Text("いう")},
         V{W("「", 8, 8)} + Row(A, 24, 33, 8) + V{W("い", 33, 36), W("う", 58, 36)}},
        {"a continued message starting with 。 never walks back before it",
         [&](CMesTextBuffer& b) { kinsoku(b), b.SetPen(608, 8, 36); },
         {Text("。。")}, {W("。", 8, 36), W("。", 33, 36)}},
    };
    // The cases share no buffer, since Check builds a fresh one each time.
    for (const Case& c : cases) Check(c);
}

TEST(MesTextBuffer, PenCarriesOverToTheNextMessage) {
    CMesTextBuffer buf;
    ASSERT_TRUE(buf.Initialize());
    SetDefaults(buf);
    buf.Settings().down = 1;
    std::vector<PutRecord> out(64);
    const OutItem first[] = {Text("「" + Repeat(A, 26))};
    // The bracket and 24 あ fill line one; the last 2 wrap under the bracket to x 33 and y 36.
    ASSERT_TRUE(buf.Convert(first, 1, out.data(), 64));
    // The pen stops after the two wrapped characters: 33 + 2 x 25 = 83.
    EXPECT_EQ(buf.GetX(), 33 + 2 * 25);
    EXPECT_EQ(buf.GetY(), 36);
    EXPECT_EQ(buf.GetNextLineY(), 64);
    // The bracket depth starts over, and a message that does not start a
    // page gets no paragraph indent.
    const OutItem second[] = {Text(Repeat("い", 24))};
    ASSERT_TRUE(buf.Convert(second, 1, out.data(), 64));
    EXPECT_EQ(out[0].x, 83);
    EXPECT_EQ(out[0].y, 36);
    // From x 83, 22 characters end at 83 + 21 x 25 = 608; a 23rd would start at 633 and run past
    // 645, so out[22] wraps to the margin at x 8 and y 64.
    EXPECT_EQ(out[22].x, 8);  // wraps to the margin, no hanging indent
    EXPECT_EQ(out[22].y, 64);
    EXPECT_EQ(buf.GetBracketDepth(), 0);
}

TEST(MesTextBuffer, RecordsCarryTheAttributes) {
    CMesTextBuffer buf;
    ASSERT_TRUE(buf.Initialize());
    SetDefaults(buf);
    MesTextSettings& s = buf.Settings();
    s.color = 0xFF112233u, s.shadowColor = 0xFF445566u, s.bold = 1, s.shadow = 1, s.fontIndex = 7;
    PutRecord out[4];
    const OutItem items[] = {Text("あ")};
    ASSERT_TRUE(buf.Convert(items, 1, out, 4));
    // Each record takes its color, shadow, bold, font index and size from the settings in force
    // when it was laid out.
    EXPECT_EQ(out[0].color, 0xFF112233u);
    EXPECT_EQ(out[0].shadowColor, 0xFF445566u);
    EXPECT_EQ(out[0].size, 24);
    EXPECT_EQ(out[0].fontIndex, 7);
    EXPECT_EQ(out[0].bold, 1);
    EXPECT_EQ(out[0].shadow, 1);
    EXPECT_EQ(out[1].kind, PUT_NULL);
    // Any font index names a face; the table has one.
    EXPECT_STREQ(CMesTextBuffer::GetFontFace(7), pktest::Sjis("ＭＳ ゴシック").c_str());
    // A negative index gives the same face as index 0.
    EXPECT_STREQ(CMesTextBuffer::GetFontFace(-1), CMesTextBuffer::GetFontFace(0));
}

TEST(MesTextBuffer, TablesCompareWholeUnits) {
    CMesTextBuffer buf;
    const std::string kinsoku[] = {",", ".", ")", "]", "、", "。", "）", "」", "』", "！", "？", "ー",
                                   "―", "…", "゛", "・", "．", "ぁ", "ぃ", "ぅ", "ぇ", "ぉ", "っ", "ゃ",
                                   "ゅ", "ょ", "ァ", "ィ", "ゥ", "ェ", "ォ", "ッ", "ャ", "ュ", "ョ", "　"};
    // With kinsoku off, every unit in the table is refused.
    for (const std::string& k : kinsoku) EXPECT_FALSE(buf.IsKinsoku(pktest::Sjis(k).c_str())) << k;
    buf.Settings().kinsoku = 1;
    for (const std::string& k : kinsoku) EXPECT_TRUE(buf.IsKinsoku(pktest::Sjis(k).c_str())) << k;
    // Not in the table, or not the same length: the trail byte 0x5C of ― and ソ is no backslash.
    for (const char* other : {"\\", "\x81", "\x81\x5C\x81", "\x83\x5C", "A", "", "\x81" "B" "C"}) {
        EXPECT_FALSE(buf.IsKinsoku(other)) << other;
    }
    for (const char* k : {"】", "ゎ", "〜", "：", "ソ", "あ"}) EXPECT_FALSE(buf.IsKinsoku(pktest::Sjis(k).c_str())) << k;

    const struct {
        const char* unit;
        int32_t which;
    } brackets[] = {{"（", 0}, {"「", 0}, {"『", 0}, {"）", 1}, {"」", 1}, {"』", 1}};
    for (const auto& b : brackets) {
        // With down off, no bracket counts in either direction.
        EXPECT_FALSE(buf.IsDownStr(pktest::Sjis(b.unit).c_str(), b.which)) << b.unit;
    }
    buf.Settings().down = 1;
    for (const auto& b : brackets) {
        EXPECT_TRUE(buf.IsDownStr(pktest::Sjis(b.unit).c_str(), b.which)) << b.unit;
        // which 0 means opening brackets and 1 means closing ones; any other value matches none of
        // them.
        EXPECT_FALSE(buf.IsDownStr(pktest::Sjis(b.unit).c_str(), 1 - b.which)) << b.unit;
        EXPECT_FALSE(buf.IsDownStr(pktest::Sjis(b.unit).c_str(), 2)) << b.unit;
    }
    // Only the listed full-width brackets count: the ASCII parenthesis and the lenticular bracket
    // do not.
    EXPECT_FALSE(buf.IsDownStr("(", 0));
    EXPECT_FALSE(buf.IsDownStr(pktest::Sjis("【").c_str(), 0));
}

TEST(MesTextBuffer, MergedGlyphsStopWhenTheWorkStringIsFull) {
    CMesTextBuffer buf;
    ASSERT_TRUE(buf.Initialize());
    SetDefaults(buf);
    // With a right edge this far out, nothing wraps, so the records can be counted without line
    // breaks getting in the way.
    buf.Settings().right = 1 << 30;  // one long line
    // 506 bytes of text leave room for two glyphs in the 512-byte work
    // string; the other glyphs follow as lone glyph items, each once.
    std::vector<OutItem> items = {RawText(std::string(506, 'a'))};
    for (int i = 0; i < 300; ++i) items.push_back(Func(100 + (i % 255)));
    std::vector<PutRecord> out(2000);
    ASSERT_TRUE(buf.Convert(items.data(), static_cast<int32_t>(items.size()), out.data(), 2000));
    int32_t glyphs = 0, letters = 0, end = -1;
    for (int32_t i = 0; i < 2000; ++i) {
        if (out[i].kind == PUT_NULL) {
            end = i;
            break;
        }
        ASSERT_EQ(out[i].kind, PUT_WORD);
        if (out[i].bytes[0] == 0x01) {
            // Code 100 + (i % 255) becomes glyph byte 1 + (i % 255), so glyphs must come out in
            // item order with none repeated or dropped.
            EXPECT_EQ(out[i].bytes[1], 1 + (glyphs % 255)) << glyphs;
            ++glyphs;
        } else {
            ++letters;
        }
    }
    EXPECT_EQ(letters, 506);
    EXPECT_EQ(glyphs, 300);
    // 506 letters and 300 glyphs put PUT_NULL at index 806.
    EXPECT_EQ(end, 806);
}

TEST(MesTextBuffer, HugeAndNegativeSettingsStayInBounds) {
    const struct {
        int32_t left, top, right, bottom, size, line, chr;
    } table[] = {
        {8, 8, 645, 116, INT32_MAX, INT32_MAX, INT32_MAX},
        {8, 8, 645, 116, INT32_MIN, INT32_MIN, INT32_MIN},
        {INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN, 24, 4, 1},
        {INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX, 24, 4, 1},
        {645, 116, 8, 8, 0, 0, 0},
        {8, 8, 645, 116, -24, -4, -1},
        {8, 8, 645, 116, 24, -28, 1},
    };
    for (const auto& t : table) {
        CMesTextBuffer buf;
        ASSERT_TRUE(buf.Initialize());
        MesTextSettings& s = buf.Settings();
        s.left = t.left, s.top = t.top, s.right = t.right, s.bottom = t.bottom;
        s.fontSize = t.size, s.lineSpacing = t.line, s.charSpacing = t.chr;
        s.kinsoku = s.down = 1;
        buf.ChangePage(nullptr);
        // Six units from the quotation, 40 full stops and glyph 200 make the 47 words that have to
        // appear under every row.
        const OutItem items[] = {Text("「あいう。」"), Func(FUNC_LINE), Text(Repeat("。", 40)), Func(200)};
        std::vector<PutRecord> out(200);
        ASSERT_TRUE(buf.Convert(items, 4, out.data(), 200));
        int32_t words = 0;
        for (const PutRecord& r : out) {
            if (r.kind == PUT_NULL) break;
            words += r.kind == PUT_WORD;
        }
        EXPECT_EQ(words, 6 + 40 + 1) << t.size;
    }
}

TEST(MesTextBuffer, RejectsNoRoom) {
    CMesTextBuffer buf;
    ASSERT_TRUE(buf.Initialize());
    PutRecord out[1];
    // A room of zero or a null output list makes Convert return false.
    EXPECT_FALSE(buf.Convert(nullptr, 0, out, 0));
    EXPECT_FALSE(buf.Convert(nullptr, 0, nullptr, 4));
    // A null item list with a non-zero count still writes PUT_NULL into a room of one.
    ASSERT_TRUE(buf.Convert(nullptr, 5, out, 1));
    EXPECT_EQ(out[0].kind, PUT_NULL);
    PutRecord page[2];
    // ChangePage with a list writes one PUT_PAGE record and returns the slot after it.
    EXPECT_EQ(buf.ChangePage(page), page + 1);
    EXPECT_EQ(page[0].kind, PUT_PAGE);
}

}  // namespace
