/*
 * Holds the table of every scenario command and answers questions about it. Each command has its
 * parameter shapes and, for some, variant tables chosen by one parameter's value. Commands are
 * found by id through an index built at compile time, or by name through a case-insensitive scan.
 * MatchShapes walks each shape's head, repeated group and tail, and keeps the furthest mismatch.
 * SnrMatchParams checks the command's own shapes first and then a variant's, and SnrParamErrorOf
 * turns the result into the interpreter's error box. A second table maps IF operator spellings to
 * their codes.
 */
#include "scenario/SnrCommandTable.h"

#include <cstring>

#include "platform/Sjis.h"

namespace snr {

namespace {

// An empty head and no group: only a list of zero parameters fits.
constexpr SnrShape kNone[] = {{""}};
// Zero or more parameters, each of either kind.
constexpr SnrShape kAnything[] = {{"", "A", 0, kRepeatMany}};
constexpr SnrShape kN[] = {{"N"}};
constexpr SnrShape kS[] = {{"S"}};
constexpr SnrShape kNN[] = {{"NN"}};
constexpr SnrShape kNS[] = {{"NS"}};
constexpr SnrShape kSN[] = {{"SN"}};
constexpr SnrShape kNA[] = {{"NA"}};
constexpr SnrShape kNNN[] = {{"NNN"}};
constexpr SnrShape kNNNN[] = {{"NNNN"}};
constexpr SnrShape kNNNNN[] = {{"NNNNN"}};
constexpr SnrShape kNNNNNN[] = {{"NNNNNN"}};
constexpr SnrShape kNNNNNNN[] = {{"NNNNNNN"}};
constexpr SnrShape kV[] = {{"V"}};

// Group and key are numbers; after them come any number of values of either kind.
constexpr SnrShape kSetup[] = {{"NN", "A", 0, kRepeatMany}};
constexpr SnrShape kLPT[] = {{"P"}};
constexpr SnrShape kJP[] = {{"L"}};
// A number, then one or more labels.
constexpr SnrShape kONJP[] = {{"N", "L", 1, kRepeatMany}};
constexpr SnrShape kMOV[] = {{"VN"}};
// One or more number/operator/number triples, then a label. Four parameters give a tail of 1 and a
// rest of 3, so one repeat.
constexpr SnrShape kIF[] = {{"", "NON", 1, kRepeatMany, "L"}};
constexpr SnrShape kAWAIT[] = {{"NVVVVV"}};
constexpr SnrShape kRANDOM[] = {{"VNN"}};
constexpr SnrShape kCMPSTR[] = {{"SSL"}};
constexpr SnrShape kCAMMOVE[] = {{"NNNNNN", "N", 0, kRepeatMany}};
constexpr SnrShape kMOVIE[] = {{"SSN"}};
constexpr SnrShape kBGMPLAY[] = {{"ANNN"}};
// The alternatives are tried in order, and the first that fits every parameter wins.
constexpr SnrShape kVOICEPLAY[] = {{"SN"}, {"NNN"}};
constexpr SnrShape kSEPLAY[] = {{"SNN"}, {"NNNN"}};
constexpr SnrShape kMSG[] = {{"NNSS"}};
// A variable, a string and a number, then 1 to 16 numbers.
constexpr SnrShape kSELECT[] = {{"VSN", "N", 1, 16}};
constexpr SnrShape kSELITEM[] = {{"NSNNNNNSNNNNNNNNN"}};
// A number, then up to 24 parameters of either kind.
constexpr SnrShape kMESRUN[] = {{"N", "A", 0, 24}};
constexpr SnrShape kSELMAKE[] = {{"NNNNNNNNN"}};
constexpr SnrShape kSELRUN[] = {{"NNSS"}};
// ACTSTOP uses this shape too: one to ten numbers.
constexpr SnrShape kACTPLAY[] = {{"", "N", 1, 10}};
constexpr SnrShape kFirstNumber[] = {{"N", "A", 0, kRepeatMany}};
constexpr SnrShape kTwoNumbers[] = {{"NN", "A", 0, kRepeatMany}};

// OVERLAP: the effect number (parameter 1) fixes the rest.
constexpr SnrShape kOverlap2[] = {{"NNNS", "N", 0, 1}};
constexpr SnrShape kOverlap3[] = {{"NNNS"}};
constexpr SnrShape kOverlap5[] = {{"NNSNNN"}};
// Effect values missing from this list give no variant, so only the common shape kFirstNumber is
// checked.
constexpr SnrVariant kOverlapVariants[] = {
    {0, kNN},       {1, kNN},       {2, kOverlap2}, {3, kOverlap3}, {4, kNNN},      {5, kOverlap5},
    {6, kNNN},      {7, kNNNNNN},   {8, kNNN},      {9, kNNN},      {10, kNN},      {11, kNN},
    {13, kNNN},     {14, kNNN},
};

// ACTMAKE: the action kind (parameter 2) fixes the rest.
constexpr SnrShape kActScroll[] = {{"NNNNNNNN", "N", 0, kRepeatMany}};
constexpr SnrShape kActRain[] = {{"NNNNNNS"}};
// FIRE takes either 2 or 6 numbers in total.
constexpr SnrShape kActFire[] = {{"NN"}, {"NNNNNN"}};
constexpr SnrVariant kActMakeVariants[] = {
    {0, kNNNNN}, {1, kActScroll}, {2, kNNNNNNN}, {3, kActRain}, {4, kActFire},
};

// SAVESAM: the mode (parameter 1) fixes the rest.
constexpr SnrVariant kSaveSamVariants[] = {
    {0, kNNNN}, {10, kNN}, {20, kNN}, {30, kNNNN}, {40, kNS},
};

// CommandIndex keeps row + 1 in a uint8_t, so this table must stay under 255 rows. An id above
// kCmdEND would index past the index array, and constant evaluation rejects that.
constexpr SnrCommandInfo kCommands[] = {
    {kCmdSetup, nullptr, kSetup},
    {kCmdLPT, "LPT", kLPT},
    {kCmdLS, "LS", kS},
    {kCmdJP, "JP", kJP},
    {kCmdONJP, "ONJP", kONJP},
    {kCmdMOV, "MOV", kMOV, -1, {}, -1, "MOVE"},
    {kCmdIF, "IF", kIF},
    {kCmdATIMES, "ATIMES", kN},
    {kCmdAWAIT, "AWAIT", kAWAIT},
    {kCmdRANDOM, "RANDOM", kRANDOM},
    {kCmdCMPSTR, "CMPSTR", kCMPSTR},
    {kCmdIMREAD, "IMREAD", kNS},
    {kCmdIMFREE, "IMFREE", kN},
    {kCmdLYIMAGE, "LYIMAGE", kNA},
    {kCmdLYPOS, "LYPOS", kNNNN},
    {kCmdLYSIZE, "LYSIZE", kNNN},
    {kCmdLYCOLOR, "LYCOLOR", kNNNNN},
    {kCmdLYBLEND, "LYBLEND", kNN},
    {kCmdLYANTI, "LYANTI", kNN},
    {kCmdLYACTION, "LYACTION", kNN},
    {kCmdLYCAMSTATE, "LYCAMSTATE", kNNNNN},
    {kCmdOVERLAP, "OVERLAP", kFirstNumber, 0, kOverlapVariants, -1, nullptr, kTypeErrorNamesSecond},
    {kCmdCAMMOVE, "CAMMOVE", kCAMMOVE},
    {kCmdCURSOR, "CURSOR", kNA},
    {kCmdMOVIE, "MOVIE", kMOVIE},
    {kCmdBGMLIST, "BGMLIST", kNS},
    {kCmdBGMPLAY, "BGMPLAY", kBGMPLAY},
    {kCmdBGMSTOP, "BGMSTOP", kNN},
    {kCmdBGMWAIT, "BGMWAIT", kN},
    {kCmdVOICELIST, "VOICELIST", kNS},
    {kCmdVOICEPLAY, "VOICEPLAY", kVOICEPLAY},
    {kCmdVOICESTOP, "VOICESTOP", kNone},
    {kCmdVOICEWAIT, "VOICEWAIT", kNone},
    {kCmdSEPLAY, "SEPLAY", kSEPLAY},
    {kCmdSESTOP, "SESTOP", kNNN},
    {kCmdSEWAIT, "SEWAIT", kNN},
    {kCmdSEREAD, "SEREAD", kNS},
    {kCmdSEFREE, "SEFREE", kN},
    {kCmdMSG, "MSG", kMSG, -1, {}, -1, nullptr, kTypeErrorFirstIsCount},
    {kCmdMWO, "MWO", kNone},
    {kCmdMWC, "MWC", kNone},
    {kCmdSELECT, "SELECT", kSELECT, -1, {}, 2},
    {kCmdCHKSCEXEC, "CHKSCEXEC", kV},
    {kCmdSUBTITLE, "SUBTITLE", kS},
    {kCmdSETCGFLAG, "SETCGFLAG", kS},
    {kCmdSETSCENEFLAG, "SETSCENEFLAG", kS},
    {kCmdSETMESSKIP, "SETMESSKIP", kN},
    {kCmdSELITEM, "SELITEM", kSELITEM},
    {kCmdMESFTSIZE, "MESFTSIZE", kN},
    {kCmdMESFTCOLOR, "MESFTCOLOR", kNNNN},
    {kCmdMESFTBLOD, "MESFTBLOD", kN},
    {kCmdMESFTSHADOW, "MESFTSHADOW", kN},
    {kCmdMESTXAREA, "MESTXAREA", kAnything},
    {kCmdMESTXKINSOKU, "MESTXKINSOKU", kN},
    {kCmdMESTXDOWN, "MESTXDOWN", kN},
    {kCmdMESNAME, "MESNAME", kN},
    {kCmdMESVPLAY, "MESVPLAY", kNS},
    {kCmdMESVSTOP, "MESVSTOP", kNone},
    {kCmdMESRUN, "MESRUN", kMESRUN, -1, {}, -1, nullptr, kTypeErrorFirstIsCount},
    {kCmdBLOGSAVEBEGIN, "BLOGSAVEBEGIN", kAnything},
    {kCmdBLOGSAVEEND, "BLOGSAVEEND", kAnything},
    {kCmdSELMAKE, "SELMAKE", kSELMAKE},
    {kCmdSELRUN, "SELRUN", kSELRUN},
    {kCmdACTMAKE, "ACTMAKE", kTwoNumbers, 1, kActMakeVariants},
    {kCmdACTFREE, "ACTFREE", kN},
    {kCmdACTPLAY, "ACTPLAY", kACTPLAY},
    {kCmdACTSTOP, "ACTSTOP", kACTPLAY},
    {kCmdSCREENACT, "SCREENACT", kN},
    {kCmdSAVESAM, "SAVESAM", kFirstNumber, 0, kSaveSamVariants},
    {kCmdFACE, "FACE", kAnything},
    {kCmdMOVIEPAUSE, "MOVIEPAUSE", kSN},
    {kCmdMOVIERATE, "MOVIERATE", kSN},
    {kCmdMOVIELOOP, "MOVIELOOP", kSN},
    {kCmdSETCHARID, "SETCHARID", kN},
    {kCmdEND, "END", kNone},
};

// Each code from 0 to 5 has several spellings, and the full-width ones are two Shift-JIS bytes.
// SnrFindIfOperator returns the first entry whose bytes match.
constexpr SnrIfOperator kIfOperators[] = {
    {"\x81\x81", 0}, {"=", 0},  {"==", 0},  // "＝"
    {"\x81\x82", 1}, {"!=", 1}, {"<>", 1},  // "≠"
    {"\x81\x83", 2}, {"<", 2},              // "＜"
    {"\x81\x84", 3}, {">", 3},              // "＞"
    {"\x81\x85", 4}, {"<=", 4},             // "≦"
    {"\x81\x86", 5}, {">=", 5},             // "≧"
};

}  // namespace

// Take kIF with 7 parameters. Index 6 is in the tail, so it gives tail[0] 'L'. Index 4 is in the
// group, so it gives group[4 % 3], which is 'O'.
char SnrShape::KindAt(size_t count, size_t index) const {
    if (!TakesCount(count) || index >= count) return 0;
    if (index < headSize) return head[index];
    if (index >= count - tailSize) return tail[index - (count - tailSize)];
    return group[(index - headSize) % groupSize];
}

// 'S' needs a string, and 'A' and 'O' take either kind. Every other letter (N, L, V, P) needs a
// number.
bool SnrKindFits(char want, char have) {
    switch (want) {
    case kArgStr: return have == 'S';
    case kArgAny: case kArgIfOp: return true;
    default: return have == 'N';
    }
}

std::span<const SnrCommandInfo> SnrCommands() { return kCommands; }

namespace {

// Row + 1 of each command id in the table (0: none), built with the table:
// the interpreter looks up every command it runs.
struct CommandIndex {
    // This array has 10001 bytes, mostly 0, which means no command has that id.
    uint8_t row[kCmdEND + 1] = {};
    constexpr CommandIndex() {
        for (size_t i = 0; i < std::size(kCommands); ++i) row[kCommands[i].id] = static_cast<uint8_t>(i + 1);
    }
};
constexpr CommandIndex kCommandIndex;

}  // namespace

const SnrCommandInfo* SnrFindCommand(int16_t id) {
    // An id that is negative or above kCmdEND gives nullptr without indexing.
    const uint8_t row = id >= 0 && id <= kCmdEND ? kCommandIndex.row[id] : 0;
    return row ? &kCommands[row - 1] : nullptr;
}

const SnrCommandInfo* SnrFindCommandByName(std::string_view name) {
    for (const SnrCommandInfo& c : kCommands) {
        // The set-up entry has no name and is skipped. The lengths are compared first, so a prefix
        // never matches.
        if (!c.name || std::strlen(c.name) != name.size()) continue;
        size_t i = 0;
        // Only the input byte is folded to upper case, so table names must be written in upper
        // case.
        while (i < name.size() && platform::AsciiUpper(static_cast<uint8_t>(name[i])) == static_cast<uint8_t>(c.name[i]))
            ++i;
        if (i == name.size()) return &c;
    }
    return nullptr;
}

namespace {

// The furthest first mismatch of `shapes` against `kinds`, or the shape that takes them.
SnrMatch MatchShapes(std::span<const SnrShape> shapes, std::string_view kinds) {
    const size_t count = kinds.size();
    SnrMatch best;
    for (const SnrShape& s : shapes) {
        // Shapes that do not take the count are skipped. If none takes it, best keeps its default
        // of BadCount.
        if (!s.TakesCount(count)) continue;
        // Head, repeated group, tail: the first parameter that does not fit stops the walk.
        size_t i = 0;
        while (i < s.headSize && SnrKindFits(s.head[i], kinds[i])) ++i;
        if (i == s.headSize) {
            const size_t groupEnd = count - s.tailSize;
            // k cycles through the group letters while i runs over the parameters between the head
            // and the tail.
            for (size_t k = 0; i < groupEnd && SnrKindFits(s.group[k], kinds[i]); ++i) {
                if (++k == s.groupSize) k = 0;
            }
            if (i == groupEnd) {
                while (i < count && SnrKindFits(s.tail[i - groupEnd], kinds[i])) ++i;
            }
        }
        if (i == count) return {SnrMatch::Ok, -1, &s};
        // The first shape that takes the count replaces BadCount, and on a tie the earlier shape's
        // mismatch stays. For VOICEPLAY with "NN", only "SN" takes 2, and it fails at index 0.
        if (best.result == SnrMatch::BadCount || static_cast<int32_t>(i) > best.index) {
            best = {SnrMatch::BadKind, static_cast<int32_t>(i), nullptr};
        }
    }
    return best;
}

}  // namespace

// This is a linear scan, and the first entry with a matching value wins.
const SnrVariant* SnrFindVariant(const SnrCommandInfo& command, int32_t value) {
    for (const SnrVariant& v : command.variants) {
        if (v.value == value) return &v;
    }
    return nullptr;
}

SnrMatch SnrMatchParams(const SnrCommandInfo& command, std::string_view kinds, const int32_t* variantValue) {
    const SnrMatch common = MatchShapes(command.shapes, kinds);
    // A fault in the common shapes is reported before any variant is looked at.
    if (common.result != SnrMatch::Ok || !variantValue) return common;
    const SnrVariant* variant = SnrFindVariant(command, *variantValue);
    // An unknown variant value keeps the result from the common shapes.
    return variant ? MatchShapes(variant->shapes, kinds) : common;
}

SnrParamError SnrParamErrorOf(const SnrCommandInfo& command, const SnrMatch& match) {
    const char* countLabel = command.countLabel ? command.countLabel : command.name;
    switch (match.result) {
    case SnrMatch::Ok:
        return {};
    case SnrMatch::BadCount:
        // The count error uses countLabel, so MOV reports "MOVE".
        return {SnrParamError::Count, countLabel, 0};
    case SnrMatch::BadKind:
        break;
    }
    switch (command.typeError) {
    case kTypeErrorNamesSecond:
        // OVERLAP names parameter 2 wherever the mismatch is.
        return {SnrParamError::Type, command.name, 2};
    case kTypeErrorFirstIsCount:
        // For MSG given "SNSS", the mismatch is at index 0, so this becomes a count error labelled
        // MSG.
        if (match.index == 0) return {SnrParamError::Count, countLabel, 0};
        break;
    case kTypeErrorNamesFaulty:
        break;
    }
    // The index is 0-based, so the box gets index + 1.
    return {SnrParamError::Type, command.name, match.index + 1};
}

std::span<const SnrIfOperator> SnrIfOperators() { return kIfOperators; }

int32_t SnrFindIfOperator(const char* text) {
    if (!text) return -1;
    // Every operator is one or two bytes (a full-width one is one double-byte
    // character); IF runs in tight loops, so longer text is refused at once.
    const size_t length = text[0] == 0 ? 0 : text[1] == 0 ? 1 : text[2] == 0 ? 2 : 3;
    // Reading stops at the first NUL, so no more than three bytes are ever read.
    if (length == 0 || length > 2) return -1;
    // No operator holds a letter, so ignoring ASCII case is comparing bytes.
    for (const SnrIfOperator& op : kIfOperators) {
        // For a one-byte input, text[1] is NUL, so only one-byte operators match. For "<=", the
        // entry "<" fails on the second byte and "<=" gives 4.
        if (op.text[0] == text[0] && op.text[1] == text[1] && (length == 1 || op.text[2] == 0)) return op.code;
    }
    return -1;
}

}  // namespace snr
