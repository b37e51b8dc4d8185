/*
 * Compiles scenario source text into an MsdImage. Each line is lexed, a line ending in a comma is
 * joined with the next, and Statement sends the tokens to a mark definition, a directive or a
 * command. A command's parameters are parsed into Param values and checked against the command
 * table's shapes, then EncodeParam writes them as typed bytes into a record appended to the code.
 * References to labels and load points are written with a zero placeholder and recorded as fixups,
 * because their numbers are only known once the whole source has been read. Finish then numbers
 * the marks, builds the position tables, patches the fixups and runs the deferred range checks.
 * Errors are collected rather than thrown and returned in the CompileResult together with the
 * image and each record's source line.
 */
#include "tools/pksc/Compiler.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <span>

#include "platform/Files.h"
#include "platform/Text.h"
#include "scenario/SnrCommandTable.h"
#include "tools/pksc/Lexer.h"

namespace pksc {

// Without a line number, the message carries only the file name, if there is one. Otherwise the
// form is, for example, "a.txt:3:5: error: expected ')'".
std::string Diagnostic::Format() const {
    if (line <= 0) return (file.empty() ? std::string() : file + ": ") + "error: " + message;
    return file + ":" + std::to_string(line) + ":" + std::to_string(column) + ": error: " + message;
}

namespace {

// After this many errors, one closing "too many errors" note is added and later errors are
// dropped, so the list holds at most 51 entries.
constexpr size_t kMaxErrors = 50;
// Includes may nest at most this many files below the main source. Deeper nesting is reported as
// an include that repeats itself.
constexpr int32_t kMaxIncludeDepth = 32;
// Parentheses and signs are parsed by recursion, and every pass over a
// calculation recurses along its operators: both are bounded, so that no
// source, however deep, can exhaust the stack.
constexpr int32_t kMaxNesting = 200;
// Limits the operators along any one path of a calculation tree. It is checked through
// Node::height each time a Bin node is built.
constexpr int32_t kMaxChain = 2000;

struct Loc {
    int32_t file = 0;  // index into the compiler's file names
    int32_t line = 0;
    int32_t column = 0;
};

// A numeric expression as written.
struct Node {
    // A name of an integer constant parses as Lit with the constant's value. A var or strvar name
    // used without $ also gives a Lit holding its number, not the variable's contents.
    enum Kind : uint8_t { Lit, Var, Label, LoadPoint, Bin } kind = Lit;
    int32_t value = 0;       // Lit: the value; Var: the variable number
    std::string name;        // Label, LoadPoint
    int32_t op = 0;          // Bin: the expression operator
    std::unique_ptr<Node> left, right;
    bool parens = false;     // written in parentheses
    // For 1 + 2 * 3, both literals have height 1, the product has 2 and the sum has 3.
    int32_t height = 1;      // the longest path of operators down to a value, plus one
    Loc loc;
};

struct Param {
    // Kind() reports String and StrVar as 'S' and every other kind as 'N'. This letter string is
    // what SnrMatchParams checks against a command's shapes.
    enum Kind : uint8_t { Numeric, String, StrVar, Rpn, RawKind } kind = Numeric;
    std::unique_ptr<Node> expr;                  // Numeric
    std::string body;                            // String: the encoded bytes without the terminator
    bool operatorText = false;                   // String: a plain literal (no string-variable references)
    std::string plainText;                       // String: the Shift-JIS text when operatorText
    int32_t number = 0;                          // StrVar: the variable; RawKind: the type byte
    std::vector<std::pair<int32_t, int32_t>> rpn;  // Rpn: the items, terminator included
    Loc loc;
    char Kind() const { return kind == String || kind == StrVar ? 'S' : 'N'; }
    // A bare number or constant name without parentheses. Only for these is the value known here,
    // so only they feed the variant, count and range checks.
    bool IsLiteral() const { return kind == Numeric && expr->kind == Node::Lit && !expr->parens; }
};

// One namespace holds const, var and strvar names. Var and StrVar keep their variable number in
// value, and StrConst keeps its encoded body in text.
struct Symbol {
    enum Kind : uint8_t { IntConst, StrConst, Var, StrVar } kind = IntConst;
    int32_t value = 0;
    std::string text;  // StrConst: encoded string body
};

struct Mark {
    std::string name;
    int32_t number = -1;  // explicit number, or -1
    int32_t offset = 0;   // code offset
    Loc loc;
};

// A code position that receives the number of a label or load point once all are known.
struct Fixup {
    // The offset of the four value bytes that Finish overwrites with the mark's number.
    size_t at = 0;        // byte offset in the code
    bool loadPoint = false;
    std::string name;
    Loc loc;
};

// A literal given where the command's shape expects a label or load point number. It is checked in
// Finish, once the table sizes are known.
struct RangeCheck {
    int32_t value = 0;
    bool loadPoint = false;
    Loc loc;
};

struct SourceFile {
    std::string path;
    std::vector<std::string> lines;
};

// The parameter counts a command takes (with its variant value when known),
// in words: "4", "2 or 3", "1 or more", "3, 5 or 7".
std::string AcceptedCounts(const snr::SnrCommandInfo& info, const int32_t* variant) {
    // Example: a shape with a one-parameter head and tail, group "N" and repeat 0..2 adds 2, 3 and
    // 4. A group "NN" with at least one repeat and no upper bound adds "3 or more in steps of 2".
    std::span<const snr::SnrShape> shapes = info.shapes;
    // The variant's own shapes replace the general ones only when the variant value came from a
    // literal and one of the variants matches it.
    if (variant && info.variantParam >= 0) {
        for (const snr::SnrVariant& v : info.variants) {
            if (v.value == *variant) shapes = v.shapes;
        }
    }
    std::set<size_t> exact;
    std::vector<std::string> open;
    for (const snr::SnrShape& sh : shapes) {
        const size_t fixed = std::strlen(sh.head) + std::strlen(sh.tail);
        const size_t g = std::strlen(sh.group);
        if (g == 0) {
            exact.insert(fixed);
            continue;
        }
        const size_t least = fixed + g * sh.minRepeat;
        if (sh.maxRepeat == snr::kRepeatMany) {
            open.push_back(std::to_string(least) + " or more" + (g > 1 ? " in steps of " + std::to_string(g) : ""));
        } else if (g == 1 && sh.maxRepeat - sh.minRepeat > 3) {
            open.push_back(std::to_string(least) + " to " + std::to_string(fixed + sh.maxRepeat));
        } else {
            for (size_t r = sh.minRepeat; r <= sh.maxRepeat; ++r) exact.insert(fixed + g * r);
        }
    }
    std::vector<std::string> parts;
    for (size_t n : exact) parts.push_back(std::to_string(n));
    parts.insert(parts.end(), open.begin(), open.end());
    std::string out;
    for (size_t i = 0; i < parts.size(); ++i) {
        // Parts are joined with ", ", except for " or " before the last one. For example, {2, 3,
        // 4} gives "2, 3 or 4".
        if (i > 0) out += i + 1 == parts.size() ? " or " : ", ";
        out += parts[i];
    }
    return out;
}

class Compiler {
public:
    explicit Compiler(const SourceReader& reader) : mReader(reader) {}

    CompileResult Run(const std::string& name, const std::string* text);

private:
    // Diagnostics.
    void Error(const Loc& loc, const std::string& message);
    void Error(const Token& t, const std::string& message) { Error(At(t), message); }
    Loc At(const Token& t) const { return {mFileIndex, t.line, t.column}; }

    void CompileSource(const std::string& path, const std::string& text, int32_t depth);
    bool ReadSource(const std::string& path, std::string& text);
    void Statement(std::vector<Token>& toks, int32_t depth);
    void Command(std::vector<Token>& toks);
    void Directive(const std::string& word, std::vector<Token>& toks, int32_t depth);
    void DefineMark(std::vector<Token>& toks, bool loadPoint);

    // Parsing; each returns false after reporting an error.
    const Token& Peek() const { return (*mToks)[mPos]; }
    const Token& Take() { return (*mToks)[mPos++]; }
    bool IsPunct(const char* p) const { return Peek().kind == Token::Punct && Peek().text == p; }
    bool Expect(const char* p);
    bool ExpectEnd();
    bool ParseParam(Param& out);
    std::unique_ptr<Node> ParseExpr();
    std::unique_ptr<Node> ParseLevel(int level);
    std::unique_ptr<Node> ParseFactor();
    bool ParseNumberName(int32_t& value, const char* what);
    bool ParseString(const Token& t, Param& out);
    bool ParseHex(const Token& t, std::string& bytes);
    bool ConstValue(const Node& n, int64_t& value);
    bool ConstExpr(int32_t& value);
    bool Literal(const Token& t, bool negative, int32_t& value);

    // Encoding.
    void EncodeParam(const Param& p, std::string& area, size_t areaBase);
    void EncodeExpr(const Node& n, std::string& area, size_t areaBase, int32_t& depth, int32_t& maxDepth);
    void AppendRecord(int32_t id, const std::string& area, const Loc& loc);
    void Finish(CompileResult& result);
    void Number(std::vector<Mark>& marks, std::map<std::string, size_t>& names, const char* what,
                std::vector<int32_t>& table);

    // When the reader is empty, ReadSource falls back to the file system. A reader that is set
    // serves the included files as well.
    const SourceReader& mReader;
    std::vector<std::string> mFileNames;
    std::vector<std::unique_ptr<SourceFile>> mFiles;
    // The paths of the files being compiled right now, outermost first. Including any of them
    // again is refused as a cycle.
    std::vector<std::string> mIncludeStack;
    // Every Loc made by At uses this index into mFileNames. CompileSource saves it and restores it
    // around each file.
    int32_t mFileIndex = 0;
    int32_t mLine = 0;
    // The token vector of the statement being parsed and the cursor into it. Statement resets both
    // for each line.
    std::vector<Token>* mToks = nullptr;
    size_t mPos = 0;
    int32_t mNesting = 0;  // open parentheses and signs of the calculation being parsed

    std::vector<Diagnostic> mErrors;
    std::map<std::string, Symbol> mSymbols;
    // Marks are kept in definition order. The name maps give each name's index into these vectors.
    std::vector<Mark> mLabels, mLoadPoints;
    std::map<std::string, size_t> mLabelNames, mLoadPointNames;
    struct Position {
        int32_t table, index, offset;
        bool fixedOffset;
        Loc loc;
    };
    // Entries for position tables, which Finish writes into the image.
    std::vector<Position> mPositions;
    std::vector<Fixup> mFixups;
    std::vector<RangeCheck> mRangeChecks;
    // One source file and line for each record, in code order, in step with the records
    // AppendRecord writes.
    std::vector<RecordOrigin> mOrigins;
    MsdImage mImage;
};

void Compiler::Error(const Loc& loc, const std::string& message) {
    // Once the cap is reached, every later call returns here without recording anything.
    if (mErrors.size() >= kMaxErrors) return;
    Diagnostic d;
    d.file = loc.file < static_cast<int32_t>(mFileNames.size()) ? mFileNames[loc.file] : std::string();
    d.line = loc.line;
    d.column = loc.column;
    d.message = message;
    mErrors.push_back(std::move(d));
    if (mErrors.size() == kMaxErrors) {
        d.message = "too many errors; stopping";
        mErrors.push_back(d);
    }
}

bool Compiler::ReadSource(const std::string& path, std::string& text) {
    // A reader that is set replaces the file system completely, with no fallback to disk.
    if (mReader) return mReader(path, text);
    std::vector<uint8_t> data;
    if (!platform::ReadWholeFile(path, data)) return false;
    text.assign(data.begin(), data.end());
    return true;
}

CompileResult Compiler::Run(const std::string& name, const std::string* text) {
    CompileResult result;
    std::string own;
    if (!text) {
        // errno is cleared so that a reader that fails without setting it gets the generic text,
        // not a leftover error.
        errno = 0;
        if (!ReadSource(name, own)) {
            // No position: the file itself is the problem.
            Diagnostic d;
            d.message = "cannot read " + name + ": " + (errno != 0 ? std::strerror(errno) : "it cannot be read");
            result.errors.push_back(std::move(d));
            return result;
        }
        text = &own;
    }
    // Finish runs even when errors were found, so numbering and fixup errors are reported together
    // with the rest.
    CompileSource(name, *text, 0);
    Finish(result);
    return result;
}

void Compiler::CompileSource(const std::string& path, const std::string& text, int32_t depth) {
    // Both values are restored at the end, so after an include the later errors point back into
    // the including file.
    const int32_t saveFile = mFileIndex, saveLine = mLine;
    // Each call gets a new file index, even when the same path is compiled again.
    mFileIndex = static_cast<int32_t>(mFileNames.size());
    mFileNames.push_back(path);
    mIncludeStack.push_back(path);
    auto file = std::make_unique<SourceFile>();
    file->path = path;
    size_t start = 0;
    // A byte-order mark is not part of the first line.
    if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) start = 3;
    // The test `start <= size` makes text ending in "\n" give a last empty line, and empty text
    // give one empty line. For example, "a\nb\n" gives "a", "b" and "".
    while (start <= text.size()) {
        size_t nl = text.find('\n', start);
        if (nl == std::string::npos) nl = text.size();
        std::string line = text.substr(start, nl - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        file->lines.push_back(std::move(line));
        start = nl + 1;
    }
    SourceFile& f = *file;
    // The SourceFile's address does not change when mFiles grows, so f stays valid for the loop
    // below.
    mFiles.push_back(std::move(file));

    // Reading stops once the error cap is reached, even in the middle of a file.
    for (size_t i = 0; i < f.lines.size() && mErrors.size() < kMaxErrors; ++i) {
        mLine = static_cast<int32_t>(i + 1);
        std::vector<Token> toks;
        std::string why;
        int32_t col = 0;
        if (!LexLine(f.lines[i], mLine, toks, why, col)) {
            Error({mFileIndex, mLine, col}, why);
            continue;
        }
        // A line that ends in a comma goes on on the next line.
        bool bad = false;
        // While the last real token is a comma and another line follows, the End token is popped
        // and the next line is lexed onto the same vector, keeping its own line number.
        while (toks.size() >= 2 && toks[toks.size() - 2].kind == Token::Punct && toks[toks.size() - 2].text == "," &&
               i + 1 < f.lines.size()) {
            toks.pop_back();
            ++i;
            if (!LexLine(f.lines[i], static_cast<int32_t>(i + 1), toks, why, col)) {
                Error({mFileIndex, static_cast<int32_t>(i + 1), col}, why);
                bad = true;
                break;
            }
        }
        // A line holding nothing but its End token is blank, and it is skipped.
        if (bad || toks.front().kind == Token::End) continue;
        Statement(toks, depth);
    }
    mIncludeStack.pop_back();
    mFileIndex = saveFile;
    mLine = saveLine;
}

bool Compiler::Expect(const char* p) {
    if (IsPunct(p)) {
        ++mPos;
        return true;
    }
    Error(Peek(), std::string("expected '") + p + "'");
    return false;
}

bool Compiler::ExpectEnd() {
    if (Peek().kind == Token::End) return true;
    Error(Peek(), "unexpected text after the end of the statement");
    return false;
}

void Compiler::Statement(std::vector<Token>& toks, int32_t depth) {
    mToks = &toks;
    mPos = 0;
    const Token& first = Peek();
    // '*' starts a label definition, '+' a load point definition, and '#' a command given by
    // number.
    if (first.kind == Token::Punct && (first.text == "*" || first.text == "+")) {
        DefineMark(toks, first.text == "+");
        return;
    }
    if (first.kind == Token::Punct && first.text == "#") {
        Command(toks);
        return;
    }
    if (first.kind == Token::Ident) {
        // These words always start a directive at the beginning of a line. Any other identifier is
        // looked up as a command name.
        static const char* const kDirectives[] = {"include", "const", "var", "strvar", "position", "reserved", "raw"};
        for (const char* d : kDirectives) {
            if (first.text == d) {
                Directive(first.text, toks, depth);
                return;
            }
        }
        Command(toks);
        return;
    }
    Error(first, "a line starts with a command, a directive, *label, +loadpoint or #id");
}

void Compiler::DefineMark(std::vector<Token>& toks, bool loadPoint) {
    (void)toks;
    const Token& sigil = Take();
    if (Peek().kind != Token::Ident) {
        Error(Peek(), loadPoint ? "expected the load point's name after '+'" : "expected the label's name after '*'");
        return;
    }
    const Token& name = Take();
    Mark m;
    m.name = name.text;
    // The mark takes the offset at which the next record will start.
    m.offset = static_cast<int32_t>(mImage.code.size());
    m.loc = At(sigil);
    if (IsPunct("=")) {
        ++mPos;
        int32_t n;
        if (!ConstExpr(n)) return;
        if (n < 0) {
            Error(m.loc, "a number must not be negative here");
            return;
        }
        m.number = n;
    }
    if (!ExpectEnd()) return;
    auto& names = loadPoint ? mLoadPointNames : mLabelNames;
    auto& marks = loadPoint ? mLoadPoints : mLabels;
    // A name defined twice keeps its first definition. The second is reported and dropped.
    if (names.count(m.name)) {
        Error(m.loc, std::string(loadPoint ? "load point +" : "label *") + m.name + " is defined twice");
        return;
    }
    names[m.name] = marks.size();
    marks.push_back(std::move(m));
}

void Compiler::Directive(const std::string& word, std::vector<Token>& toks, int32_t depth) {
    (void)toks;
    const Token& head = Take();
    if (word == "include") {
        if (Peek().kind != Token::String) {
            Error(Peek(), "include needs a file name in quotes");
            return;
        }
        const Token& t = Take();
        if (!ExpectEnd()) return;
        std::string path = t.text;
        const std::string& current = mFileNames[mFileIndex];
        const size_t slash = current.rfind('/');
        // A relative path resolves against the including file's folder. For example,
        // "scenes/main.txt" including "a.txt" reads "scenes/a.txt". Absolute paths, and includes
        // from a file named without a slash, are used as written.
        if (!path.empty() && path[0] != '/' && slash != std::string::npos) path = current.substr(0, slash + 1) + path;
        // Both a nesting that is too deep and a path already on the include stack give this same
        // message.
        if (depth + 1 > kMaxIncludeDepth ||
            std::find(mIncludeStack.begin(), mIncludeStack.end(), path) != mIncludeStack.end()) {
            Error(t, "include of \"" + t.text + "\" repeats itself");
            return;
        }
        std::string text;
        if (!ReadSource(path, text)) {
            Error(t, "cannot read the included file \"" + t.text + "\"");
            return;
        }
        const Loc here = At(head);
        (void)here;
        CompileSource(path, text, depth + 1);
        return;
    }
    if (word == "const" || word == "var" || word == "strvar") {
        if (Peek().kind != Token::Ident) {
            Error(Peek(), "expected a name after " + word);
            return;
        }
        const Token& name = Take();
        if (mSymbols.count(name.text)) {
            Error(name, "the name " + name.text + " is already defined");
            return;
        }
        if (snr::SnrFindCommandByName(name.text)) {
            Error(name, "the name " + name.text + " is a command");
            return;
        }
        if (!Expect("=")) return;
        Symbol s;
        // Only const may take a string. A string after var or strvar reaches ConstExpr, which
        // rejects it.
        if (word == "const" && Peek().kind == Token::String) {
            Param p;
            if (!ParseString(Take(), p)) return;
            s.kind = Symbol::StrConst;
            s.text = p.body;
        } else {
            if (!ConstExpr(s.value)) return;
            if (word == "var") {
                s.kind = Symbol::Var;
                if (s.value < 0 || s.value >= snr::kIntVarCount) {
                    Error(name, "integer variables are numbered 0 to 1999");
                    return;
                }
            } else if (word == "strvar") {
                s.kind = Symbol::StrVar;
                if (s.value < 0 || s.value >= snr::kStrVarCount) {
                    Error(name, "string variables are numbered 0 to 255");
                    return;
                }
            }
        }
        if (!ExpectEnd()) return;
        mSymbols[name.text] = std::move(s);
        return;
    }
    if (word == "position") {
        Position p{};
        p.loc = At(head);
        int32_t group, kind;
        // Syntax: group, table, entry [, offset]. Without an offset, the position is the current
        // end of the code.
        if (!ConstExpr(group) || !Expect(",") || !ConstExpr(kind) || !Expect(",") || !ConstExpr(p.index)) return;
        if (group < 0 || group >= snr::kTableGroups || kind < 0 || kind >= snr::kTablesPerGroup || p.index < 0) {
            Error(p.loc, "position needs a group 0-63, a table 0-3 and an entry number from 0");
            return;
        }
        // With four tables per group, as the message states, group 2 table 1 becomes table 9.
        p.table = group * snr::kTablesPerGroup + kind;
        p.offset = static_cast<int32_t>(mImage.code.size());
        if (IsPunct(",")) {
            ++mPos;
            if (!ConstExpr(p.offset)) return;
            p.fixedOffset = true;
        }
        if (!ExpectEnd()) return;
        mPositions.push_back(p);
        return;
    }
    if (word == "reserved") {
        int32_t offset;
        std::string bytes;
        if (!ConstExpr(offset) || !Expect(",")) return;
        if (Peek().kind != Token::Hex) {
            Error(Peek(), "expected x\"...\" bytes");
            return;
        }
        if (!ParseHex(Take(), bytes) || !ExpectEnd()) return;
        // Bytes are copied only when both the offset and the length match one of the two reserved
        // header areas. Every other combination is an error.
        if (offset == static_cast<int32_t>(snr::kReservedOffset) && bytes.size() == sizeof mImage.reserved) {
            std::copy(bytes.begin(), bytes.end(), mImage.reserved);
        } else if (offset == static_cast<int32_t>(snr::kReserved2Offset) && bytes.size() == sizeof mImage.reserved2) {
            std::copy(bytes.begin(), bytes.end(), mImage.reserved2);
        } else {
            Error(At(head), "reserved takes 4 bytes at 16 or 64 bytes at 1048");
        }
        return;
    }
    // raw ID, x"parameter bytes"
    int32_t id;
    std::string bytes;
    if (!ConstExpr(id) || !Expect(",")) return;
    if (Peek().kind != Token::Hex) {
        Error(Peek(), "expected x\"...\" bytes");
        return;
    }
    if (!ParseHex(Take(), bytes) || !ExpectEnd()) return;
    if (id < -32768 || id > 32767) {
        Error(At(head), "command ids are -32768 to 32767");
        return;
    }
    AppendRecord(id, bytes, At(head));
}

bool Compiler::ParseHex(const Token& t, std::string& bytes) {
    std::string digits;
    for (char c : t.text) {
        // Spaces between the digits are ignored, so x"0A 1B" gives the bytes 0x0A and 0x1B.
        if (c == ' ') continue;
        if (!std::isxdigit(static_cast<unsigned char>(c))) {
            Error(t, "x\"...\" holds hexadecimal digits only");
            return false;
        }
        digits += c;
    }
    if (digits.size() % 2) {
        Error(t, "x\"...\" needs two digits per byte");
        return false;
    }
    bytes.clear();
    for (size_t i = 0; i < digits.size(); i += 2) {
        bytes += static_cast<char>(std::stoi(digits.substr(i, 2), nullptr, 16));
    }
    return true;
}

bool Compiler::Literal(const Token& t, bool negative, int32_t& value) {
    // A literal counts as hexadecimal when its second character is x or X. Such a literal may use
    // all 32 bits, so 0xFFFFFFFF becomes -1.
    const bool hex = t.text.size() > 1 && (t.text[1] == 'x' || t.text[1] == 'X');
    // A decimal literal stops at 2147483647, but a negated one may reach 2147483648, so
    // -2147483648 can be written.
    const uint64_t limit = hex ? 0xFFFFFFFFull : (negative ? 0x80000000ull : 0x7FFFFFFFull);
    if (t.number > limit) {
        Error(t, "the number " + std::string(negative ? "-" : "") + t.text + " does not fit in 32 bits");
        return false;
    }
    const uint32_t u = static_cast<uint32_t>(t.number);
    // Negation is done in unsigned arithmetic: u = 2147483648 gives 0x80000000, the most negative
    // int32.
    value = static_cast<int32_t>(negative ? 0u - u : u);
    return true;
}

bool Compiler::ParseNumberName(int32_t& value, const char* what) {
    const Token& t = Peek();
    if (t.kind == Token::Number) {
        ++mPos;
        return Literal(t, false, value);
    }
    if (t.kind == Token::Ident) {
        ++mPos;
        auto it = mSymbols.find(t.text);
        if (it == mSymbols.end() || it->second.kind == Symbol::StrConst) {
            Error(t, std::string("unknown ") + what + " " + t.text);
            return false;
        }
        // Any symbol except a string constant gives its value. So after "var x = 5", both $x and
        // $5 read variable 5.
        value = it->second.value;
        return true;
    }
    Error(t, std::string("expected a ") + what + " number or name");
    return false;
}

std::unique_ptr<Node> Compiler::ParseExpr() { return ParseLevel(0); }

// Level 0 joins terms with + and -, level 1 factors with * / and %; both
// group from the left.
std::unique_ptr<Node> Compiler::ParseLevel(int level) {
    // Level 0 takes level-1 products as its operands, and level 1 takes factors. This gives * /
    // and % higher precedence than + and -.
    auto operand = [&] { return level == 0 ? ParseLevel(1) : ParseFactor(); };
    auto left = operand();
    while (left) {
        int32_t op = -1;
        if (level == 0) op = IsPunct("+") ? snr::kOpAdd : IsPunct("-") ? snr::kOpSub : -1;
        else op = IsPunct("*") ? snr::kOpMul : IsPunct("/") ? snr::kOpDiv : IsPunct("%") ? snr::kOpMod : -1;
        if (op < 0) break;
        // Each pass makes the tree built so far the left operand, so 10 - 3 - 2 becomes (10 - 3) -
        // 2.
        ++mPos;
        auto right = operand();
        if (!right) return nullptr;
        auto n = std::make_unique<Node>();
        n->kind = Node::Bin;
        n->op = op;
        n->loc = left->loc;
        n->height = std::max(left->height, right->height) + 1;
        if (n->height - 1 > kMaxChain) {
            Error(n->loc, "this calculation has more than " + std::to_string(kMaxChain) +
                              " operators in a row; split it with MOV");
            return nullptr;
        }
        n->left = std::move(left);
        n->right = std::move(right);
        left = std::move(n);
    }
    return left;
}

std::unique_ptr<Node> Compiler::ParseFactor() {
    const Token& t = Peek();
    auto n = std::make_unique<Node>();
    n->loc = At(t);
    // A sign or a parenthesis goes one level deeper until this factor is parsed.
    const bool deeper = t.kind == Token::Punct && (t.text == "-" || t.text == "(");
    // The limit is checked before going deeper, so the recursion never passes kMaxNesting.
    if (deeper && mNesting >= kMaxNesting) {
        Error(t, "parentheses and signs nest more than " + std::to_string(kMaxNesting) +
                     " deep here; split the calculation with MOV");
        return nullptr;
    }
    // The destructor undoes the increment on every return path, error returns included.
    struct Level {
        int32_t& nesting;
        bool entered;
        ~Level() {
            if (entered) --nesting;
        }
    } level{mNesting, deeper};
    if (deeper) ++mNesting;
    if (t.kind == Token::Number) {
        ++mPos;
        if (!Literal(t, false, n->value)) return nullptr;
        return n;
    }
    if (t.kind == Token::Punct && t.text == "-") {
        ++mPos;
        // A sign directly before a number folds into the literal. This is what lets -2147483648
        // fit.
        if (Peek().kind == Token::Number) {
            const Token& num = Take();
            if (!Literal(num, true, n->value)) return nullptr;
            return n;
        }
        // No negation item exists: -x is 0 - x.
        auto operand = ParseFactor();
        if (!operand) return nullptr;
        n->kind = Node::Bin;
        n->op = snr::kOpSub;
        // The left side is a default Node, a literal 0.
        n->left = std::make_unique<Node>();
        n->left->loc = n->loc;
        n->height = operand->height + 1;
        if (n->height - 1 > kMaxChain) {
            Error(n->loc, "this calculation has more than " + std::to_string(kMaxChain) +
                              " operators in a row; split it with MOV");
            return nullptr;
        }
        n->right = std::move(operand);
        return n;
    }
    if (t.kind == Token::Punct && t.text == "(") {
        ++mPos;
        auto inner = ParseExpr();
        if (!inner || !Expect(")")) return nullptr;
        // The flag makes "(5)" encode as an expression instead of an immediate, and makes it fail
        // IsLiteral.
        inner->parens = true;
        return inner;
    }
    if (t.kind == Token::Punct && t.text == "$") {
        ++mPos;
        n->kind = Node::Var;
        if (!ParseNumberName(n->value, "variable")) return nullptr;
        if (n->value < 0 || n->value >= snr::kIntVarCount) {
            Error(n->loc, "integer variables are numbered 0 to 1999");
            return nullptr;
        }
        return n;
    }
    if (t.kind == Token::Punct && (t.text == "*" || t.text == "+")) {
        ++mPos;
        const bool loadPoint = t.text == "+";
        if (Peek().kind != Token::Ident) {
            Error(Peek(), loadPoint ? "expected a load point name after '+'" : "expected a label name after '*'");
            return nullptr;
        }
        // The value stays 0 until Finish patches in the mark's number through a fixup.
        n->kind = loadPoint ? Node::LoadPoint : Node::Label;
        n->name = Take().text;
        return n;
    }
    if (t.kind == Token::Ident) {
        ++mPos;
        auto it = mSymbols.find(t.text);
        if (it == mSymbols.end()) {
            Error(t, "unknown name " + t.text + (mLabelNames.count(t.text) ? " (write *" + t.text + " for the label)" : ""));
            return nullptr;
        }
        if (it->second.kind == Symbol::StrConst) {
            Error(t, t.text + " is a string constant, not a number");
            return nullptr;
        }
        n->value = it->second.value;
        return n;
    }
    if (t.kind == Token::Punct && (t.text == "=" || t.text == "!")) {
        Error(t, "comparisons are written in quotes, as in \"=\" or \"!=\"");
        return nullptr;
    }
    if (t.kind == Token::String) Error(t, "a string cannot be part of a calculation");
    else Error(t, "expected a number, $variable, *label, +loadpoint or (");
    return nullptr;
}

// Folding runs in 64 bits and wraps to 32 bits at each operator. For example, 2147483647 + 1 gives
// -2147483648, and -2147483648 / -1 wraps back to -2147483648.
bool Compiler::ConstValue(const Node& n, int64_t& value) {
    switch (n.kind) {
    case Node::Lit:
        value = n.value;
        return true;
    case Node::Bin: {
        int64_t a, b;
        if (!ConstValue(*n.left, a) || !ConstValue(*n.right, b)) return false;
        if ((n.op == snr::kOpDiv || n.op == snr::kOpMod) && b == 0) {
            Error(n.loc, "division by zero");
            return false;
        }
        switch (n.op) {
        case snr::kOpAdd: value = a + b; break;
        case snr::kOpSub: value = a - b; break;
        case snr::kOpMul: value = a * b; break;
        case snr::kOpDiv: value = a / b; break;
        default: value = a % b; break;
        }
        value = static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(value)));
        return true;
    }
    default:
        // Var, Label and LoadPoint nodes have no value at compile time.
        Error(n.loc, "a constant value cannot use variables, labels or load points");
        return false;
    }
}

bool Compiler::ConstExpr(int32_t& value) {
    auto n = ParseExpr();
    int64_t v;
    if (!n || !ConstValue(*n, v)) return false;
    value = static_cast<int32_t>(v);
    return true;
}

// body holds the bytes stored in the file, and plainText the Shift-JIS text that is compared
// against the comparison operators. Plain UTF-8 is gathered into runs and converted one run at a
// time, so a conversion error can point at the exact character.
bool Compiler::ParseString(const Token& t, Param& out) {
    const std::string& s = t.text;
    const std::string& line = *t.source;
    out.kind = Param::String;
    out.body.clear();
    out.operatorText = true;
    out.plainText.clear();
    auto errAt = [&](size_t i, const std::string& msg) {
        Error(Loc{mFileIndex, t.line, CharColumn(line, t.offset + i)}, msg);
        return false;
    };
    std::string run;       // UTF-8 waiting for conversion
    size_t runStart = 0;
    int32_t escapes = 0;
    int32_t only37 = 0;
    auto flush = [&]() {
        if (run.empty()) return true;
        std::string sjis;
        size_t bad = 0;
        if (!platform::Utf8ToSjis(run, sjis, &bad)) {
            return errAt(runStart + bad, "this character has no Shift-JIS form");
        }
        out.plainText += sjis;
        for (char c : sjis) {
            out.body += c;
            if (c == '&') out.body += '&';  // the file's form of one "&"
        }
        run.clear();
        return true;
    };
    for (size_t i = 0; i < s.size();) {
        const char c = s[i];
        if (c == '\\') {
            if (!flush()) return false;
            const char e = i + 1 < s.size() ? s[i + 1] : 0;
            if (e == '"' || e == '\\') {
                out.body += e;
                out.plainText += e;
                i += 2;
                runStart = i;
                continue;
            }
            // \xNN puts one raw byte into body only. The string then no longer counts as plain
            // operator text.
            if (e == 'x' && i + 3 < s.size() && std::isxdigit(static_cast<unsigned char>(s[i + 2])) &&
                std::isxdigit(static_cast<unsigned char>(s[i + 3]))) {
                const int v = std::stoi(s.substr(i + 2, 2), nullptr, 16);
                if (v == 0) return errAt(i, "a string cannot hold a zero byte");
                out.body += static_cast<char>(v);
                out.operatorText = false;
                i += 4;
                runStart = i;
                continue;
            }
            return errAt(i, "unknown escape; use \\\" \\\\ or \\xNN");
        }
        if (c == '{') {
            // "{{" gives a literal brace and stays in the run being converted.
            if (i + 1 < s.size() && s[i + 1] == '{') {
                run += '{';
                i += 2;
                continue;
            }
            if (!flush()) return false;
            const size_t close = s.find('}', i);
            if (i + 1 >= s.size() || s[i + 1] != '@' || close == std::string::npos) {
                return errAt(i, "write {{ for a brace, or {@name} for a string variable");
            }
            const std::string inner = s.substr(i + 2, close - i - 2);
            int32_t n = -1;
            if (!inner.empty() && std::all_of(inner.begin(), inner.end(), [](char d) { return d >= '0' && d <= '9'; })) {
                // More than four digits become 99999, which the range check below rejects.
                n = inner.size() <= 4 ? std::stoi(inner) : 99999;
            } else {
                auto it = mSymbols.find(inner);
                // Names of integer constants are accepted here as string variable numbers, as well
                // as strvar names.
                if (it == mSymbols.end() || (it->second.kind != Symbol::StrVar && it->second.kind != Symbol::IntConst)) {
                    return errAt(i + 2, "unknown string variable " + inner);
                }
                n = it->second.value;
            }
            if (n < 0 || n >= snr::kStrVarCount) return errAt(i + 2, "string variables are numbered 0 to 255");
            if (n == 37) ++only37;
            ++escapes;
            // Variable 37 passes this check only when the escape is the whole string, "{@37}".
            // That form is then refused after the loop, so every escape of 37 fails.
            if (n == 37 && !(s.size() == close + 1 && i == 0)) {
                return errAt(i, "string variable 37 cannot be part of a longer string (its escape reads as \"&&\")");
            }
            // The escape is kEscape followed by the 16-bit value, low byte first.
            const uint16_t v = snr::EscapeValue(n);
            out.body += static_cast<char>(snr::kEscape);
            out.body += static_cast<char>(v & 0xFF);
            out.body += static_cast<char>(v >> 8);
            out.operatorText = false;
            i = close + 1;
            runStart = i;
            continue;
        }
        if (run.empty()) runStart = i;
        run += c;
        ++i;
    }
    if (!flush()) return false;
    // A body of exactly three bytes holding one escape of 37 is the string "{@37}" on its own.
    if (only37 && escapes == 1 && out.body.size() == 3) {
        Error(At(t), "string variable 37 cannot be escaped; write @37 as the parameter instead");
        return false;
    }
    return true;
}

bool Compiler::ParseParam(Param& p) {
    const Token& t = Peek();
    p.loc = At(t);
    if (t.kind == Token::String) {
        ++mPos;
        return ParseString(t, p);
    }
    if (t.kind == Token::Punct && t.text == "@") {
        ++mPos;
        p.kind = Param::StrVar;
        if (!ParseNumberName(p.number, "string variable")) return false;
        if (p.number < 0 || p.number >= snr::kStrVarCount) {
            Error(p.loc, "string variables are numbered 0 to 255");
            return false;
        }
        return true;
    }
    // rpn and kind are special only when "[" or "(" follows directly. Otherwise they are ordinary
    // names.
    if (t.kind == Token::Ident && (t.text == "rpn" || t.text == "kind") && mPos + 1 < mToks->size() &&
        (*mToks)[mPos + 1].kind == Token::Punct && (*mToks)[mPos + 1].text == (t.text == "rpn" ? "[" : "(")) {
        const bool rpn = t.text == "rpn";
        mPos += 2;
        if (!rpn) {
            p.kind = Param::RawKind;
            if (!ConstExpr(p.number) || !Expect(")")) return false;
            // Type bytes from kParamImmediate to kParamStrVar are refused, since the ordinary
            // parameter forms write those.
            if (p.number < 0 || p.number > 255 || (p.number >= snr::kParamImmediate && p.number <= snr::kParamStrVar)) {
                Error(p.loc, "kind() takes a type byte other than 1 to 5");
                return false;
            }
            return true;
        }
        p.kind = Param::Rpn;
        while (!IsPunct("]")) {
            int32_t op, operand;
            // Items are "op operand" pairs separated by commas, for example rpn[0 5, -1 0].
            if (!ConstExpr(op) || !ConstExpr(operand)) return false;
            p.rpn.emplace_back(op, operand);
            if (!IsPunct("]") && !Expect(",")) return false;
        }
        ++mPos;
        for (size_t i = 0; i < p.rpn.size(); ++i) {
            // The end item must appear exactly once, and it must be the last item.
            if ((p.rpn[i].first == snr::kOpEnd) != (i + 1 == p.rpn.size())) {
                Error(p.loc, "rpn[...] ends with its one end item (-1)");
                return false;
            }
        }
        if (p.rpn.empty()) {
            Error(p.loc, "rpn[...] ends with its one end item (-1)");
            return false;
        }
        return true;
    }
    if (t.kind == Token::Ident) {
        auto it = mSymbols.find(t.text);
        // A string constant counts as a string parameter only when it stands alone. Followed by
        // anything else, it falls through to ParseExpr, which rejects it.
        if (it != mSymbols.end() && it->second.kind == Symbol::StrConst &&
            (mPos + 1 >= mToks->size() || (*mToks)[mPos + 1].kind == Token::End ||
             ((*mToks)[mPos + 1].kind == Token::Punct && (*mToks)[mPos + 1].text == ","))) {
            ++mPos;
            p.kind = Param::String;
            p.body = it->second.text;
            p.operatorText = false;
            return true;
        }
    }
    p.kind = Param::Numeric;
    p.expr = ParseExpr();
    return p.expr != nullptr;
}

void Compiler::Command(std::vector<Token>& toks) {
    (void)toks;
    const Token& head = Take();
    const Loc loc = At(head);
    int32_t id;
    // Writing "#id!" turns off the shape, count and meaning checks for that record.
    bool checked = true;
    std::string label;
    if (head.kind == Token::Punct) {  // #id
        bool negative = false;
        if (IsPunct("-")) {
            ++mPos;
            negative = true;
        }
        if (Peek().kind != Token::Number) {
            Error(Peek(), "expected a command number after #");
            return;
        }
        // "#-5" is read as a minus token followed by the number, which Literal negates.
        if (!Literal(Take(), negative, id)) return;
        if (id < -32768 || id > 32767) {
            Error(loc, "command ids are -32768 to 32767");
            return;
        }
        if (IsPunct("!")) {
            ++mPos;
            checked = false;
        }
        label = "#" + std::to_string(id);
    } else {
        const snr::SnrCommandInfo* info = snr::SnrFindCommandByName(head.text);
        if (!info) {
            Error(head, "unknown command " + head.text);
            return;
        }
        id = info->id;
        label = info->name;
    }
    std::vector<Param> params;
    if (Peek().kind != Token::End) {
        for (;;) {
            Param p;
            if (!ParseParam(p)) return;
            params.push_back(std::move(p));
            if (Peek().kind == Token::End) break;
            if (!Expect(",")) return;
        }
    }

    // The command is looked up by id even when it was named. An #id that is not in the table has
    // no info and is written unchecked.
    const snr::SnrCommandInfo* info = snr::SnrFindCommand(static_cast<int16_t>(id));
    const snr::SnrShape* shape = nullptr;
    if (checked && info) {
        std::string kinds;
        for (const Param& p : params) kinds += p.Kind();
        int32_t variant = 0;
        // The variant is known only when its parameter exists and is a literal. Otherwise matching
        // runs without a variant.
        const bool known = info->variantParam >= 0 && static_cast<size_t>(info->variantParam) < params.size() &&
                           params[info->variantParam].IsLiteral();
        if (known) variant = params[info->variantParam].expr->value;
        const snr::SnrMatch m = snr::SnrMatchParams(*info, kinds, known ? &variant : nullptr);
        if (m.result == snr::SnrMatch::BadCount) {
            const std::string takes = AcceptedCounts(*info, known ? &variant : nullptr);
            Error(loc, label + (known ? " with " + std::to_string(variant) : "") + " takes " + takes + " parameter" +
                           (takes == "1" ? "" : "s") + ", not " + std::to_string(params.size()));
            return;
        }
        if (m.result == snr::SnrMatch::BadKind) {
            const Param& p = params[m.index];
            Error(p.loc, label + " parameter " + std::to_string(m.index + 1) + " must be " +
                             (p.Kind() == 'S' ? "a number" : "a string"));
            return;
        }
        shape = m.shape;
        // A literal count must equal the number of parameters after it. For example, a count of 3
        // must be followed by exactly 3 parameters.
        if (info->countParam >= 0 && params[info->countParam].IsLiteral()) {
            const int32_t said = params[info->countParam].expr->value;
            const size_t listed = params.size() - info->countParam - 1;
            if (said < 0 || static_cast<size_t>(said) != listed) {
                Error(params[info->countParam].loc, label + " says " + std::to_string(said) + " but lists " +
                                                        std::to_string(listed));
                return;
            }
        }
    }
    // What each parameter means, where the command's shape says.
    for (size_t i = 0; shape && i < params.size(); ++i) {
        const Param& p = params[i];
        const char want = shape->KindAt(params.size(), i);
        // Only plain literal strings are checked as comparison operators. Escapes and string
        // constants are left unchecked.
        if (want == snr::kArgIfOp && p.kind == Param::String && p.operatorText &&
            snr::SnrFindIfOperator(p.plainText.c_str()) < 0) {
            Error(p.loc, "unknown comparison; use = == != <> < > <= >= or ＝ ≠ ＜ ＞ ≦ ≧");
            return;
        }
        if (!p.IsLiteral()) continue;
        if (want == snr::kArgVar && (p.expr->value < 0 || p.expr->value >= snr::kIntVarCount)) {
            Error(p.loc, "integer variables are numbered 0 to 1999");
            return;
        }
        if (want == snr::kArgLabel || want == snr::kArgLoadPoint) {
            // The range check is deferred because the label and load point tables are only sized
            // in Finish.
            mRangeChecks.push_back({p.expr->value, want == snr::kArgLoadPoint, p.loc});
        }
    }

    std::string area;
    // The absolute code offset of the parameter area, just past the record header that
    // AppendRecord writes. Fixups need absolute offsets.
    const size_t areaBase = mImage.code.size() + snr::kRecordHeaderSize;
    const size_t errorsBefore = mErrors.size();
    for (const Param& p : params) EncodeParam(p, area, areaBase);
    // A record with any parameter that failed to encode is dropped completely.
    if (mErrors.size() != errorsBefore) return;
    AppendRecord(id, area, loc);
}

void Compiler::EncodeParam(const Param& p, std::string& area, size_t areaBase) {
    auto put32 = [&](int32_t v) {
        uint8_t b[4];
        snr::WriteI32(b, v);
        area.append(reinterpret_cast<const char*>(b), 4);
    };
    switch (p.kind) {
    case Param::String:
        area += static_cast<char>(snr::kParamString);
        area += p.body;
        area += '\0';
        return;
    case Param::StrVar:
        area += static_cast<char>(snr::kParamStrVar);
        put32(p.number);
        return;
    case Param::RawKind:
        area += static_cast<char>(p.number);
        return;
    case Param::Rpn:
        area += static_cast<char>(snr::kParamExpression);
        for (const auto& [op, operand] : p.rpn) {
            put32(op);
            put32(operand);
        }
        return;
    case Param::Numeric:
        break;
    }
    const Node& n = *p.expr;
    // A plain value is written as a type byte plus 32 bits. A fixup then points just past the type
    // byte.
    if (!n.parens && n.kind != Node::Bin) {
        area += static_cast<char>(n.kind == Node::Var ? snr::kParamVariable : snr::kParamImmediate);
        if (n.kind == Node::Label || n.kind == Node::LoadPoint) {
            mFixups.push_back({areaBase + area.size(), n.kind == Node::LoadPoint, n.name, n.loc});
        }
        put32(n.value);
        return;
    }
    // Everything else is written as 8-byte RPN items ending in the (kOpEnd, 0) item.
    area += static_cast<char>(snr::kParamExpression);
    int32_t depth = 0, maxDepth = 0;
    EncodeExpr(n, area, areaBase, depth, maxDepth);
    put32(snr::kOpEnd);
    put32(0);
    if (maxDepth > snr::kExprStackDepth) {
        Error(p.loc, "this calculation needs " + std::to_string(maxDepth) +
                         " values at once; the engine holds 50 (split it with MOV)");
    }
}

void Compiler::EncodeExpr(const Node& n, std::string& area, size_t areaBase, int32_t& depth, int32_t& maxDepth) {
    auto item = [&](int32_t op, int32_t operand) {
        uint8_t b[8];
        snr::WriteI32(b, op);
        snr::WriteI32(b + 4, operand);
        area.append(reinterpret_cast<const char*>(b), 8);
    };
    if (n.kind == Node::Bin) {
        EncodeExpr(*n.left, area, areaBase, depth, maxDepth);
        EncodeExpr(*n.right, area, areaBase, depth, maxDepth);
        // Operands are emitted before their operator, in post-order. A binary operator takes two
        // values and leaves one, so the depth drops by one.
        item(n.op, 0);
        --depth;
        return;
    }
    if (n.kind == Node::Label || n.kind == Node::LoadPoint) {
        // The +4 skips the item's op field, so the fixup points at its operand.
        mFixups.push_back({areaBase + area.size() + 4, n.kind == Node::LoadPoint, n.name, n.loc});
    }
    item(n.kind == Node::Var ? snr::kOpPushVar : snr::kOpPush, n.value);
    // For 1 + 2 * 3 the depth runs 1, 2, 3, then 2 after the multiply and 1 after the add, so
    // maxDepth is 3.
    maxDepth = std::max(maxDepth, ++depth);
}

void Compiler::AppendRecord(int32_t id, const std::string& area, const Loc& loc) {
    if (area.size() > snr::kMaxParamArea) {
        Error(loc, "the command's parameters take " + std::to_string(area.size()) + " bytes; at most 65535 fit");
        return;
    }
    uint8_t h[4];
    // The id and the area size are stored as little-endian 16-bit values. A negative id is stored
    // as its two's-complement low 16 bits.
    h[0] = static_cast<uint8_t>(id);
    h[1] = static_cast<uint8_t>(static_cast<uint16_t>(id) >> 8);
    h[2] = static_cast<uint8_t>(area.size());
    h[3] = static_cast<uint8_t>(area.size() >> 8);
    mImage.code.insert(mImage.code.end(), h, h + 4);
    mImage.code.insert(mImage.code.end(), area.begin(), area.end());
    mOrigins.push_back({mFileNames[loc.file], loc.line});
}

// Gives every mark its number (explicit ones first, the others in order of
// definition into the free numbers) and fills the table.
void Compiler::Number(std::vector<Mark>& marks, std::map<std::string, size_t>& names, const char* what,
                      std::vector<int32_t>& table) {
    (void)names;
    // Maps each taken number to the index of the mark that holds it.
    std::map<int32_t, size_t> used;
    for (size_t i = 0; i < marks.size(); ++i) {
        if (marks[i].number < 0) continue;
        if (!used.emplace(marks[i].number, i).second) {
            Error(marks[i].loc, std::string(what) + " number " + std::to_string(marks[i].number) + " is given twice");
        }
    }
    int32_t next = 0;
    // Free numbers are handed out from 0 upward. For example, with marks a, b=1 and c, a gets 0
    // and c gets 2.
    for (Mark& m : marks) {
        if (m.number >= 0) continue;
        while (used.count(next)) ++next;
        m.number = next;
        used.emplace(next, &m - marks.data());
    }
    // The table runs up to the highest number used, so an explicit number can leave gaps below it.
    const int32_t count = used.empty() ? 0 : used.rbegin()->first + 1;
    if (count > 0x1000000) {
        Error(marks[used.rbegin()->second].loc, std::string(what) + " numbers must stay below 16777216");
        return;
    }
    table.assign(static_cast<size_t>(count), -1);
    for (const Mark& m : marks) table[m.number] = m.offset;
    for (int32_t i = 0; i < count; ++i) {
        // A gap is reported at the mark with the highest number, and only the first gap is
        // reported.
        if (table[i] < 0) {
            Error(marks[used.rbegin()->second].loc,
                  std::string(what) + " number " + std::to_string(i) + " is not defined (numbers run to " +
                      std::to_string(count - 1) + ")");
            return;
        }
    }
}

void Compiler::Finish(CompileResult& result) {
    Number(mLabels, mLabelNames, "label", mImage.labels);
    Number(mLoadPoints, mLoadPointNames, "load point", mImage.tables[snr::kLoadPointTable]);

    // The other position tables; the load point table may also get entries this way.
    std::map<std::pair<int32_t, int32_t>, const Position*> entries;
    for (const Position& p : mPositions) {
        // Positions in the load point table are refused once any +name load point exists.
        if (p.table == snr::kLoadPointTable && !mLoadPoints.empty()) {
            Error(p.loc, "load points are named with +name; do not mix them with position 0, 0");
            continue;
        }
        if (!entries.emplace(std::make_pair(p.table, p.index), &p).second) {
            Error(p.loc, "position entry given twice");
        }
        // The end of the code counts as inside, so a position may point just past the last record.
        if (p.offset < 0 || static_cast<size_t>(p.offset) > mImage.code.size()) {
            Error(p.loc, "the position lies outside the code");
        }
    }
    for (const auto& [key, p] : entries) {
        auto& table = mImage.tables[key.first];
        // The table grows as needed, with -1 marking entries that were never given.
        if (static_cast<size_t>(key.second) >= table.size()) table.resize(static_cast<size_t>(key.second) + 1, -1);
        table[key.second] = p->offset;
    }
    // The loop starts at table 1, so table 0 is left out of this gap check. Only the first gap in
    // each table is reported.
    for (int32_t t = 1; t < snr::kTableCount; ++t) {
        for (size_t i = 0; i < mImage.tables[t].size(); ++i) {
            if (mImage.tables[t][i] < 0) {
                Error(entries.rbegin()->second->loc, "position " + std::to_string(t / 4) + ", " +
                                                         std::to_string(t % 4) + ", " + std::to_string(i) +
                                                         " is not defined");
                break;
            }
        }
    }

    for (const Fixup& f : mFixups) {
        const auto& names = f.loadPoint ? mLoadPointNames : mLabelNames;
        const auto& marks = f.loadPoint ? mLoadPoints : mLabels;
        auto it = names.find(f.name);
        if (it == names.end()) {
            Error(f.loc, std::string(f.loadPoint ? "undefined load point +" : "undefined label *") + f.name);
            continue;
        }
        // The placeholder zero is overwritten with the mark's final number.
        snr::WriteI32(mImage.code.data() + f.at, marks[it->second].number);
    }
    for (const RangeCheck& c : mRangeChecks) {
        const size_t count = c.loadPoint ? mImage.tables[snr::kLoadPointTable].size() : mImage.labels.size();
        // A literal label or load point number must index an existing table entry.
        if (c.value < 0 || static_cast<size_t>(c.value) >= count) {
            Error(c.loc, std::string(c.loadPoint ? "load point " : "label ") + std::to_string(c.value) +
                             " does not exist");
        }
    }
    // The limit counts the header, the code and four bytes for each label.
    if (mImage.code.size() + snr::kHeaderSize + 4 * mImage.labels.size() > 0x7FFFFFFF) {
        Error({0, 0, 0}, "the scenario is too large");
    }
    result.errors = std::move(mErrors);
    result.recordLines = std::move(mOrigins);
    result.image = std::move(mImage);
}

}  // namespace

CompileResult CompileFile(const std::string& path, const SourceReader& reader) {
    // A new Compiler is built for each call, so no state carries over from one compilation to the
    // next.
    Compiler c(reader);
    return c.Run(path, nullptr);
}

CompileResult CompileText(const std::string& name, const std::string& text, const SourceReader& reader) {
    Compiler c(reader);
    // The given text is compiled as it is, under the given name. Its includes still go through the
    // reader, or through the file system when the reader is empty.
    return c.Run(name, &text);
}

}  // namespace pksc
