#pragma once
// The compiled scenario file ("MSD"): its layout, parameter encoding and
// scrambling. Shared by the engine's reader and the authors' compiler, so the
// two cannot disagree about a single byte.

#include <cstddef>
#include <cstdint>

#include "base/Record.h"

namespace snr {

// The file begins with this magic (two trailing spaces, no terminator).
constexpr char kMagic[] = "MSCENARIO FILE  ";
constexpr size_t kMagicSize = 16;

// Header fields, as offsets from the start of the file.
constexpr size_t kReservedOffset = 16;      // 4 bytes the engine does not read
constexpr size_t kLabelCountOffset = 20;    // signed 32-bit label count
constexpr size_t kTableCountsOffset = 24;   // 64 groups x 4 signed 32-bit counts
constexpr size_t kReserved2Offset = 1048;   // 64 bytes the engine does not read
constexpr size_t kReserved2Size = 64;
constexpr size_t kHeaderSize = 1112;        // the label table starts here

// Position tables: 64 groups of 4; table (g, k) is index 4g + k. Table 0 holds
// the load points where a loaded game resumes.
constexpr int32_t kTableGroups = 64;
constexpr int32_t kTablesPerGroup = 4;
constexpr int32_t kTableCount = kTableGroups * kTablesPerGroup;
constexpr int32_t kLoadPointTable = 0;

// A command record: signed 16-bit id, unsigned 16-bit parameter area size,
// then the parameters.
constexpr size_t kRecordHeaderSize = 4;
constexpr size_t kMaxParamArea = 0xFFFF;

// Parameter type bytes. Any other value is a parameter without a body.
enum ParamType : uint8_t {
    kParamImmediate = 1,  // signed 32-bit value
    kParamVariable = 2,   // signed 32-bit integer variable number
    kParamString = 3,     // bytes with "&" escapes, NUL-terminated
    kParamExpression = 4, // 8-byte RPN items, ended by operator -1
    kParamStrVar = 5,     // signed 32-bit string variable number
};

// Expression items: a signed 32-bit operator and a signed 32-bit operand.
enum ExprOp : int32_t {
    kOpEnd = -1,
    kOpPush = 0,
    kOpPushVar = 1,
    kOpAdd = 2,
    kOpSub = 3,
    kOpMul = 4,
    kOpDiv = 5,
    kOpMod = 6,
};
constexpr size_t kExprItemSize = 8;
constexpr int32_t kExprStackDepth = 50;

// "&" starts an escape in a string parameter: "&&" is one "&"; otherwise two
// bytes follow, a little-endian value whose bits 0..14 are the string
// variable number plus one (bit 15 is ignored; the compiler always sets it so
// that the escape holds no zero byte except for string variable 255).
constexpr uint8_t kEscape = '&';
constexpr uint16_t kEscapeHighBit = 0x8000;

// The engine's variables.
constexpr int32_t kIntVarCount = 2000;
constexpr int32_t kStrVarCount = 256;
constexpr size_t kStrVarSize = 64;
// Expanded string parameters hold at most this many bytes before the terminator.
constexpr size_t kStringResultSize = 512;

// The escape value that names string variable `n` (0..32766) as the compiler writes it.
constexpr uint16_t EscapeValue(int32_t n) {
    return static_cast<uint16_t>(static_cast<uint16_t>(n + 1) | kEscapeHighBit);
}
// The string variable an escape value names.
constexpr int32_t EscapeVariable(uint16_t value) {
    return static_cast<int32_t>(value & 0x7FFF) - 1;
}

// Scrambles or descrambles (the operation is its own inverse) `size` bytes in
// place with the title string (Shift-JIS, NUL-terminated): 32-byte block i is
// XORed with the lowercase hex MD5 of the title followed by i in decimal.
void Scramble(uint8_t* data, size_t size, const char* title);

// Little-endian accessors for the format's packed integers.
inline int32_t ReadI32(const uint8_t* p) { return static_cast<int32_t>(ReadLE32(p)); }
inline int16_t ReadI16(const uint8_t* p) { return static_cast<int16_t>(ReadLE16(p)); }
inline uint16_t ReadU16(const uint8_t* p) { return ReadLE16(p); }
inline void WriteI32(uint8_t* p, int32_t v) { WriteLE32(p, static_cast<uint32_t>(v)); }

}  // namespace snr
