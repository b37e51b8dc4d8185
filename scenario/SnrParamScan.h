#pragma once
// Walking the parameters of one command record, bounded by its parameter
// area. The reader and the decompiler share these, so a parameter ends at the
// same byte for both.

#include <cstdint>

#include "scenario/SnrFormat.h"

namespace snr {

// One piece of a string parameter's body.
struct StrToken {
    enum Kind : uint8_t {
        Byte,  // a byte copied as it is (`byte`)
        Amp,   // "&&": one "&"
        Var,   // an escape naming a string variable (`escape`, the raw 16-bit value)
        End,   // the terminator, an "&" without room for its escape, or the end of the area
    };
    Kind kind = End;
    uint8_t byte = 0;
    uint16_t escape = 0;
};

// Reads the token at `p` of a string body that must end by `end`; returns the
// address after it (never beyond `end`). "&" followed by "&" is one "&";
// otherwise an "&" with two bytes after it inside the area is an escape (so
// the zero byte of string variable 255's escape does not end the string), and
// an "&" with less room ends the string.
inline const uint8_t* NextStrToken(const uint8_t* p, const uint8_t* end, StrToken& t) {
    if (p >= end) {
        t.kind = StrToken::End;
        return end;
    }
    const uint8_t b = *p;
    if (b == 0) {
        t.kind = StrToken::End;
        return p + 1;
    }
    if (b != kEscape) {
        t.kind = StrToken::Byte;
        t.byte = b;
        return p + 1;
    }
    if (end - p >= 2 && p[1] == kEscape) {
        t.kind = StrToken::Amp;
        t.byte = kEscape;
        return p + 2;
    }
    if (end - p >= 3) {
        t.kind = StrToken::Var;
        t.escape = ReadLE16(p + 1);
        return p + 3;
    }
    t.kind = StrToken::End;
    return end;
}

// The address after the parameter at `p` (p < end), never beyond `end`.
inline const uint8_t* ScanParam(const uint8_t* p, const uint8_t* end) {
    switch (*p) {
    case kParamImmediate:
    case kParamVariable:
    case kParamStrVar:
        return end - p >= 5 ? p + 5 : end;
    case kParamString: {
        StrToken t;
        const uint8_t* q = p + 1;
        do q = NextStrToken(q, end, t);
        while (t.kind != StrToken::End);
        return q;
    }
    case kParamExpression:
        for (const uint8_t* q = p + 1; end - q >= static_cast<ptrdiff_t>(kExprItemSize); q += kExprItemSize) {
            if (ReadI32(q) == kOpEnd) return q + kExprItemSize;
        }
        return end;
    default:
        return p + 1;
    }
}

}  // namespace snr
