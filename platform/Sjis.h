#pragma once
// The one definition of a Shift-JIS character used by the whole engine: a
// lead byte 0x81-0x9F or 0xE0-0xFC starts a two-byte character; every other
// byte (half-width katakana 0xA1-0xDF included) is a character by itself.

#include <cstddef>
#include <cstdint>

namespace platform {

constexpr bool IsSjisLeadByte(uint8_t b) {
    return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}

// Length in bytes of the character at `s[i]` of a NUL-terminated string: 2
// for a lead byte followed by a non-NUL byte, 0 at the terminator, else 1. A
// lead byte followed by the terminator is a character of one byte, so the
// terminator is never skipped.
inline size_t SjisCharLength(const char* s, size_t i) {
    const uint8_t b = static_cast<uint8_t>(s[i]);
    if (b == 0) return 0;
    if (IsSjisLeadByte(b) && s[i + 1] != 0) return 2;
    return 1;
}

// Copies the NUL-terminated `src` into `dst` of `size` bytes (size >= 1),
// cutting at a character boundary so that no half character is left at the
// end. Returns the number of bytes copied (without the terminator).
inline size_t SjisCopyCut(char* dst, size_t size, const char* src) {
    size_t n = 0;
    if (size == 0) return 0;
    while (src[n] != 0) {
        const size_t len = SjisCharLength(src, n);
        if (n + len > size - 1) break;
        n += len;
    }
    for (size_t i = 0; i < n; ++i) dst[i] = src[i];
    dst[n] = 0;
    return n;
}

// The Unicode character of a Shift-JIS character code (a single byte, or
// lead × 256 + trail); 0 when the code is not a character.
uint32_t SjisCharToUnicode(uint32_t code);

// Folds an ASCII letter to upper case; any other byte is returned unchanged.
constexpr uint8_t AsciiUpper(uint8_t b) {
    return (b >= 'a' && b <= 'z') ? static_cast<uint8_t>(b - 'a' + 'A') : b;
}

// Compares two NUL-terminated Shift-JIS strings, folding case only in
// single-byte characters (trail bytes that look like letters stay as they
// are). Returns <0, 0 or >0 like strcmp, on the folded bytes.
inline int SjisCompareNoCase(const char* a, const char* b) {
    size_t i = 0;
    for (;;) {
        const uint8_t ca = static_cast<uint8_t>(a[i]);
        const uint8_t cb = static_cast<uint8_t>(b[i]);
        if (ca == 0 || cb == 0) return static_cast<int>(ca) - static_cast<int>(cb);
        const size_t la = SjisCharLength(a, i);
        const size_t lb = SjisCharLength(b, i);
        if (la == 2 || lb == 2) {
            // Double-byte characters compare byte for byte.
            if (ca != cb) return static_cast<int>(ca) - static_cast<int>(cb);
            const uint8_t ta = static_cast<uint8_t>(a[i + 1]);
            const uint8_t tb = static_cast<uint8_t>(b[i + 1]);
            if (la != lb || ta != tb) return static_cast<int>(ta) - static_cast<int>(tb);
            i += 2;
            continue;
        }
        const uint8_t fa = AsciiUpper(ca), fb = AsciiUpper(cb);
        if (fa != fb) return static_cast<int>(fa) - static_cast<int>(fb);
        ++i;
    }
}

}  // namespace platform
