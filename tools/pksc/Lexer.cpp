#include "tools/pksc/Lexer.h"

#include <cstring>

namespace pksc {

namespace {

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
            Token t = make(hex ? Token::Hex : Token::String, start);
            t.column = quoteColumn;
            t.text = line.substr(start, end - 1 - start);
            out.push_back(std::move(t));
            i = end;
            continue;
        }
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
            while (j < line.size() && IsNameChar(static_cast<uint8_t>(line[j])) &&
                   line.compare(j, 3, "\xE3\x80\x80") != 0)
                ++j;
            t.text = line.substr(i, j - i);
            out.push_back(std::move(t));
            i = j;
            continue;
        }
        if (std::strchr(",()[]+-*/%$@#!=:", c) && c != 0) {
            Token t = make(Token::Punct, i);
            t.text = std::string(1, static_cast<char>(c));
            out.push_back(std::move(t));
            ++i;
            continue;
        }
        error = std::string("unexpected character '") + static_cast<char>(c) + "'";
        errorColumn = column(i);
        return false;
    }
    Token end = make(Token::End, line.size());
    out.push_back(std::move(end));
    return true;
}

}  // namespace pksc
