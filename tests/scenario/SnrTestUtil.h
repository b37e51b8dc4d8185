#pragma once
// Fixtures for the reader tests: scenario files compiled from source text,
// and command records put together byte by byte for what the compiler never writes.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "scenario/SnrFormat.h"
#include "tools/pksc/Compiler.h"

namespace snrtest {

// Compiles `source` (UTF-8); fails the test on a compile error.
inline std::vector<uint8_t> Compile(const std::string& source, const char* title = nullptr) {
    const pksc::CompileResult r = pksc::CompileText("test.txt", source);
    for (const pksc::Diagnostic& e : r.errors) ADD_FAILURE() << e.Format();
    return r.image.Build(title);
}

// Parameter bodies, as the file holds them.
inline std::string I32(int32_t v) {
    uint8_t b[4];
    snr::WriteI32(b, v);
    return std::string(reinterpret_cast<char*>(b), 4);
}
inline std::string Imm(int32_t v) { return "\x01" + I32(v); }
inline std::string Var(int32_t n) { return "\x02" + I32(n); }
inline std::string Str(const std::string& body) { return "\x03" + body + std::string(1, '\0'); }
inline std::string StrVar(int32_t n) { return "\x05" + I32(n); }
inline std::string Expr(const std::vector<std::pair<int32_t, int32_t>>& items, bool terminate = true) {
    std::string s = "\x04";
    for (const auto& [op, operand] : items) s += I32(op) + I32(operand);
    if (terminate) s += I32(snr::kOpEnd) + I32(0);
    return s;
}
inline std::string Record(int16_t id, const std::string& area) {
    std::string s;
    s += static_cast<char>(id & 0xFF);
    s += static_cast<char>((id >> 8) & 0xFF);
    s += static_cast<char>(area.size() & 0xFF);
    s += static_cast<char>(area.size() >> 8);
    return s + area;
}

// A file with the given records, labels and load points (code offsets).
inline std::vector<uint8_t> File(const std::string& code, const std::vector<int32_t>& labels = {},
                                 const std::vector<int32_t>& loadPoints = {}) {
    pksc::MsdImage image;
    image.code.assign(code.begin(), code.end());
    image.labels = labels;
    image.tables[snr::kLoadPointTable] = loadPoints;
    return image.Build(nullptr);
}

}  // namespace snrtest
