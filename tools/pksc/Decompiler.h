#pragma once
// The scenario decompiler: a compiled scenario file back to source that
// compiles to the same bytes (labels, load points and the other position
// tables included).

#include <cstdint>
#include <string>
#include <vector>

namespace pksc {

// Decompiles `size` bytes; a scrambled file is descrambled with `title`
// (Shift-JIS). False with `error` set when the bytes are not a scenario file
// the engine would read.
bool Decompile(const uint8_t* data, size_t size, const char* title, std::string& source, std::string& error);

}  // namespace pksc
