// compile -> decompile -> compile gives the same bytes: for the demo game's
// scenarios, for sources of every feature, and for hand-made files of every
// parameter kind, including what the compiler itself never writes.

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/Files.h"
#include "scenario/SnrBuffer.h"
#include "tests/support/TestSupport.h"
#include "tests/tools/ToolRun.h"
#include "tools/pksc/Compiler.h"
#include "tools/pksc/Decompiler.h"

using namespace std::string_literals;

namespace {

// Returns the four bytes that snr::WriteI32 writes for v, so hand-made records use the same
// encoding as the files the compiler builds.
std::string I32(int32_t v) {
    uint8_t b[4];
    snr::WriteI32(b, v);
    return std::string(reinterpret_cast<char*>(b), 4);
}
// Builds one command record: the id in two bytes, low byte first, then the area's length in two
// bytes, low byte first, then the area itself. For example, Rec(5, Imm(1)) is 4 + 5 = 9 bytes
// long.
std::string Rec(int16_t id, const std::string& area) {
    return std::string{static_cast<char>(id & 0xFF), static_cast<char>((id >> 8) & 0xFF),
                       static_cast<char>(area.size() & 0xFF), static_cast<char>(area.size() >> 8)} +
           area;
}
// An immediate parameter takes five bytes: type byte 1 followed by the four-byte value.
std::string Imm(int32_t v) { return "\x01" + I32(v); }
// An expression item takes eight bytes: the operator as four bytes, then the operand as four
// bytes.
std::string Item(int32_t op, int32_t operand) { return I32(op) + I32(operand); }

// Decompiles `file` and compiles the source again; expects the same bytes.
void ExpectRoundTrip(const std::vector<uint8_t>& file, const char* what, const char* title = "Pelkora") {
    std::string source, error;
    ASSERT_TRUE(pksc::Decompile(file.data(), file.size(), title, source, error)) << what << ": " << error;
    const pksc::CompileResult again = pksc::CompileText("again.txt", source);
    // Inside this void helper, ASSERT_ returns from the helper only. The calling test still runs,
    // and the failure is recorded.
    ASSERT_TRUE(again.ok()) << what << ": " << again.errors[0].Format() << "\n" << source;
    // A file whose first bytes differ from snr::kMagic was built scrambled, so the rebuild has to
    // be scrambled again with the same title to compare equal. A plain file is rebuilt with
    // nullptr.
    const bool scrambled = std::memcmp(file.data(), snr::kMagic, snr::kMagicSize) != 0;
    EXPECT_EQ(again.image.Build(scrambled ? title : nullptr), file) << what << "\n" << source;
}

TEST(PkscRoundTrip, DemoScenarios) {
    const std::string dir = pktest::SourceDir() + "/demo/scenario";
    int count = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        if (entry.path().extension() != ".txt") continue;
        const pksc::CompileResult r = pksc::CompileFile(entry.path().string());
        ASSERT_TRUE(r.ok()) << r.errors[0].Format();
        ExpectRoundTrip(r.image.Build(nullptr), entry.path().filename().c_str());
        const std::string title = pktest::Sjis("ペルコラ・デモ");
        ExpectRoundTrip(r.image.Build(title.c_str()), entry.path().filename().c_str(), title.c_str());
        ++count;
    }
    // Requiring at least two scenarios stops an empty or moved directory from passing with nothing
    // checked.
    EXPECT_GE(count, 2);
}

TEST(PkscRoundTrip, EveryFeatureOfTheLanguage) {
    // Covers the language in one source: constants, string variables, labels before and after use,
    // nested and unary expressions, string escapes, raw commands, optional parameters and reserved
    // bytes.
    const char* source =
        "const N = 4\n"
        "strvar s = 5\n"
        "+lp0\n"
        "*a\n"
        "*b\n"
        "MOV 1, N * 2 - (3 - $4) / -2 % 5\n"
        "MOV 2, ((1 + 2) + (3 + 4)) * ((5 - 6) - (7 - 8))\n"
        "MOV 3, (0)\n"
        "MOV 4, ($9)\n"
        "IF $1, \"≦\", 3, $2, 5, 6, *b\n"
        "ONJP $3, *a, *b, *end\n"
        "MSG -1, 2, \"voice\", \"「ｶﾀｶﾅ」と{@s}と&と{{}と\\\"と\\\\と\\x01\"\n"
        "LYIMAGE 0, 3\n"
        "LYIMAGE 0, @255\n"
        "LPT +lp1\n"
        "+lp1\n"
        "#0 1, 2, \"x\", 3\n"
        "#0! \"bad\"\n"
        "#999 1, \"two\"\n"
        "OVERLAP 2, 300, 1, \"MASK\"\n"
        "OVERLAP 2, 300, 1, \"MASK\", 128\n"
        "position 1, 0, 0\n"
        "position 63, 3, 1\n"
        "position 63, 3, 0, 2\n"
        "reserved 16, x\"DEADBEEF\"\n"
        "*end\n"
        "END\n";
    const pksc::CompileResult r = pksc::CompileText("all.txt", source);
    ASSERT_TRUE(r.ok()) << r.errors[0].Format();
    ExpectRoundTrip(r.image.Build(nullptr), "every feature");
}

TEST(PkscRoundTrip, HandMadeFilesOfEveryParameterKind) {
    pksc::MsdImage image;
    std::string code;
    auto add = [&](int16_t id, const std::string& area) { code += Rec(id, area); };
    add(5, Imm(1) + "\x02" + I32(5000));                       // a variable outside 0..1999
    add(2, "\x05" + I32(-1));                                  // a string variable outside 0..255
    // A string area holding '&' escapes and bytes outside ordinary text, ended by a NUL.
    add(2, "\x03" + "&\x01\x00|&\x2D\x81|\x80\xFF\x7F|\x82\xA0\x88\x9F|\x81\x5F"s + "\x00"s);
    add(2, "\x03" "&");                                        // "&" at the area's end
    add(2, "\x03" "no terminator");
    add(5, Imm(1) + "\x04" + Item(0, 1) + Item(0, 2) + Item(2, 7) + Item(-1, 0));   // an operand on "+"
    add(5, Imm(1) + "\x04" + Item(0, 1) + Item(0, 2) + Item(-1, 9));                // two values, end operand
    add(5, Imm(1) + "\x04" + Item(3, 0) + Item(8, 0) + Item(-1, 0));                // underflow, unknown operator
    add(5, Imm(1) + "\x04" + Item(0, 1) + Item(0, 2));                              // no end item
    add(5, Imm(1) + "\x04" + Item(1, 2000) + Item(-1, 0));                          // variable 2000
    // Only the type byte and the first two value bytes of the second immediate are kept.
    add(5, Imm(1) + Imm(2).substr(0, 3));                      // a truncated immediate
    add(5, std::string("\x00\x07\xFF", 3));                    // type bytes without bodies
    add(1000, Imm(1));                                         // a known command with the wrong count
    add(3, Imm(77));                                           // a jump to a label that does not exist
    add(0, "\x03" "group?" + std::string(1, '\0'));            // a set-up entry with a string group
    // The smallest and largest command ids the two-byte field can hold.
    add(-32768, "");
    add(32767, Imm(-1));
    // size is the offset just past the last record, so labels and tables can point at the end of
    // the code.
    const int32_t size = static_cast<int32_t>(code.size());
    image.code.assign(code.begin(), code.end());
    // Labels out of order, two at one command, one at the end.
    image.labels = {size, 0, 14, 0};
    image.tables[0] = {14, 0, size};
    image.tables[5] = {3, 0};          // an unused table may point inside a record
    image.tables[255] = {size};
    image.reserved2[63] = 0x5A;
    const std::vector<uint8_t> file = image.Build(nullptr);
    CSnrBuffer check;
    // The engine's own reader has to accept these oddities; otherwise the round trip would test
    // files no game could contain.
    ASSERT_TRUE(check.ReadData("HAND", file.data(), file.size(), "")) << "the engine reads it";
    ExpectRoundTrip(file, "hand-made");
    ExpectRoundTrip(image.Build("Pelkora"), "hand-made, scrambled");
}

TEST(PkscRoundTrip, RefusesWhatTheEngineRefuses) {
    std::string source, error;
    // 2000 bytes of 0x41 neither start with the magic nor descramble with the title, so both
    // readings fail.
    const std::vector<uint8_t> junk(2000, 0x41);
    EXPECT_FALSE(pksc::Decompile(junk.data(), junk.size(), "Pelkora", source, error));
    EXPECT_EQ(error, "not a scenario file the engine reads (or scrambled with another title)");
}

TEST(PkscRoundTrip, CommandLineTool) {
    pktest::TempDir dir;
    const std::string src = dir.File("a.txt");
    ASSERT_TRUE(pktest::WriteFile(src, std::string("*l\nMSG 0, 0, \"\", \"こんにちは\"\nJP *l\n")));
    const std::string title = "ペルコラ";
    EXPECT_EQ(pktest::RunTool(PKSC_PATH, {"compile", "--scramble", title, src, "-o", dir.File("A.MSD")}), 0);
    std::string out;
    EXPECT_EQ(pktest::RunTool(PKSC_PATH, {"decompile", "--scramble", title, dir.File("A.MSD")}, &out,
                              dir.File("b.txt")),
              0);
    EXPECT_NE(out.find("JP *L0"), std::string::npos) << out;
    EXPECT_EQ(pktest::RunTool(PKSC_PATH, {"compile", "--scramble", title, dir.File("b.txt"), "-o", dir.File("B.MSD")}),
              0);
    EXPECT_EQ(pktest::ReadFile(dir.File("A.MSD")), pktest::ReadFile(dir.File("B.MSD")));
    // A scrambled file without its title, and a source with a mistake.
    EXPECT_EQ(pktest::RunTool(PKSC_PATH, {"decompile", dir.File("A.MSD")}), 1);
    ASSERT_TRUE(pktest::WriteFile(src, std::string("MOV 1\n")));
    EXPECT_EQ(pktest::RunTool(PKSC_PATH, {"compile", src, "-o", dir.File("C.MSD")}, &out, dir.File("err.txt")), 1);
    // Errors take the form path:line:column: error: message.
    EXPECT_EQ(out, src + ":1:1: error: MOV takes 2 parameters, not 1\n");
    // A failed compile leaves no output file behind.
    EXPECT_FALSE(platform::PathExists(dir.File("C.MSD")));
    // Leaving out -o is a usage error, exit code 2, which is kept apart from exit code 1 for bad
    // input.
    EXPECT_EQ(pktest::RunTool(PKSC_PATH, {"compile", src}), 2);
}

// A file that is not there is named with the reason, without a position.
TEST(PkscRoundTrip, MissingInputIsNamedWithTheReason) {
    pktest::TempDir dir;
    const std::string missing = dir.File("nothing.txt");
    for (const char* mode : {"compile", "decompile"}) {
        std::vector<std::string> args = {mode, missing};
        // Compile needs -o as well; without it the run would stop at the usage check with exit 2,
        // not at reading the file.
        if (std::string(mode) == "compile") args.insert(args.end(), {"-o", dir.File("X.MSD")});
        std::string out;
        EXPECT_EQ(pktest::RunTool(PKSC_PATH, args, &out, dir.File("err.txt")), 1) << mode;
        // The reason after the colon is the system's text for a missing file.
        EXPECT_EQ(out, "error: cannot read " + missing + ": No such file or directory\n") << mode;
    }
}

TEST(PkscRoundTrip, HelpGoesToStandardOutputAndSucceeds) {
    pktest::TempDir dir;
    std::string out;
    EXPECT_EQ(pktest::RunTool(PKSC_PATH, {"--help"}, &out, dir.File("out.txt")), 0);
    EXPECT_NE(out.find("usage: pksc compile"), std::string::npos) << out;
    // An unknown command gives exit code 2, the same code as other usage errors.
    EXPECT_EQ(pktest::RunTool(PKSC_PATH, {"frobnicate"}), 2);
}

}  // namespace
