#pragma once
// The parts of a compiled scenario file, and their packing into the file's
// bytes: what the compiler produces and the decompiler takes apart.

#include <array>
#include <cstdint>
#include <vector>

#include "scenario/SnrFormat.h"

namespace pksc {

struct MsdImage {
    uint8_t reserved[4] = {};                       // file offset 16, not read by the engine
    uint8_t reserved2[snr::kReserved2Size] = {};    // file offset 1048, not read by the engine
    std::vector<int32_t> labels;                    // code offsets
    std::array<std::vector<int32_t>, snr::kTableCount> tables;  // code offsets; table 0: load points
    std::vector<uint8_t> code;                      // the command records

    // The file's bytes, scrambled with `title` (Shift-JIS) when it is not null.
    std::vector<uint8_t> Build(const char* title) const;
};

}  // namespace pksc
