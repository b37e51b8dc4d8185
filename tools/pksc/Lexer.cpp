/*
 * Splits one UTF-8 source line into tokens. LexLine first rejects the whole line if
 * FindInvalidUtf8 finds a bad byte. It then scans left to right: spaces, tabs, CR and U+3000 are
 * skipped, ";" or "//" ends the line, and it reads quoted and x-quoted strings, numbers, names and
 * one-character punctuation. Any other character is an error reported at its character column.
 * Each token points at `line`, which must outlive the tokens.
 */
#include "tools/pksc/Lexer.h"

#include <cstdio>
#include <cstring>

namespace pksc {

namespace {

// Any byte from 0x80 starts or continues a name, so every non-ASCII character counts as a name
// character.
bool IsNameStart(uint8_t c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c >= 0x80; }
bool IsNameChar(uint8_t c) { return IsNameStart(c) || (c >= '0' && c <= '9'); }
int HexDigit(uint8_t c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The byte after the closing quote of a string whose content starts at `i`, or npos.
size_t SkipQuoted(const std::string& line, size_t i) {
    while (i < line.size()) {
        if (line[i] == '\\' && i + 1 < line.size()) i += 2;
        else if (line[i] == '"') return i + 1;
        else ++i;
    }
    return std::string::npos;
}

}  // namespace

// Lead bytes C0, C1 and F5 upward, and stray continuation bytes, are rejected at once; starting
// two-byte forms at C2 already excludes their overlong encodings. `at` is always the lead byte of
// the bad sequence: for E0 80 80 the decoded 0 is below 0x800, so `at` is the E0.
bool FindInvalidUtf8(const std::string& text, size_t& at) {
    const auto* s = reinterpret_cast<const uint8_t*>(text.data());
    const size_t n = text.size();
    for (size_t i = 0; i < n;) {
        const uint8_t c = s[i];
        size_t len;
        uint32_t cp;
        if (c < 0x80) {
            ++i;
            continue;
        } else if (c >= 0xC2 && c <= 0xDF) {
            len = 2;
            cp = c & 0x1Fu;
        } else if (c >= 0xE0 && c <= 0xEF) {
            len = 3;
            cp = c & 0x0Fu;
        } else if (c >= 0xF0 && c <= 0xF4) {
            len = 4;
            cp = c & 0x07u;
        } else {
            at = i;
            return true;
        }
        if (n - i < len) {
            at = i;
            return true;
        }
        for (size_t k = 1; k < len; ++k) {
            if ((s[i + k] & 0xC0) != 0x80) {
                at = i;
                return true;
            }
            cp = (cp << 6) | (s[i + k] & 0x3Fu);
        }
        // Overlong forms, surrogates and values past U+10FFFF are not UTF-8.
        if ((len == 3 && cp < 0x800) || (len == 4 && cp < 0x10000) || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
            at = i;
            return true;
        }
        i += len;
    }
    return false;
}

// Counts the bytes before `offset` that are not continuation bytes. In "あa", offset 3 gives column
// 2.
int32_t CharColumn(const std::string& line, size_t offset) {
    int32_t col = 1;
    for (size_t i = 0; i < offset && i < line.size(); ++i) {
        if ((static_cast<uint8_t>(line[i]) & 0xC0) != 0x80) ++col;
    }
    // A column past a character's first byte still names that character.
    return col;
}

bool LexLine(const std::string& line, int32_t lineNumber, std::vector<Token>& out, std::string& error,
             int32_t& errorColumn) {
    size_t i = 0;
    // Columns are counted on from the previous token, so a long line costs no more than its length.
    size_t countedTo = 0;
    int32_t countedColumn = 1;
    auto column = [&](size_t at) {
        for (; countedTo < at && countedTo < line.size(); ++countedTo) {
            if ((static_cast<uint8_t>(line[countedTo]) & 0xC0) != 0x80) ++countedColumn;
        }
        return countedColumn;
    };
    auto make = [&](Token::Kind kind, size_t at) {
        Token t;
        t.kind = kind;
        t.line = lineNumber;
        t.column = column(at);
        t.offset = at;
        t.source = &line;
        return t;
    };
    size_t bad = 0;
    if (FindInvalidUtf8(line, bad)) {
        char hex[8];
        std::snprintf(hex, sizeof hex, "0x%02X", static_cast<uint8_t>(line[bad]));
        error = std::string("the source is not valid UTF-8 here (byte ") + hex +
                "); scenarios are written in UTF-8";
        errorColumn = CharColumn(line, bad);
        return false;
    }
    while (i < line.size()) {
        const uint8_t c = static_cast<uint8_t>(line[i]);
        if (c == ' ' || c == '\t' || c == '\r') {
            ++i;
            continue;
        }
        // The full-width space separates like a space (U+3000).
        if (line.compare(i, 3, "\xE3\x80\x80") == 0) {
            i += 3;
            continue;
        }
        if (c == ';' || (c == '/' && i + 1 < line.size() && line[i + 1] == '/')) break;
        if (c == '"' || (c == 'x' && i + 1 < line.size() && line[i + 1] == '"')) {
            const bool hex = c == 'x';
            const size_t start = i + (hex ? 2 : 1);
            const size_t end = SkipQuoted(line, start);
            if (end == std::string::npos) {
                error = "the string is not closed with \"";
                errorColumn = column(i);
                return false;
            }
            const int32_t quoteColumn = column(i);
            // The token's offset is that of the content, but its column is that of the opening
            // quote (or of the x). Its text keeps any escapes raw.
            Token t = make(hex ? Token::Hex : Token::String, start);
            t.column = quoteColumn;
            t.text = line.substr(start, end - 1 - start);
            out.push_back(std::move(t));
            i = end;
            continue;
        }
        // The value saturates at 2^33 so it cannot overflow and still exceeds any 32-bit value.
        // "0x" with no digits, or digits followed by a name character as in "12ab", is not a
        // number.
        if (c >= '0' && c <= '9') {
            Token t = make(Token::Number, i);
            uint64_t v = 0;
            const bool hex = c == '0' && i + 1 < line.size() && (line[i + 1] == 'x' || line[i + 1] == 'X');
            size_t j = hex ? i + 2 : i;
            const size_t digits = j;
            for (; j < line.size(); ++j) {
                const int d = hex ? HexDigit(static_cast<uint8_t>(line[j]))
                                  : (line[j] >= '0' && line[j] <= '9' ? line[j] - '0' : -1);
                if (d < 0) break;
                v = v * (hex ? 16 : 10) + static_cast<uint64_t>(d);
                if (v > (1ull << 33)) v = 1ull << 33;
            }
            if (j == digits || (j < line.size() && IsNameChar(static_cast<uint8_t>(line[j])))) {
                error = "this is not a number";
                errorColumn = t.column;
                return false;
            }
            t.number = v;
            t.text = line.substr(i, j - i);
            out.push_back(std::move(t));
            i = j;
            continue;
        }
        if (IsNameStart(c)) {
            Token t = make(Token::Ident, i);
            size_t j = i;
            // The full-width space stops a name even though its bytes would count as name
            // characters.
            while (j < line.size() && IsNameChar(static_cast<uint8_t>(line[j])) &&
                   line.compare(j, 3, "\xE3\x80\x80") != 0)
                ++j;
            t.text = line.substr(i, j - i);
            out.push_back(std::move(t));
            i = j;
            continue;
        }
        // The c != 0 test is needed because strchr matches the string's terminating NUL.
        if (std::strchr(",()[]+-*/%$@#!=:", c) && c != 0) {
            Token t = make(Token::Punct, i);
            t.text = std::string(1, static_cast<char>(c));
            out.push_back(std::move(t));
            ++i;
            continue;
        }
        error = std::string("unexpected character '") + static_cast<char>(c) + "'";
        // IF's comparisons are strings: a bare one is the likely mistake.
        if (c == '<' || c == '>') error += "; comparisons are written in quotes, as in \">=\"";
        errorColumn = column(i);
        return false;
    }
    // The End token sits at the line's end even when a comment stopped the scan earlier.
    Token end = make(Token::End, line.size());
    out.push_back(std::move(end));
    return true;
}

}  // namespace pksc
