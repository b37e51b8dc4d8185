// The scenario language: what compiles to what, and the errors authors see.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "scenario/SnrBuffer.h"
#include "tests/support/TestSupport.h"
#include "tools/pksc/Compiler.h"

namespace {

// Compiles and returns the code area, or "" with the errors in `errors`.
std::string Code(const std::string& source, std::string* errors = nullptr,
                 const std::map<std::string, std::string>& files = {}) {
    // Includes are served from `files`; an unknown path returns false, which the compiler reports
    // as an unreadable include.
    pksc::SourceReader reader = [&](const std::string& path, std::string& text) {
        auto it = files.find(path);
        if (it == files.end()) return false;
        text = it->second;
        return true;
    };
    const pksc::CompileResult r = pksc::CompileText("main.txt", source, reader);
    if (errors) {
        errors->clear();
        // Each diagnostic is formatted as "file:line:column: error: message" and ends with a
        // newline.
        for (const pksc::Diagnostic& e : r.errors) *errors += e.Format() + "\n";
    }
    // On failure the result is "", so Hex prints "" and a case comparing bytes fails visibly.
    if (!r.ok()) return "";
    return std::string(r.image.code.begin(), r.image.code.end());
}

// Writes each byte as two lowercase hex digits with single spaces between, so bytes 0x05 0x0a give
// "05 0a"; empty input gives "".
std::string Hex(const std::string& bytes) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string s;
    for (unsigned char c : bytes) {
        s += kDigits[c >> 4];
        s += kDigits[c & 15];
        s += ' ';
    }
    // Removes the trailing space; on empty input there is none to remove.
    if (!s.empty()) s.pop_back();
    return s;
}

struct Encoding {
    const char* source;
    const char* bytes;  // the record in hex
};

// Each record is a 16-bit little-endian command number, a 16-bit parameter byte count, then
// parameters of a type byte and payload; "MOV 5, 1" is 05 00, then 0a 00 for ten bytes, then 01
// 05000000 and 01 01000000.
TEST(PkscCompiler, Encodings) {
    const Encoding cases[] = {
        {"MOV 5, 1", "05 00 0a 00 01 05 00 00 00 01 01 00 00 00"},
        // A variable's value looks different from its number.
        {"MOV 5, $1", "05 00 0a 00 01 05 00 00 00 02 01 00 00 00"},
        {"MOV 5, -2147483648", "05 00 0a 00 01 05 00 00 00 01 00 00 00 80"},
        {"MOV 5, 0xFFFFFFFF", "05 00 0a 00 01 05 00 00 00 01 ff ff ff ff"},
        // Parentheses make an expression even of one value; -x is 0 - x.
        {"MOV 5, (7)", "05 00 16 00 01 05 00 00 00 04 00 00 00 00 07 00 00 00 ff ff ff ff 00 00 00 00"},
        {"MOV 5, -$2",
         "05 00 26 00 01 05 00 00 00 04 00 00 00 00 00 00 00 00 01 00 00 00 02 00 00 00 03 00 00 00 00 00 00 00 "
         "ff ff ff ff 00 00 00 00"},
        {"LS \"A&B\"", "02 00 06 00 03 41 26 26 42 00"},
        {"LS \"{@0}\"", "02 00 05 00 03 26 01 80 00"},
        {"LS @37", "02 00 05 00 05 25 00 00 00"},
        {"LS \"{{x}\\\"\\\\\"", "02 00 07 00 03 7b 78 7d 22 5c 00"},
        {"LS \"\\x81\\x40\"", "02 00 04 00 03 81 40 00"},
        {"LS \"ア\"", "02 00 04 00 03 83 41 00"},
        {"ls \"\"", "02 00 02 00 03 00"},
        {"#0 1, 2", "00 00 0a 00 01 01 00 00 00 01 02 00 00 00"},
        {"#-5 kind(9)", "fb ff 01 00 09"},
        {"#5! \"x\"", "05 00 03 00 03 78 00"},
        {"raw 7, x\"01 02\"", "07 00 02 00 01 02"},
        {"END", "10 27 00 00"},
        {"MOV 5, rpn[0 1, 9 3, -1 4]",
         "05 00 1e 00 01 05 00 00 00 04 00 00 00 00 01 00 00 00 09 00 00 00 03 00 00 00 ff ff ff ff 04 00 00 00"},
    };
    // The compiler's errors are printed with a failing case so a broken encoding is explained.
    for (const Encoding& c : cases) {
        std::string errors;
        EXPECT_EQ(Hex(Code(c.source, &errors)), c.bytes) << c.source << "\n" << errors;
    }
}

TEST(PkscCompiler, NamesLabelsAndLoadPoints) {
    const std::string source =
        "const BASE = 10 * 2\n"
        "const PIC = \"BG01\"\n"
        "var score = BASE + 1\n"
        "strvar who = 3\n"
        "+start\n"
        "*top\n"
        "MOV score, $score + BASE\n"   // variable 21 = its value + 20
        "IMREAD 0, PIC\n"
        "IF $score, \"<\", 100, *top\n"
        "LPT +start\n"
        "MSG 0, 0, \"\", \"{@who}\"\n"
        "*later = 3\n"
        "*a\n"
        "*b\n"
        "END\n";
    // Compiled without a reader, so the source may not include other files.
    const pksc::CompileResult r = pksc::CompileText("main.txt", source);
    ASSERT_TRUE(r.ok()) << r.errors[0].Format();
    // Implicit numbers fill the gaps around the explicit one, in order of definition.
    ASSERT_EQ(r.image.labels.size(), 4u);
    // Label 0 sits at code offset 0, as no command comes before *top.
    EXPECT_EQ(r.image.labels[0], 0);
    const std::vector<uint8_t> file = r.image.Build(nullptr);
    CSnrBuffer buf;
    int32_t values[2000] = {};
    // score is variable 21 (BASE 20 plus 1), so MOV score, $score + BASE reads 5 + 20 = 25 at run
    // time.
    values[21] = 5;
    char who[64] = "Mio";
    buf.SetValList(values);
    // String variable 3 is the one declared as who, so "{@who}" in MSG resolves through this slot.
    buf.SetStrList(3, who);
    ASSERT_TRUE(buf.ReadData("T", file.data(), file.size(), ""));
    // The first parameter gives the variable number 21, not its value.
    EXPECT_EQ(buf.GetValueParam(buf.GetParam()), 21);
    EXPECT_EQ(buf.GetValueParam(buf.NextParam(buf.GetParam())), 25);
    buf.NextCommand();
    // IMREAD's second parameter is the constant PIC, stored as the string itself.
    EXPECT_STREQ(buf.GetStringParam(buf.NextParam(buf.GetParam())), "BG01");
    buf.NextCommand();
    // Steps past IF to LPT, whose parameter is load point +start, numbered 0.
    buf.NextCommand();
    EXPECT_EQ(buf.GetCmdID(), 1);
    EXPECT_EQ(buf.GetValueParam(buf.GetParam()), 0);
    buf.NextCommand();
    SnrParam p = buf.GetParam();
    // Skips to MSG's fourth parameter, the escaped string variable.
    for (int i = 0; i < 3; ++i) p = buf.NextParam(p);
    EXPECT_STREQ(buf.GetStringParam(p), "Mio");
    // *later, *a and *b have no commands between them, so labels 3, 1 and 2 share one position.
    EXPECT_EQ(buf.GetLabel(3), buf.GetLabel(1));
    EXPECT_EQ(buf.GetLabel(2), buf.GetLabel(3));
}

TEST(PkscCompiler, IncludesContinuationsAndLineEndings) {
    const std::map<std::string, std::string> files = {
        {"lib/names.inc", "include \"more.inc\"\nconst A = 1\n"},
        {"lib/more.inc", "const B = 2\n"},
        {"lib/loop.inc", "include \"loop.inc\"\n"},
    };
    std::string errors;
    // Combines a UTF-8 byte-order mark, CRLF line ends and a parameter list continued after
    // trailing commas over three lines.
    const std::string code = Code("\xEF\xBB\xBFinclude \"lib/names.inc\"\r\nSELECT 1, \"\", 2,\r\n  A,\r\n  B\r\n",
                                  &errors, files);
    EXPECT_EQ(errors, "");
    // One 4-byte header, four number parameters of 5 bytes each, and the empty string of 2 bytes
    // (type and zero).
    EXPECT_EQ(code.size(), 4u + 4 * 5 + 2);
    Code("include \"lib/loop.inc\"\n", &errors, files);
    // "more.inc" and "loop.inc" resolve beside the including file in lib/, so loop.inc including
    // itself is caught and reported in that file.
    EXPECT_NE(errors.find("lib/loop.inc:1:9: error: include of \"loop.inc\" repeats itself"), std::string::npos)
        << errors;
    Code("include \"nothing.inc\"\n", &errors, files);
    // The column points at the quoted name after "include ".
    EXPECT_EQ(errors, "main.txt:1:9: error: cannot read the included file \"nothing.inc\"\n");
}

struct ErrorCase {
    std::string source;
    const char* error;  // "line:column: message"
};

TEST(PkscCompiler, Errors) {
    const ErrorCase cases[] = {
        {"FOO 1", "1:1: unknown command FOO"},
        {"MSG 1, 2, \"x\"", "1:1: MSG takes 4 parameters, not 3"},
        {"ATIMES", "1:1: ATIMES takes 1 parameter, not 0"},
        {"ONJP 1", "1:1: ONJP takes 2 or more parameters, not 1"},
        {"OVERLAP 3, 1", "1:1: OVERLAP with 3 takes 4 parameters, not 2"},
        {"\nMSG \"a\", 2, \"x\", \"y\"", "2:5: MSG parameter 1 must be a number"},
        {"MSG 1, 2, 3, \"y\"", "1:11: MSG parameter 3 must be a string"},
        {"JP *nowhere", "1:4: undefined label *nowhere"},
        {"LPT +nowhere", "1:5: undefined load point +nowhere"},
        {"JP 0", "1:4: label 0 does not exist"},
        {"IF $1, \"=<\", 2, 0\n*x", "1:8: unknown comparison; use = == != <> < > <= >= or ＝ ≠ ＜ ＞ ≦ ≧"},
        {"LS \"雪☃\"", "1:6: this character has no Shift-JIS form"},
        {"LS \"a{@37}\"", "1:6: string variable 37 cannot be part of a longer string (its escape reads as \"&&\")"},
        {"LS \"{@37}\"", "1:4: string variable 37 cannot be escaped; write @37 as the parameter instead"},
        {"LS \"{@256}\"", "1:7: string variables are numbered 0 to 255"},
        {"LS \"{x}\"", "1:5: write {{ for a brace, or {@name} for a string variable"},
        {"LS \"\\q\"", "1:5: unknown escape; use \\\" \\\\ or \\xNN"},
        {"LS \"\\x00\"", "1:5: a string cannot hold a zero byte"},
        {"LS \"abc", "1:4: the string is not closed with \""},
        {"MOV $2000, 1", "1:5: integer variables are numbered 0 to 1999"},
        {"MOV 2000, 1", "1:5: integer variables are numbered 0 to 1999"},
        {"LS @256", "1:4: string variables are numbered 0 to 255"},
        {"MOV 1, 2147483648", "1:8: the number 2147483648 does not fit in 32 bits"},
        {"MOV 1, 1 + \"a\"", "1:12: a string cannot be part of a calculation"},
        {"MOV 1, nothing", "1:8: unknown name nothing"},
        {"SELECT 1, \"\", 3, 1, 2", "1:15: SELECT says 3 but lists 2"},
        {"OVERLAP 2, 1, 2", "1:1: OVERLAP with 2 takes 4 or 5 parameters, not 3"},
        // Comparisons are strings; bare ones are pointed at.
        {"IF $5, >=, 3, *a\n*a", "1:8: unexpected character '>'; comparisons are written in quotes, as in \">=\""},
        {"IF $5, <, 3, *a\n*a", "1:8: unexpected character '<'; comparisons are written in quotes, as in \">=\""},
        {"IF $5, =, 3, *a\n*a", "1:8: comparisons are written in quotes, as in \"=\" or \"!=\""},
        {"IF $5, !=, 3, *a\n*a", "1:8: comparisons are written in quotes, as in \"=\" or \"!=\""},
        // Text that is not UTF-8 (here Shift-JIS, and a stray byte) is named as such.
        {"MSG 0, 0, \"\", \"\x82\xA0\"", "1:16: the source is not valid UTF-8 here (byte 0x82); scenarios are written in UTF-8"},
        {"LS \"a\xFF" "b\"", "1:6: the source is not valid UTF-8 here (byte 0xFF); scenarios are written in UTF-8"},
        {"LS \"\xED\xA0\x80\"", "1:5: the source is not valid UTF-8 here (byte 0xED); scenarios are written in UTF-8"},
        {"MOV 1, 2,\nあ\xC0\xAF", "2:2: the source is not valid UTF-8 here (byte 0xC0); scenarios are written in UTF-8"},
        {"*a\n*a", "2:1: label *a is defined twice"},
        {"*a = 2\nEND", "1:1: label number 0 is not defined (numbers run to 2)"},
        {"const X = 1\nconst X = 2", "2:7: the name X is already defined"},
        {"const MSG = 1", "1:7: the name MSG is a command"},
        {"const X = 1 / 0", "1:11: division by zero"},
        {"var v = 2000", "1:5: integer variables are numbered 0 to 1999"},
        {"MOV 1, 2 3", "1:10: expected ','"},
        {"MOV 1, 2 ?", "1:10: unexpected character '?'"},
        {"MOV 1, 12ab", "1:8: this is not a number"},
        {"reserved 20, x\"00\"", "1:1: reserved takes 4 bytes at 16 or 64 bytes at 1048"},
        {"MOV 1, rpn[0 1]", "1:8: rpn[...] ends with its one end item (-1)"},
        {"MOV 1, kind(3)", "1:8: kind() takes a type byte other than 1 to 5"},
        {"position 64, 0, 0", "1:1: position needs a group 0-63, a table 0-3 and an entry number from 0"},
        {"position 1, 0, 1\nEND", "1:1: position 1, 0, 0 is not defined"},
        {"LS \"" + std::string(70000, 'a') + "\"", "1:1: the command's parameters take 70002 bytes; at most 65535 fit"},
    };
    // Expected text "1:1: unknown command FOO" becomes "main.txt:1:1: error: unknown command
    // FOO\n" by splitting at the first ": ".
    for (const ErrorCase& c : cases) {
        std::string errors;
        Code(c.source, &errors);
        const std::string want = c.error;
        const size_t at = want.find(": ");
        EXPECT_EQ(errors, "main.txt:" + want.substr(0, at) + ": error: " + want.substr(at + 2) + "\n") << c.source;
    }
}

TEST(PkscCompiler, ExpressionDepth) {
    // Right-nested sums need one stack value per level; 50 fit, 51 do not.
    auto nested = [](int n) {
        std::string s = "1";
        // nested(3) gives "1 + (1 + (1))", so n levels need n stack values.
        for (int i = 1; i < n; ++i) s = "1 + (" + s + ")";
        return "MOV 1, " + s;
    };
    std::string errors;
    Code(nested(50), &errors);
    EXPECT_EQ(errors, "");
    Code(nested(51), &errors);
    EXPECT_EQ(errors, "main.txt:1:8: error: this calculation needs 51 values at once; the engine holds 50 (split it with MOV)\n");
    // A long left-leaning sum needs only two.
    std::string flat = "MOV 1, 1";
    for (int i = 0; i < 200; ++i) flat += " + 1";
    // Two hundred operators stay well under the 2000-operator limit tested below.
    Code(flat, &errors);
    EXPECT_EQ(errors, "");
}

// However deep a calculation nests, the compiler answers with an error, never a crash.
TEST(PkscCompiler, NestingIsBounded) {
    auto repeat = [](const std::string& text, int n) {
        std::string s;
        for (int i = 0; i < n; ++i) s += text;
        return s;
    };
    struct Case {
        std::string source;
        const char* error;  // "" when it compiles
    };
    // The 201st open parenthesis or sign sits at column 208, as "MOV 1, " takes columns 1 to 7.
    const std::string tooDeep = "parentheses and signs nest more than 200 deep here; split the calculation with MOV";
    // Too many operators are reported at column 8, where the calculation starts.
    const std::string tooLong = "this calculation has more than 2000 operators in a row; split it with MOV";
    // The 1012 case: "1 + (" is five characters, so the 201st parenthesis is at 8 + 200 * 5 + 4 =
    // 1012; 2000 operators compile and 2001 do not.
    const Case cases[] = {
        {"MOV 1, " + repeat("(", 200) + "1" + repeat(")", 200), ""},
        {"MOV 1, " + repeat("(", 201) + "1" + repeat(")", 201), "1:208: "},
        {"MOV 1, " + repeat("(", 30000) + "1" + repeat(")", 30000), "1:208: "},
        {"MOV 1, " + repeat("(", 30000), "1:208: "},
        {"MOV 1, " + repeat("-", 30000) + "1", "1:208: "},
        {"MOV 1, " + repeat("1 + (", 30000) + "1" + repeat(")", 30000), "1:1012: "},
        {"MOV 1, 1" + repeat(" + $2", 2000), ""},
        {"MOV 1, 1" + repeat(" + $2", 2001), "1:8: "},
        {"MOV 1, 1" + repeat(" * 1", 100000), "1:8: "},
    };
    for (const Case& c : cases) {
        std::string errors;
        Code(c.source, &errors);
        const std::string want = c.error;
        if (want.empty()) {
            EXPECT_EQ(errors, "") << c.source.substr(0, 40);
        } else {
            // Column 8 alone marks the operator limit, so the message is chosen from the location.
            const std::string& message = want == "1:8: " ? tooLong : tooDeep;
            EXPECT_EQ(errors, "main.txt:" + want + "error: " + message + "\n") << c.source.substr(0, 40);
        }
    }
}

TEST(PkscCompiler, ErrorColumnsCountCharacters) {
    std::string errors;
    // Counting each character once, ☃ is column 19 though it begins later in bytes.
    Code("MSG 0, 0, \"ああ\", \"あ☃\"", &errors);
    EXPECT_EQ(errors, "main.txt:1:19: error: this character has no Shift-JIS form\n");
}

}  // namespace
