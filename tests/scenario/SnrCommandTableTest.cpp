// The command table that the interpreter and the compiler share.

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "scenario/SnrCommandTable.h"
#include "tests/support/TestSupport.h"

namespace {

using namespace snr;

TEST(SnrCommandTable, IdsAndNamesAreUniqueAndSorted) {
    std::set<std::string> names;
    int32_t last = -1;
    size_t count = 0;
    for (const SnrCommandInfo& c : SnrCommands()) {
        EXPECT_GT(c.id, last) << c.id;
        last = c.id;
        if (c.name) {
            EXPECT_TRUE(names.insert(c.name).second) << c.name;
            EXPECT_EQ(SnrFindCommandByName(c.name), &c);
        }
        EXPECT_EQ(SnrFindCommand(c.id), &c);
        EXPECT_FALSE(c.shapes.empty()) << c.id;
        ++count;
    }
    // The set-up entry and the 74 commands of the interpreter.
    EXPECT_EQ(count, 75u);
    // The set-up entry is the one entry without a name. Id 11 falls in a gap between ids. Name
    // lookup ignores case, since "mov" finds MOV, but it matches only whole names: neither "MOVE"
    // nor the prefix "EN" finds anything.
    EXPECT_EQ(SnrFindCommand(kCmdSetup)->name, nullptr);
    EXPECT_EQ(SnrFindCommand(11), nullptr);
    EXPECT_EQ(SnrFindCommandByName("mov"), SnrFindCommand(kCmdMOV));
    EXPECT_EQ(SnrFindCommandByName("MOVE"), nullptr);
    EXPECT_EQ(SnrFindCommandByName("EN"), nullptr);
}

// A parameter-list case. A variant of -999 passes no variant at all. The index is the zero-based
// position of the first parameter whose kind is refused, for example 1 for MOV given "NS", and it
// is checked only when the result is BadKind.
struct MatchCase {
    int16_t id;
    const char* kinds;
    int32_t variant;  // -999: unknown
    SnrMatch::Result result;
    int32_t index;
};

// The cases show IF taking 4, 7 or 10 parameters and refusing 5. SELECT takes up to 19. A known
// OVERLAP or ACTMAKE variant sets its own count, as with ACTMAKE variant 4 taking 2 and variant 1
// taking 11, while "NSSS" passes OVERLAP with variant 12 or with none.
TEST(SnrCommandTable, MatchesParameterLists) {
    const MatchCase cases[] = {
        {kCmdEND, "", -999, SnrMatch::Ok, -1},
        {kCmdEND, "N", -999, SnrMatch::BadCount, -1},
        {kCmdMOV, "NN", -999, SnrMatch::Ok, -1},
        {kCmdMOV, "NS", -999, SnrMatch::BadKind, 1},
        {kCmdIF, "NSNN", -999, SnrMatch::Ok, -1},
        {kCmdIF, "NNNNNNN", -999, SnrMatch::Ok, -1},
        {kCmdIF, "NSNNSNNSNN", -999, SnrMatch::Ok, -1},
        {kCmdIF, "NSNNN", -999, SnrMatch::BadCount, -1},
        {kCmdIF, "NSNS", -999, SnrMatch::BadKind, 3},
        {kCmdONJP, "N", -999, SnrMatch::BadCount, -1},
        {kCmdONJP, "NNNN", -999, SnrMatch::Ok, -1},
        {kCmdMSG, "NNSS", -999, SnrMatch::Ok, -1},
        {kCmdMSG, "SNSS", -999, SnrMatch::BadKind, 0},
        {kCmdLYIMAGE, "NS", -999, SnrMatch::Ok, -1},
        {kCmdLYIMAGE, "NN", -999, SnrMatch::Ok, -1},
        {kCmdVOICEPLAY, "SN", -999, SnrMatch::Ok, -1},
        {kCmdVOICEPLAY, "NNN", -999, SnrMatch::Ok, -1},
        {kCmdVOICEPLAY, "NN", -999, SnrMatch::BadKind, 0},
        {kCmdOVERLAP, "NNNS", 2, SnrMatch::Ok, -1},
        {kCmdOVERLAP, "NNNSN", 2, SnrMatch::Ok, -1},
        {kCmdOVERLAP, "NNNSNN", 2, SnrMatch::BadCount, -1},
        {kCmdOVERLAP, "NNS", 4, SnrMatch::BadKind, 2},
        {kCmdOVERLAP, "NSSS", 12, SnrMatch::Ok, -1},
        {kCmdOVERLAP, "NSSS", -999, SnrMatch::Ok, -1},
        {kCmdACTMAKE, "NN", 4, SnrMatch::Ok, -1},
        {kCmdACTMAKE, "NNNN", 4, SnrMatch::BadCount, -1},
        {kCmdACTMAKE, "NNNNNNNNNNN", 1, SnrMatch::Ok, -1},
        {kCmdACTMAKE, "NNNNNNN", 1, SnrMatch::BadCount, -1},
        // A fault in the parameters every kind shares comes before the kind's count.
        {kCmdACTMAKE, "SNN", 0, SnrMatch::BadKind, 0},
        {kCmdACTMAKE, "NNS", 9, SnrMatch::Ok, -1},
        {kCmdSAVESAM, "NS", 40, SnrMatch::Ok, -1},
        {kCmdSAVESAM, "NNN", 0, SnrMatch::BadCount, -1},
        {kCmdSELECT, "NSNN", -999, SnrMatch::Ok, -1},
        {kCmdSELECT, "NSNNNNNNNNNNNNNNNNN", -999, SnrMatch::Ok, -1},
        {kCmdSELECT, "NSNNNNNNNNNNNNNNNNNN", -999, SnrMatch::BadCount, -1},
        {kCmdMESRUN, "NSNS", -999, SnrMatch::Ok, -1},
        {kCmdACTPLAY, "", -999, SnrMatch::BadCount, -1},
        {kCmdACTPLAY, "NNNNNNNNNNN", -999, SnrMatch::BadCount, -1},
        {kCmdCAMMOVE, "NNNNNNN", -999, SnrMatch::Ok, -1},
        {kCmdSetup, "NNSNS", -999, SnrMatch::Ok, -1},
        {kCmdSetup, "N", -999, SnrMatch::BadCount, -1},
        {kCmdSetup, "SN", -999, SnrMatch::BadKind, 0},
    };
    // Each case's command must exist before it is matched; the ASSERT stops the test on the first
    // missing id.
    for (const MatchCase& c : cases) {
        const SnrCommandInfo* info = SnrFindCommand(c.id);
        ASSERT_NE(info, nullptr) << c.id;
        // With no variant, only the command's own shapes are tried; with one, that variant's
        // shapes are applied as well.
        const SnrMatch m = SnrMatchParams(*info, c.kinds, c.variant == -999 ? nullptr : &c.variant);
        EXPECT_EQ(m.result, c.result) << c.id << " " << c.kinds;
        // The failing index is compared only for BadKind, and a matched shape is required only on
        // Ok.
        if (m.result == SnrMatch::BadKind) {
            EXPECT_EQ(m.index, c.index) << c.id << " " << c.kinds;
        }
        if (m.result == SnrMatch::Ok) {
            EXPECT_NE(m.shape, nullptr);
        }
    }
}

// Checking a command's own shapes before a variant's is sound only while
// every list a variant takes is one its command takes too.
TEST(SnrCommandTable, EveryVariantTakesOnlyWhatItsCommandTakes) {
    // Builds, for each variant's shape and each count it takes from 0 to 39, the list of kinds it
    // expects, then checks that the command accepts that list both without the variant and with
    // it.
    for (const SnrCommandInfo& c : SnrCommands()) {
        for (const SnrVariant& v : c.variants) {
            for (const SnrShape& s : v.shapes) {
                for (size_t count = 0; count < 40; ++count) {
                    if (!s.TakesCount(count)) continue;
                    // Each 'A' both ways: as a number and as a string.
                    for (char any : {'N', 'S'}) {
                        std::string kinds;
                        for (size_t i = 0; i < count; ++i) {
                            const char want = s.KindAt(count, i);
                            // String kinds become 'S', "any" kinds take the letter of the current
                            // pass, and every other kind (number, variable, label, operator)
                            // becomes 'N'.
                            kinds += want == kArgStr ? 'S' : want == kArgAny ? any : 'N';
                        }
                        EXPECT_EQ(SnrMatchParams(c, kinds, nullptr).result, SnrMatch::Ok) << c.name << " " << kinds;
                        EXPECT_EQ(SnrMatchParams(c, kinds, &v.value).result, SnrMatch::Ok) << c.name << " " << kinds;
                    }
                }
            }
        }
    }
}

// The interpreter's error boxes: the label and the parameter each failure names.
TEST(SnrCommandTable, ErrorBoxRules) {
    // An error case: the label is the one the box shows, which can differ from the command's name,
    // since a wrong MOV count shows "MOVE". A Type error's parameter is counted from 1 (MOV "NS"
    // names 2 where the match index is 1), while Count errors name 0.
    const struct {
        int16_t id;
        const char* kinds;
        int32_t variant;  // -999: unknown
        SnrParamError::Kind kind;
        const char* label;
        int32_t param;
    } cases[] = {
        {kCmdMOV, "NN", -999, SnrParamError::None, nullptr, 0},
        {kCmdMOV, "N", -999, SnrParamError::Count, "MOVE", 0},
        {kCmdMOV, "NS", -999, SnrParamError::Type, "MOV", 2},
        {kCmdLYPOS, "NNSN", -999, SnrParamError::Type, "LYPOS", 3},
        {kCmdLYPOS, "NNN", -999, SnrParamError::Count, "LYPOS", 0},
        {kCmdOVERLAP, "S", -999, SnrParamError::Type, "OVERLAP", 2},
        {kCmdOVERLAP, "NNNNNS", 7, SnrParamError::Type, "OVERLAP", 2},
        {kCmdOVERLAP, "", -999, SnrParamError::Count, "OVERLAP", 0},
        {kCmdMSG, "SNSS", -999, SnrParamError::Count, "MSG", 0},
        {kCmdMSG, "NNNS", -999, SnrParamError::Type, "MSG", 3},
        {kCmdMESRUN, "SN", -999, SnrParamError::Count, "MESRUN", 0},
        {kCmdACTMAKE, "NNNNNNN", 3, SnrParamError::Type, "ACTMAKE", 7},
    };
    for (const auto& c : cases) {
        const SnrCommandInfo& info = *SnrFindCommand(c.id);
        const int32_t* variant = c.variant == -999 ? nullptr : &c.variant;
        // The match result is turned into the box's error kind, label and parameter.
        const SnrParamError e = SnrParamErrorOf(info, SnrMatchParams(info, c.kinds, variant));
        EXPECT_EQ(e.kind, c.kind) << info.name << " " << c.kinds;
        // A match with no error has no label or parameter to check.
        if (c.kind == SnrParamError::None) continue;
        EXPECT_STREQ(e.label, c.label) << info.name << " " << c.kinds;
        EXPECT_EQ(e.param, c.param) << info.name << " " << c.kinds;
    }
}

TEST(SnrCommandTable, ShapeKinds) {
    // KindAt(count, i) gives the kind at position i in a list of that count, and 0 when the shape
    // does not take the count. For IF with 7, positions 1 and 4 are operators, 3 a number and 6 a
    // label; AWAIT with 6 ends in a variable.
    const SnrShape& ifShape = SnrFindCommand(kCmdIF)->shapes[0];
    EXPECT_EQ(ifShape.KindAt(7, 1), kArgIfOp);
    EXPECT_EQ(ifShape.KindAt(7, 3), kArgNum);
    EXPECT_EQ(ifShape.KindAt(7, 4), kArgIfOp);
    EXPECT_EQ(ifShape.KindAt(7, 6), kArgLabel);
    EXPECT_EQ(ifShape.KindAt(6, 0), 0) << "IF does not take 6";
    const SnrShape& await = SnrFindCommand(kCmdAWAIT)->shapes[0];
    EXPECT_EQ(await.KindAt(6, 0), kArgNum);
    EXPECT_EQ(await.KindAt(6, 5), kArgVar);
}

// Both the ASCII and the full-width Shift-JIS spellings map to codes 0 to 5 for equal, not equal,
// less, greater, less-or-equal and greater-or-equal. The reversed "=<", the empty text, trailing
// text and null all give -1.
TEST(SnrCommandTable, IfOperators) {
    const struct {
        std::string text;
        int32_t code;
    } cases[] = {
        {"=", 0},  {"==", 0}, {pktest::Sjis("＝"), 0}, {"!=", 1}, {"<>", 1}, {pktest::Sjis("≠"), 1},
        {"<", 2},  {pktest::Sjis("＜"), 2}, {">", 3}, {pktest::Sjis("＞"), 3}, {"<=", 4},
        {pktest::Sjis("≦"), 4}, {">=", 5}, {pktest::Sjis("≧"), 5}, {"=<", -1}, {"", -1}, {"<=x", -1},
    };
    // The Shift-JIS forms are held as std::string bytes, so c_str() passes them unchanged.
    for (const auto& c : cases) EXPECT_EQ(SnrFindIfOperator(c.text.c_str()), c.code) << c.text;
    EXPECT_EQ(SnrFindIfOperator(nullptr), -1);
}

}  // namespace
