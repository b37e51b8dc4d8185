#pragma once
// The tokens of one source line of the scenario language.

#include <cstdint>
#include <string>
#include <vector>

namespace pksc {

struct Token {
    enum Kind : uint8_t {
        End,     // end of the line (or a comment)
        Ident,   // a name: ASCII letters, digits, "_" and any non-ASCII character
        Number,  // decimal or 0x hexadecimal, without sign
        String,  // "...": `text` is the raw content between the quotes
        Hex,     // x"...": `text` is the raw content between the quotes
        Punct,   // one character of , ( ) [ ] + - * / % $ @ # ! = :
    };
    Kind kind = End;
    std::string text;
    uint64_t number = 0;          // Number: the magnitude (saturated past 2^33)
    int32_t line = 0;             // from 1
    int32_t column = 0;           // in characters, from 1
    size_t offset = 0;            // byte offset in the line: of the content for String and Hex
    const std::string* source = nullptr;  // the line's text
};

// True when `text` is not valid UTF-8; `at` is then the byte offset of the
// first byte that does not belong.
bool FindInvalidUtf8(const std::string& text, size_t& at);

// The column (in characters, from 1) of byte `offset` of a UTF-8 line.
int32_t CharColumn(const std::string& line, size_t offset);

// Splits one line into tokens (ending with an End token). On a lexical
// mistake returns false with `error` and its column set.
bool LexLine(const std::string& line, int32_t lineNumber, std::vector<Token>& out, std::string& error,
             int32_t& errorColumn);

}  // namespace pksc
