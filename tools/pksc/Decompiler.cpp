/*
 * Turns a compiled scenario file back into source text that compiles to the same bytes. Run reads
 * the file through the engine's CSnrBuffer reader and copies each command record (id, parameter
 * bytes, parameter offsets) into a Record. Emit then writes label, load-point and position marks
 * and one line per record, rendered by CommandLine and Param. Run compiles that text with
 * CompileText and compares the rebuilt bytes with the descrambled file. Records that draw errors
 * or differ are re-emitted as raw bytes on the next of at most three attempts. mLabelCount and
 * mLoadPointCount must be set before Emit, since Param reads them.
 */
#include "tools/pksc/Decompiler.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <set>

#include "platform/Sjis.h"
#include "platform/Text.h"
#include "scenario/SnrBuffer.h"
#include "scenario/SnrCommandTable.h"
#include "scenario/SnrParamScan.h"
#include "tools/pksc/Compiler.h"

namespace pksc {

namespace {

struct Record {
    // Relative to the reader's code base, so it matches the offsets held in the label and position
    // tables.
    uint32_t offset = 0;  // code offset
    int16_t id = 0;
    // The record's bytes after its 4-byte header; `params` indexes into this copy.
    std::vector<uint8_t> area;
    std::vector<uint32_t> params;  // offsets of the parameters in `area`
};

// Two uppercase digits per byte, high nibble first: {0x3C, 0x0A} gives "3C0A".
std::string Hex(const uint8_t* p, size_t n) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string s;
    for (size_t i = 0; i < n; ++i) {
        s += kDigits[p[i] >> 4];
        s += kDigits[p[i] & 15];
    }
    return s;
}

// For example 0x0A gives "\x0A".
std::string ByteEscape(uint8_t b) { return "\\x" + Hex(&b, 1); }

// Appends UTF-8 text to a string literal, escaping what the language reads specially.
bool AppendUtf8(std::string& out, const std::string& utf8) {
    // Text holding U+FFFD is refused, so a lossy conversion never becomes a literal; like the
    // control-byte check, this returns before anything is written, leaving `out` unchanged on
    // false.
    if (utf8.find("\xEF\xBF\xBD") != std::string::npos) return false;
    for (char c : utf8) {
        const uint8_t b = static_cast<uint8_t>(c);
        if (b < 0x20 || b == 0x7F) return false;
    }
    // A quote or backslash gets a backslash and "{" is doubled: a{"b is written as a{{\"b.
    for (char c : utf8) {
        if (c == '"' || c == '\\') out += '\\';
        if (c == '{') out += '{';
        out += c;
    }
    return true;
}

// True only when converting back gives exactly the original bytes; `utf8` is set either way.
bool RoundTrips(const std::string& sjis, std::string& utf8) {
    utf8 = platform::SjisToUtf8(sjis);
    std::string back;
    return platform::Utf8ToSjis(utf8, back) && back == sjis;
}

// Shift-JIS bytes as the content of a string literal; bytes that do not
// come back unchanged through UTF-8 are written as \xNN.
void AppendSjis(std::string& out, const std::string& sjis) {
    std::string utf8;
    // Printable ASCII is itself in both encodings; only the rest goes through the converter.
    auto ascii = [](char c) { return c >= 0x20 && c < 0x7F; };
    if (std::all_of(sjis.begin(), sjis.end(), ascii)) {
        AppendUtf8(out, sjis);
        return;
    }
    // Whole-string conversion first, so characters convert together when the text round-trips as a
    // whole.
    if (RoundTrips(sjis, utf8)) {
        std::string piece;
        if (AppendUtf8(piece, utf8)) {
            out += piece;
            return;
        }
    }
    // Character-by-character fallback: a lead byte followed by a trail byte in 0x40..0xFC other
    // than 0x7F is taken as one two-byte character. A lead byte at the end of the string stays a
    // single byte.
    for (size_t i = 0; i < sjis.size();) {
        const uint8_t b = static_cast<uint8_t>(sjis[i]);
        size_t len = 1;
        if (platform::IsSjisLeadByte(b) && i + 1 < sjis.size()) {
            const uint8_t t = static_cast<uint8_t>(sjis[i + 1]);
            if (t >= 0x40 && t <= 0xFC && t != 0x7F) len = 2;
        }
        const std::string ch = sjis.substr(i, len);
        std::string piece;
        if (len == 1 && ascii(ch[0])) {
            AppendUtf8(out, ch);
            ++i;
            continue;
        }
        // A control byte or 0x7F below 0x80 cannot go into a literal and is written as \xNN.
        if (len == 1 && b < 0x80) {
            out += ByteEscape(b);
            ++i;
            continue;
        }
        // A character that does not round-trip on its own has each of its bytes escaped, e.g. two
        // bytes become \xNN\xNN.
        if (!(RoundTrips(ch, utf8) && AppendUtf8(piece, utf8))) {
            piece.clear();
            for (char c : ch) piece += ByteEscape(static_cast<uint8_t>(c));
        }
        out += piece;
        i += len;
    }
}

// Consecutive Byte tokens are collected in `run` and flushed through AppendSjis at each other
// token, so two-byte characters are converted whole. An Amp token is written as "&".
std::string StringParam(const uint8_t* body, const uint8_t* end) {
    std::string out = "\"";
    std::string run;
    snr::StrToken t;
    for (const uint8_t* p = body;;) {
        p = snr::NextStrToken(p, end, t);
        if (t.kind == snr::StrToken::Byte) {
            run += static_cast<char>(t.byte);
            continue;
        }
        AppendSjis(out, run);
        run.clear();
        if (t.kind == snr::StrToken::End) break;
        if (t.kind == snr::StrToken::Amp) {
            out += '&';
            continue;
        }
        const int32_t n = snr::EscapeVariable(t.escape);
        // An escape is written as {@n} only when n is in range and EscapeValue(n) gives back the
        // same escape, so recompiling yields the same bytes. Any other escape is spelled out as
        // \x26 followed by its low and then its high byte.
        if (n >= 0 && n < snr::kStrVarCount && n != 37 && snr::EscapeValue(n) == t.escape) {
            out += "{@" + std::to_string(n) + "}";
        } else {
            out += "\\x26" + ByteEscape(static_cast<uint8_t>(t.escape)) + ByteEscape(static_cast<uint8_t>(t.escape >> 8));
        }
    }
    return out + "\"";
}

// An expression in infix form when it is one the compiler writes the same
// way; otherwise its items as rpn[...].
std::string ExprParam(const uint8_t* items, const uint8_t* end) {
    struct Item {
        std::string text;
        int prec;  // 3 for a leaf
    };
    // Items are 8-byte (op, operand) pairs read until kOpEnd or until fewer than 8 bytes remain;
    // `terminated` says whether the end item was found.
    std::vector<std::pair<int32_t, int32_t>> raw;
    bool terminated = false;
    for (const uint8_t* p = items; end - p >= 8; p += 8) {
        raw.emplace_back(snr::ReadI32(p), snr::ReadI32(p + 4));
        if (raw.back().first == snr::kOpEnd) {
            terminated = true;
            break;
        }
    }
    std::vector<Item> stack;
    bool canonical = terminated && raw.back().second == 0;
    int32_t depth = 0;
    // The last item is the end item and is not evaluated. `depth` tracks stack height; passing
    // kExprStackDepth makes the expression non-canonical.
    for (size_t i = 0; canonical && i + 1 < raw.size(); ++i) {
        const auto [op, operand] = raw[i];
        if (op == snr::kOpPush || op == snr::kOpPushVar) {
            if (op == snr::kOpPushVar && (operand < 0 || operand >= snr::kIntVarCount)) canonical = false;
            stack.push_back({(op == snr::kOpPushVar ? "$" : "") + std::to_string(operand), 3});
            if (++depth > snr::kExprStackDepth) canonical = false;
            continue;
        }
        // Only binary operators from kOpAdd to kOpMod with operand 0 and two values on the stack
        // keep the infix form.
        if (op < snr::kOpAdd || op > snr::kOpMod || operand != 0 || stack.size() < 2) {
            canonical = false;
            break;
        }
        const int prec = op <= snr::kOpSub ? 1 : 2;
        Item b = std::move(stack.back());
        stack.pop_back();
        Item a = std::move(stack.back());
        stack.pop_back();
        --depth;
        // The left operand is parenthesised only when it binds more loosely, the right one also at
        // equal precedence. For example, pushing 1, 2, 3 then sub, sub gives "1 - (2 - 3)", while
        // sub applied to 1 and 2 first gives "1 - 2".
        if (a.prec < prec) a.text = "(" + a.text + ")";
        if (b.prec <= prec) b.text = "(" + b.text + ")";
        static const char* const kOps[] = {" + ", " - ", " * ", " / ", " % "};
        stack.push_back({a.text + kOps[op - snr::kOpAdd] + b.text, prec});
    }
    if (canonical && stack.size() == 1) {
        // A lone leaf is wrapped, so pushing 5 alone gives "(5)" instead of a bare 5.
        return stack[0].prec == 3 ? "(" + stack[0].text + ")" : stack[0].text;
    }
    // Otherwise every pair read, the end item included when found, is listed as "op operand", e.g.
    // rpn[1 5, 0 0] for ops 1 and 0.
    std::string out = "rpn[";
    for (size_t i = 0; i < raw.size(); ++i) {
        if (i) out += ", ";
        out += std::to_string(raw[i].first) + " " + std::to_string(raw[i].second);
    }
    return out + "]";
}

class Decompiler {
public:
    bool Run(const uint8_t* data, size_t size, const char* title, std::string& source, std::string& error);

private:
    std::string CommandLine(const Record& r, bool raw) const;
    std::string Param(const Record& r, size_t index, char want) const;
    std::string Emit(const std::set<size_t>& rawRecords, std::vector<int32_t>& recordLines) const;

    // The whole file with any scrambling removed; Emit reads its reserved header bytes and Run
    // compares the rebuilt file with it.
    std::vector<uint8_t> mFile;  // descrambled
    CSnrBuffer mBuf;
    std::vector<Record> mRecords;
    int32_t mLabelCount = 0;
    int32_t mLoadPointCount = 0;
};

// `whole` means a kind byte plus a 32-bit value fit in the area; a cut-off value is rendered as 0,
// $0 or @0. An unknown kind byte is written as kind(n).
std::string Decompiler::Param(const Record& r, size_t index, char want) const {
    const uint8_t* area = r.area.data();
    const uint8_t* end = area + r.area.size();
    const uint8_t* p = area + r.params[index];
    const bool whole = end - p >= 5;
    switch (*p) {
    case snr::kParamImmediate: {
        if (!whole) return "0";
        const int32_t v = snr::ReadI32(p + 1);
        // Only an in-range value in a label or load-point slot becomes *Ln or +Pn, matching the
        // marks Emit writes; other values stay plain numbers.
        if (want == snr::kArgLabel && v >= 0 && v < mLabelCount) return "*L" + std::to_string(v);
        if (want == snr::kArgLoadPoint && v >= 0 && v < mLoadPointCount) return "+P" + std::to_string(v);
        return std::to_string(v);
    }
    case snr::kParamVariable:
        return whole ? "$" + std::to_string(snr::ReadI32(p + 1)) : "$0";
    case snr::kParamStrVar:
        return whole ? "@" + std::to_string(snr::ReadI32(p + 1)) : "@0";
    case snr::kParamString:
        return StringParam(p + 1, end);
    case snr::kParamExpression:
        return ExprParam(p + 1, end);
    default:
        return "kind(" + std::to_string(*p) + ")";
    }
}

std::string Decompiler::CommandLine(const Record& r, bool raw) const {
    // The raw form reproduces the parameter bytes verbatim under the record's id.
    if (raw) return "raw " + std::to_string(r.id) + ", x\"" + Hex(r.area.data(), r.area.size()) + "\"";
    const snr::SnrCommandInfo* info = snr::SnrFindCommand(r.id);
    std::string kinds;
    // The parameter kinds as a string such as "NSN" (S for a string or string variable, N
    // otherwise), matched against the command's shapes.
    for (uint32_t off : r.params) {
        const uint8_t t = r.area[off];
        kinds += (t == snr::kParamString || t == snr::kParamStrVar) ? 'S' : 'N';
    }
    const snr::SnrShape* shape = nullptr;
    std::string line;
    if (info) {
        int32_t variant = 0;
        bool known = false;
        // The variant is passed only when the variant parameter is present and is a whole
        // immediate value.
        if (info->variantParam >= 0 && static_cast<size_t>(info->variantParam) < r.params.size()) {
            const uint8_t* p = r.area.data() + r.params[info->variantParam];
            known = *p == snr::kParamImmediate && r.area.data() + r.area.size() - p >= 5;
            if (known) variant = snr::ReadI32(p + 1);
        }
        const snr::SnrMatch m = snr::SnrMatchParams(*info, kinds, known ? &variant : nullptr);
        if (m.result == snr::SnrMatch::Ok) shape = m.shape;
    }
    // The name is used only when a shape matched. Otherwise "#id" is written, with "!" when the
    // command is known but no shape matched. Without a shape, every parameter is rendered with
    // kind 0.
    if (shape && info->name) line = info->name;
    else line = "#" + std::to_string(r.id) + (shape || !info ? "" : "!");
    for (size_t i = 0; i < r.params.size(); ++i) {
        line += i ? ", " : " ";
        line += Param(r, i, shape ? shape->KindAt(r.params.size(), i) : 0);
    }
    return line;
}

std::string Decompiler::Emit(const std::set<size_t>& rawRecords, std::vector<int32_t>& recordLines) const {
    // What stands before the command at each code offset.
    std::map<uint32_t, std::vector<std::string>> before;
    // Offsets a mark can stand before: every record start plus the end of the code.
    std::set<uint32_t> starts;
    for (const Record& r : mRecords) starts.insert(r.offset);
    const uint32_t codeSize = mBuf.GetCodeSize();
    starts.insert(codeSize);

    // Marks are sorted by (offset, index). When that order is 0, 1, 2… they are written bare;
    // otherwise each gets " = n". For example, label 0 at offset 40 and label 1 at 8 give "*L1 =
    // 1" and then "*L0 = 0".
    auto marks = [&](int32_t count, auto offsetOf, char sigil, const char* prefix) {
        std::vector<std::pair<uint32_t, int32_t>> order;
        for (int32_t i = 0; i < count; ++i) order.emplace_back(static_cast<uint32_t>(offsetOf(i)), i);
        std::sort(order.begin(), order.end());
        bool implicit = true;
        for (size_t i = 0; i < order.size(); ++i) implicit = implicit && order[i].second == static_cast<int32_t>(i);
        for (const auto& [off, n] : order) {
            std::string s = std::string(1, sigil) + prefix + std::to_string(n);
            if (!implicit) s += " = " + std::to_string(n);
            before[off].push_back(s);
        }
    };
    marks(mLabelCount, [&](int32_t i) { return mBuf.GetLabel(i); }, '*', "L");
    marks(mLoadPointCount, [&](int32_t i) { return mBuf.GetTableEntry(0, i); }, '+', "P");

    std::string out = "; Decompiled by pksc.\n";
    std::vector<std::string> floating;
    // Tables from 1 on become position lines (table t as t/4, t%4). An entry at a record start
    // goes before that record; any other offset goes at the top with the offset spelled out.
    for (int32_t t = 1; t < snr::kTableCount; ++t) {
        for (int32_t e = 0; e < mBuf.GetTableCount(t); ++e) {
            const int32_t off = mBuf.GetTableEntry(t, e);
            std::string s = "position " + std::to_string(t / 4) + ", " + std::to_string(t % 4) + ", " + std::to_string(e);
            if (starts.count(static_cast<uint32_t>(off))) before[static_cast<uint32_t>(off)].push_back(s);
            else floating.push_back(s + ", " + std::to_string(off));
        }
    }
    const uint8_t* d = mFile.data();
    static const uint8_t kZero[snr::kReserved2Size] = {};
    // Reserved fields are written only when nonzero, since the image starts them at zero.
    if (std::memcmp(d + snr::kReservedOffset, kZero, 4) != 0) {
        out += "reserved 16, x\"" + Hex(d + snr::kReservedOffset, 4) + "\"\n";
    }
    if (std::memcmp(d + snr::kReserved2Offset, kZero, snr::kReserved2Size) != 0) {
        out += "reserved 1048, x\"" + Hex(d + snr::kReserved2Offset, snr::kReserved2Size) + "\"\n";
    }
    for (const std::string& s : floating) out += s + "\n";

    // Counts the header lines so `recordLines` holds each command's 1-based line; Run matches
    // diagnostics against it.
    int32_t line = 1;
    for (char c : out) line += c == '\n';
    recordLines.clear();
    auto flushMarks = [&](uint32_t off) {
        auto it = before.find(off);
        if (it == before.end()) return;
        for (const std::string& s : it->second) {
            out += s + "\n";
            ++line;
        }
    };
    for (size_t i = 0; i < mRecords.size(); ++i) {
        flushMarks(mRecords[i].offset);
        recordLines.push_back(line);
        out += CommandLine(mRecords[i], rawRecords.count(i) != 0) + "\n";
        ++line;
    }
    // Marks at the end of the code come after the last command.
    flushMarks(codeSize);
    return out;
}

bool Decompiler::Run(const uint8_t* data, size_t size, const char* title, std::string& source, std::string& error) {
    mBuf.Initialize();
    if (!mBuf.ReadData("DECOMPILE", data, size, title)) {
        error = "not a scenario file the engine reads (or scrambled with another title)";
        return false;
    }
    mFile.assign(data, data + size);
    // A file not starting with the magic is scrambled; Scramble with the title yields the plain
    // bytes in mFile.
    if (std::memcmp(mFile.data(), snr::kMagic, snr::kMagicSize) != 0) snr::Scramble(mFile.data(), size, title);
    mLabelCount = mBuf.GetLabelCount();
    mLoadPointCount = mBuf.GetTableCount(snr::kLoadPointTable);

    const uint32_t base = mBuf.GetCodeBase();
    for (mBuf.SeekBegin(0); !mBuf.IsFinish(); mBuf.NextCommand()) {
        Record r;
        r.offset = static_cast<uint32_t>(mBuf.GetPos()) - base;
        r.id = mBuf.GetCmdID();
        const uint8_t* rec = mFile.data() + mBuf.GetPos();
        // The area length is the 16-bit value at byte 2 of the record: a length of 10 copies rec+4
        // up to rec+14.
        r.area.assign(rec + 4, rec + 4 + snr::ReadU16(rec + 2));
        // The reader's own walk splits the parameters, on its copy of the bytes.
        const uint8_t* first = mBuf.GetParam();
        for (SnrParam p = first; p; p = mBuf.NextParam(p)) r.params.push_back(static_cast<uint32_t>(p - first));
        mRecords.push_back(std::move(r));
    }

    // Write each command in the plainest form, compile the result, and fall
    // back to raw bytes for every command that does not come back the same.
    std::set<size_t> raw;
    std::vector<int32_t> lines;
    // At most three attempts, each turning more records into raw bytes.
    for (int attempt = 0; attempt < 3; ++attempt) {
        source = Emit(raw, lines);
        const CompileResult compiled = CompileText("decompiled", source);
        std::set<size_t> bad;
        for (const Diagnostic& e : compiled.errors) {
            // `lines` is ascending, so a binary search maps an error to its record; errors on mark
            // or header lines match no record and are dropped.
            auto it = std::lower_bound(lines.begin(), lines.end(), e.line);
            if (it != lines.end() && *it == e.line) bad.insert(static_cast<size_t>(it - lines.begin()));
        }
        if (compiled.ok()) {
            // Built without a title, so it compares with the descrambled mFile.
            const std::vector<uint8_t> bytes = compiled.image.Build(nullptr);
            if (bytes == mFile) return true;
            const std::vector<uint8_t>& code = compiled.image.code;
            size_t at = 0;
            // `at` advances by each compiled record's own length, so records after one of a
            // different length are still compared at their place. An overrun or differing byte
            // marks the record bad.
            for (size_t i = 0; i < mRecords.size(); ++i) {
                const Record& r = mRecords[i];
                const size_t len = 4 + r.area.size();
                const uint8_t* mine = mFile.data() + base + r.offset;
                if (at + len > code.size() || std::memcmp(code.data() + at, mine, len) != 0) bad.insert(i);
                if (at + 4 <= code.size()) at += 4 + snr::ReadU16(code.data() + at + 2);
            }
        } else if (bad.empty()) {
            error = "internal error: the decompiled source does not compile: " + compiled.errors[0].Format();
            return false;
        }
        const size_t before = raw.size();
        raw.insert(bad.begin(), bad.end());
        // No new raw records means the next attempt would emit the same text, so it stops.
        if (raw.size() == before) break;
    }
    error = "internal error: the decompiled source does not compile back to the same bytes";
    return false;
}

}  // namespace

bool Decompile(const uint8_t* data, size_t size, const char* title, std::string& source, std::string& error) {
    Decompiler d;
    return d.Run(data, size, title, source, error);
}

}  // namespace pksc
