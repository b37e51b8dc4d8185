#pragma once
// Helpers for the sprite tests: MGD files built field by field, and the
// trace ring's text around an operation.

#include <cstdint>
#include <string>
#include <vector>

#include "base/Trace.h"
#include "graphics/sprite/MgdFormat.h"
#include "tests/support/TestSupport.h"

namespace pktest {

inline void AppendLe(std::string& s, uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) s += static_cast<char>(v >> (8 * i));
}

// An MGD file with every field under the test's control.
struct MgdBytes {
    uint16_t type = 0;
    uint16_t width = 1, height = 1;
    uint16_t encoding = kMgdStored;
    std::string data;
    int64_t dataSize = -1;  // -1: the data's own size
    std::string cellBlock = std::string(8, '\0') + std::string("\x01\x00\x04\x00", 4) + std::string(8, '\0');

    std::string Build() const {
        std::string s(kMgdHeaderSize, '\0');
        auto put16 = [&s](size_t at, uint16_t v) {
            s[at] = static_cast<char>(v);
            s[at + 1] = static_cast<char>(v >> 8);
        };
        put16(kMgdTypeOffset, type);
        put16(kMgdWidthOffset, width);
        put16(kMgdHeightOffset, height);
        put16(kMgdEncodingOffset, encoding);
        const uint32_t size = dataSize < 0 ? static_cast<uint32_t>(data.size()) : static_cast<uint32_t>(dataSize);
        for (int i = 0; i < 4; ++i) s[kMgdDataSizeOffset + i] = static_cast<char>(size >> (8 * i));
        return s + data + cellBlock;
    }
};

// The cell block: the gap, count, values per cell and the values.
inline std::string CellBlock(uint16_t count, uint16_t values, const std::vector<int16_t>& cells) {
    std::string s(kMgdCellGap, '\0');
    AppendLe(s, count, 2);
    AppendLe(s, values, 2);
    for (int16_t v : cells) AppendLe(s, static_cast<uint16_t>(v), 2);
    return s;
}

// SGD data of two sections.
inline std::string Sgd(const std::string& alpha, const std::string& colour) {
    std::string s;
    AppendLe(s, static_cast<uint32_t>(alpha.size()), 4);
    s += alpha;
    AppendLe(s, static_cast<uint32_t>(colour.size()), 4);
    return s + colour;
}

// Runs `f` with the trace ring on and returns the ring as written to the log.
template <typename F>
std::string Traced(F&& f) {
    TempDir dir;
    TraceDump(nullptr);
    TraceInit();
    f();
    TraceDump((dir.Path() + "/").c_str());
    return ReadFile(dir.File("PKLog.txt"));
}

// The trace messages of a failed read.
inline const std::string kFormatError = "\x83t\x83H\x81[\x83}\x83" "b\x83g\x83G\x83\x89\x81[";
inline const std::string kCreateError = "\x83" "C\x83\x81\x81[\x83W\x8D\xEC\x90\xAC\x8E\xB8\x94s";
inline const std::string kDecodeError = "\x83" "f\x83R\x81[\x83h\x8E\xB8\x94s";
inline const std::string kCellError = "\x83X\x83v\x83\x89\x83" "C\x83g\x97v\x91" "f\x90\x94\x83G\x83\x89\x81[";
inline const std::string kOpenError = "\x83I\x81[\x83v\x83\x93\x83G\x83\x89\x81[";
inline const std::string kBadColourCode = "\x82q\x82" "f\x82" "a\x93W\x8AJ\x82\xC9\x8E\xB8\x94s";

// The PNG suite shipped by Debian's libsixel-examples.
inline std::string PngSuite(const std::string& file) {
    return std::string(kPngSuiteDir) + "/" + file;
}

}  // namespace pktest
