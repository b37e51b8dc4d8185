#pragma once
// The scenario commands: ids, names and the parameter lists the engine
// accepts. One table, read by the interpreter and by the compiler, so that a
// script the compiler accepts is a script the engine runs.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace snr {

enum CommandId : int16_t {
    kCmdSetup = 0,  // a set-up entry: group, key, values (never executed)
    kCmdLPT = 1, kCmdLS = 2, kCmdJP = 3, kCmdONJP = 4, kCmdMOV = 5, kCmdIF = 6, kCmdATIMES = 7, kCmdAWAIT = 8,
    kCmdRANDOM = 9, kCmdCMPSTR = 10,
    kCmdIMREAD = 100, kCmdIMFREE = 101, kCmdLYIMAGE = 102, kCmdLYPOS = 103, kCmdLYSIZE = 104, kCmdLYCOLOR = 105,
    kCmdLYBLEND = 106, kCmdLYANTI = 107, kCmdLYACTION = 108, kCmdLYCAMSTATE = 109, kCmdOVERLAP = 110,
    kCmdCAMMOVE = 111, kCmdCURSOR = 112, kCmdMOVIE = 113,
    kCmdBGMLIST = 200, kCmdBGMPLAY = 201, kCmdBGMSTOP = 202, kCmdBGMWAIT = 203, kCmdVOICELIST = 204,
    kCmdVOICEPLAY = 205, kCmdVOICESTOP = 206, kCmdVOICEWAIT = 207, kCmdSEPLAY = 208, kCmdSESTOP = 209,
    kCmdSEWAIT = 210, kCmdSEREAD = 211, kCmdSEFREE = 212,
    kCmdMSG = 1000, kCmdMWO = 1001, kCmdMWC = 1002, kCmdSELECT = 1003, kCmdCHKSCEXEC = 1004, kCmdSUBTITLE = 1005,
    kCmdSETCGFLAG = 1006, kCmdSETSCENEFLAG = 1007, kCmdSETMESSKIP = 1008, kCmdSELITEM = 1009,
    kCmdMESFTSIZE = 2000, kCmdMESFTCOLOR = 2001, kCmdMESFTBLOD = 2002, kCmdMESFTSHADOW = 2003,
    kCmdMESTXAREA = 2004, kCmdMESTXKINSOKU = 2005, kCmdMESTXDOWN = 2006, kCmdMESNAME = 2007,
    kCmdMESVPLAY = 2008, kCmdMESVSTOP = 2009, kCmdMESRUN = 2010, kCmdBLOGSAVEBEGIN = 2011,
    kCmdBLOGSAVEEND = 2012, kCmdSELMAKE = 2013, kCmdSELRUN = 2014, kCmdACTMAKE = 2015, kCmdACTFREE = 2016,
    kCmdACTPLAY = 2017, kCmdACTSTOP = 2018, kCmdSCREENACT = 2019, kCmdSAVESAM = 2020, kCmdFACE = 2021,
    kCmdMOVIEPAUSE = 2040, kCmdMOVIERATE = 2041, kCmdMOVIELOOP = 2042,
    kCmdSETCHARID = 7000,
    kCmdEND = 10000,
};

// The kind a parameter must have, as a letter of a shape. The numeric kinds
// differ only in what the number means, which the compiler uses to resolve
// names; the engine reads all of them as numbers.
enum ArgKind : char {
    kArgNum = 'N',        // a number: immediate, integer variable or expression
    kArgStr = 'S',        // a string or a string variable
    kArgAny = 'A',        // either
    kArgLabel = 'L',      // a number: a label of this scenario
    kArgVar = 'V',        // a number: an integer variable number (the variable written, not its value)
    kArgLoadPoint = 'P',  // a number: a load point of this scenario
    kArgIfOp = 'O',       // an IF operator: a numeric code or one of the operator strings
};

constexpr uint8_t kRepeatMany = 255;

// One accepted parameter list: the kinds of `head`, then those of `group`
// repeated minRepeat..maxRepeat times (kRepeatMany: no limit), then `tail`.
struct SnrShape {
    constexpr SnrShape(const char* headKinds = "", const char* groupKinds = "", uint8_t minRepeats = 0,
                       uint8_t maxRepeats = 0, const char* tailKinds = "")
        : head(headKinds), group(groupKinds), minRepeat(minRepeats), maxRepeat(maxRepeats), tail(tailKinds),
          headSize(Size(headKinds)), groupSize(Size(groupKinds)), tailSize(Size(tailKinds)) {}

    const char* head;
    const char* group;
    uint8_t minRepeat;
    uint8_t maxRepeat;
    const char* tail;
    // The lengths of head, group and tail, counted when the table is built:
    // the interpreter matches every command it runs.
    uint8_t headSize;
    uint8_t groupSize;
    uint8_t tailSize;

    // The kind letter of parameter `index` (0-based) in a list of `count`
    // parameters, or 0 when the shape does not take `count` parameters.
    char KindAt(size_t count, size_t index) const;
    bool TakesCount(size_t count) const {
        const size_t fixed = headSize + tailSize;
        if (count < fixed) return false;
        const size_t rest = count - fixed;
        if (groupSize == 0) return rest == 0;
        if (rest % groupSize != 0) return false;
        const size_t repeats = rest / groupSize;
        return repeats >= minRepeat && (maxRepeat == kRepeatMany || repeats <= maxRepeat);
    }

private:
    static constexpr uint8_t Size(const char* kinds) {
        return static_cast<uint8_t>(std::char_traits<char>::length(kinds));
    }
};

// Which parameter the interpreter's type error names.
enum SnrTypeErrorRule : uint8_t {
    kTypeErrorNamesFaulty,   // the first parameter of the wrong kind
    kTypeErrorNamesSecond,   // parameter 2, whichever is wrong (OVERLAP)
    kTypeErrorFirstIsCount,  // a wrong first parameter is a count error; a later one names itself (MSG, MESRUN)
};

// The shapes a command accepts when one of its parameters has a given value
// (OVERLAP's effect, ACTMAKE's kind, SAVESAM's mode).
struct SnrVariant {
    int32_t value;
    std::span<const SnrShape> shapes;
};

struct SnrCommandInfo {
    int16_t id;
    const char* name;                   // nullptr for the set-up entry, written "#0"
    std::span<const SnrShape> shapes = {};  // alternatives; used when no variant applies
    int8_t variantParam = -1;           // the parameter whose value picks a variant
    std::span<const SnrVariant> variants = {};
    // The parameter that says how many parameters follow it (SELECT's choice count), or -1.
    int8_t countParam = -1;
    // The label of the interpreter's count error when it is not the name (MOV's is "MOVE").
    const char* countLabel = nullptr;
    SnrTypeErrorRule typeError = kTypeErrorNamesFaulty;
};

// Every command, in increasing id order.
std::span<const SnrCommandInfo> SnrCommands();
// The command of `id`, or nullptr.
const SnrCommandInfo* SnrFindCommand(int16_t id);
// The command named `name` (ASCII letters in any case), or nullptr.
const SnrCommandInfo* SnrFindCommandByName(std::string_view name);

// The variant of `command` that value `value` of its variant parameter picks, or nullptr.
const SnrVariant* SnrFindVariant(const SnrCommandInfo& command, int32_t value);

// The outcome of checking a parameter list against a command.
struct SnrMatch {
    enum Result : uint8_t { Ok, BadCount, BadKind } result = BadCount;
    int32_t index = -1;              // BadKind: the first parameter (0-based) of the wrong kind
    const SnrShape* shape = nullptr; // Ok: the shape that matched
};

// Checks parameters whose kinds are given as 'N' (numeric) and 'S' (string)
// letters. `variantValue` is the value of the command's variant parameter
// when it is known (nullptr otherwise). The command's own shapes are checked
// first, so a fault in the parameters every variant shares is reported before
// a variant's count; then a known value picks that variant's shapes. A count
// no shape takes is BadCount; otherwise the furthest first mismatch of the
// shapes that take the count is BadKind.
SnrMatch SnrMatchParams(const SnrCommandInfo& command, std::string_view kinds, const int32_t* variantValue);

// The interpreter's error box for a failed match: the count error or the type
// error naming parameter `param` (from 1), labelled as the table says.
struct SnrParamError {
    enum Kind : uint8_t { None, Count, Type } kind = None;
    const char* label = nullptr;
    int32_t param = 0;
};
SnrParamError SnrParamErrorOf(const SnrCommandInfo& command, const SnrMatch& match);

// True when a parameter of kind 'N' or 'S' fits the kind letter `want`.
bool SnrKindFits(char want, char have);

// The operators of IF: the strings (Shift-JIS) and the codes they stand for.
struct SnrIfOperator {
    const char* text;
    int32_t code;
};
std::span<const SnrIfOperator> SnrIfOperators();
// The code of an operator string (exact length, ASCII letters in any case), or -1.
int32_t SnrFindIfOperator(const char* text);

}  // namespace snr
