#pragma once
// Builds joined archives in memory for the resource tests.

#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "resources/ArchiveFormat.h"

namespace pktest {

using Files = std::map<std::string, std::string>;

// An archive of `files` (name -> contents) in lookup order.
inline std::string MakeArchive(int32_t format, const Files& files) {
    std::vector<ArchiveEntryInfo> entries;
    for (const auto& [name, data] : files) entries.push_back({name, data.size()});
    SortArchiveEntries(entries);
    std::vector<uint8_t> header;
    std::vector<uint64_t> offsets;
    std::string why;
    if (!LayoutArchive(format, entries, header, offsets, why)) return std::string();
    std::string out(header.begin(), header.end());
    for (const ArchiveEntryInfo& e : entries) out += files.at(e.name);
    return out;
}

inline void PutU32(std::string& s, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) s[at + i] = static_cast<char>(v >> (8 * i));
}

}  // namespace pktest
