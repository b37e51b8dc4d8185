// Archive layouts and the order of their names.

#include "resources/ArchiveFormat.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "platform/Sjis.h"

namespace {

// Weight of one character in the name order: the class first (punctuation,
// digits, letters, then everything outside ASCII), then the value within it.
uint32_t CharWeight(const char* s, size_t i, size_t len) {
    // The class sits in bits 16 and up and the value below it. A two-byte character gets class 3
    // with lead << 8 | trail, and a lone byte of 0x80 or more gets class 3 with a low byte of 0. A
    // digit gets class 1 ('5' is 0x10035). Other bytes keep class 0 ('_' is 0x5F).
    const uint8_t b = static_cast<uint8_t>(s[i]);
    if (len == 2) return (3u << 16) | (static_cast<uint32_t>(b) << 8) | static_cast<uint8_t>(s[i + 1]);
    if (b >= 0x80) return (3u << 16) | (static_cast<uint32_t>(b) << 8);
    if (b >= '0' && b <= '9') return (1u << 16) | b;
    const uint8_t up = platform::AsciiUpper(b);
    // Letters are weighed by their upper-case form, so 'a' and 'A' both give 0x20041.
    if (up >= 'A' && up <= 'Z') return (2u << 16) | up;
    return b;
}

// CharWeight of every single ASCII byte, for the common case.
struct AsciiWeights {
    uint32_t w[128];
    // Repeats CharWeight's single-byte rules at compile time; the two must stay in step or the
    // fast and slow paths of CompareArchiveNames will order names differently.
    constexpr AsciiWeights() : w() {
        for (uint32_t b = 0; b < 128; ++b) {
            const uint32_t up = b >= 'a' && b <= 'z' ? b - 'a' + 'A' : b;
            w[b] = b >= '0' && b <= '9' ? (1u << 16) | b : up >= 'A' && up <= 'Z' ? (2u << 16) | up : b;
        }
    }
    constexpr uint32_t operator[](uint8_t b) const { return w[b]; }
};
constexpr AsciiWeights kAsciiWeight;

void PutU32(std::vector<uint8_t>& out, size_t at, uint32_t v) {
    // Little-endian, least significant byte first; out must already hold at least at + 4 bytes.
    for (int i = 0; i < 4; ++i) out[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

void PutU64(std::vector<uint8_t>& out, size_t at, uint64_t v) {
    for (int i = 0; i < 8; ++i) out[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

}  // namespace

int32_t DetectArchiveFormat(const uint8_t magic[8]) {
    // Bounded comparisons that stop at the first NUL, as the magics were
    // always compared: bytes 6 and 7 of an FJSYS magic are free.
    const char* m = reinterpret_cast<const char*>(magic);
    // A length of 6 takes in the terminator of "FJSYS", so byte 5 must be NUL. For MGCFILE, byte 7
    // must be NUL. SM2MPX10 must match all 8 bytes.
    if (std::strncmp(m, "FJSYS", 6) == 0) return kArchiveFJSYS;
    if (std::memcmp(m, "SM2MPX10", 8) == 0) return kArchiveSM2MPX10;
    if (std::strncmp(m, "MGCFILE", 8) == 0) return kArchiveMGCFILE;
    return kArchiveNone;
}

int CompareArchiveNames(const char* a, const char* b) {
    size_t i = 0, j = 0;
    for (;;) {
        const uint8_t ca = static_cast<uint8_t>(a[i]), cb = static_cast<uint8_t>(b[j]);
        // Single-byte ASCII on both sides (the common case): one table look-up each.
        if ((ca | cb) < 0x80) {
            if (ca == cb) {
                // Equal bytes that are both NUL mean both names ended together.
                if (ca == 0) return 0;
                ++i;
                ++j;
                continue;
            }
            const uint32_t wa = kAsciiWeight[ca], wb = kAsciiWeight[cb];
            // Bytes that differ only in case weigh the same, so "ABC" and "abc" compare as 0.
            if (wa != wb) return wa < wb ? -1 : 1;
            ++i;
            ++j;
            continue;
        }
        // At least one side is outside ASCII here. A length of 0 is treated as the end of that
        // name: the result is equal when both lengths are 0, and otherwise the name with length 0
        // sorts first.
        const size_t la = platform::SjisCharLength(a, i);
        const size_t lb = platform::SjisCharLength(b, j);
        if (la == 0 || lb == 0) return la == lb ? 0 : (la == 0 ? -1 : 1);
        const uint32_t wa = CharWeight(a, i, la);
        const uint32_t wb = CharWeight(b, j, lb);
        if (wa != wb) return wa < wb ? -1 : 1;
        // Each side moves on by its own character length, so a two-byte character can be weighed
        // against a single byte.
        i += la;
        j += lb;
    }
}

bool CheckArchiveName(int32_t format, const std::string& name, std::string& why) {
    if (name.empty()) {
        why = "empty name";
        return false;
    }
    if (name.find('\0') != std::string::npos) {
        why = "name contains a NUL byte";
        return false;
    }
    if (name == "." || name == "..") {
        why = "name is a directory reference";
        return false;
    }
    // The scan goes one character at a time, so a trail byte of a two-byte character is never
    // taken for '/', '\\' or ':'.
    for (size_t i = 0; i < name.size();) {
        const size_t len = platform::SjisCharLength(name.c_str(), i);
        if (len == 1 && (name[i] == '/' || name[i] == '\\' || name[i] == ':')) {
            why = "name contains a path separator";
            return false;
        }
        i += len;
    }
    // An SM2MPX10 name may fill its whole field, while an MGCFILE name must leave one byte for a
    // terminator.
    size_t limit = std::numeric_limits<uint32_t>::max() - 1;
    if (format == kArchiveSM2MPX10) limit = kSM2MPX10NameSize;
    if (format == kArchiveMGCFILE) limit = kMGCFILENameSize - 1;
    if (name.size() > limit) {
        why = "name longer than " + std::to_string(limit) + " bytes";
        return false;
    }
    return true;
}

void SortArchiveEntries(std::vector<ArchiveEntryInfo>& entries) {
    // The sort is stable, so names that compare as equal keep their input order; LayoutArchive
    // then rejects them.
    std::stable_sort(entries.begin(), entries.end(), [](const ArchiveEntryInfo& x, const ArchiveEntryInfo& y) {
        return CompareArchiveNames(x.name.c_str(), y.name.c_str()) < 0;
    });
}

bool LayoutArchive(int32_t format, const std::vector<ArchiveEntryInfo>& entries, std::vector<uint8_t>& header,
                   std::vector<uint64_t>& offsets, std::string& why) {
    // Every failure leaves header and offsets empty; the one failure after header is filled clears
    // both again.
    header.clear();
    offsets.clear();
    if (format != kArchiveSM2MPX10 && format != kArchiveMGCFILE && format != kArchiveFJSYS) {
        why = "unknown format";
        return false;
    }
    if (entries.empty()) {
        why = "an archive needs at least one entry";
        return false;
    }
    // This cap keeps count times the largest record size inside int32_t.
    if (entries.size() > static_cast<size_t>(std::numeric_limits<int32_t>::max() / kMGCFILERecordSize)) {
        why = "too many entries";
        return false;
    }
    for (size_t i = 0; i < entries.size(); ++i) {
        if (!CheckArchiveName(format, entries[i].name, why)) {
            why = "\"" + entries[i].name + "\": " + why;
            return false;
        }
        // Names must rise strictly, so two names that differ only in case count as one entry.
        if (i > 0 && CompareArchiveNames(entries[i - 1].name.c_str(), entries[i].name.c_str()) >= 0) {
            why = "\"" + entries[i - 1].name + "\" and \"" + entries[i].name + "\" are not in lookup order or name one entry";
            return false;
        }
        if (entries[i].size > std::numeric_limits<uint32_t>::max()) {
            why = "\"" + entries[i].name + "\": larger than 4 GiB - 1";
            return false;
        }
    }

    const uint32_t count = static_cast<uint32_t>(entries.size());
    uint64_t nameBlock = 0;
    size_t headerSize = 0;
    switch (format) {
        case kArchiveSM2MPX10: headerSize = kSM2MPX10HeaderSize + size_t{kSM2MPX10RecordSize} * count; break;
        case kArchiveMGCFILE: headerSize = kMGCFILEHeaderSize + size_t{kMGCFILERecordSize} * count; break;
        default:
            // Each name takes one byte more for its NUL, so "a.txt" and "b" need 6 + 2 = 8 bytes.
            for (const ArchiveEntryInfo& e : entries) nameBlock += e.name.size() + 1;
            if (nameBlock > std::numeric_limits<uint32_t>::max()) {
                why = "name block larger than 4 GiB - 1";
                return false;
            }
            headerSize = kFJSYSHeaderSize + size_t{kFJSYSRecordSize} * count + nameBlock;
            break;
    }
    // The header starts zero-filled, which gives each name its terminator and pads each name
    // field.
    header.assign(headerSize, 0);

    // Data follows the header directly, in entry order. With a 64-byte header and sizes 10 and 20,
    // the offsets are 64 and 74.
    uint64_t pos = headerSize;
    for (const ArchiveEntryInfo& e : entries) {
        offsets.push_back(pos);
        pos += e.size;
    }
    // SM2MPX10 keeps 32-bit offsets: the data must end below 4 GiB.
    if (format == kArchiveSM2MPX10 && offsets.back() > std::numeric_limits<uint32_t>::max()) {
        why = "SM2MPX10 data offsets must stay below 4 GiB";
        header.clear();
        offsets.clear();
        return false;
    }

    switch (format) {
        case kArchiveSM2MPX10:
            std::memcpy(header.data(), "SM2MPX10", 8);
            // Each record holds the name at 0, the 32-bit offset at 12 and the size at 16.
            PutU32(header, 8, count);
            for (uint32_t i = 0; i < count; ++i) {
                const size_t rec = kSM2MPX10HeaderSize + size_t{kSM2MPX10RecordSize} * i;
                std::memcpy(&header[rec], entries[i].name.data(), entries[i].name.size());
                PutU32(header, rec + 12, static_cast<uint32_t>(offsets[i]));
                PutU32(header, rec + 16, static_cast<uint32_t>(entries[i].size));
            }
            break;
        case kArchiveMGCFILE:
            std::memcpy(header.data(), "MGCFILE", 7);
            // Each record holds the name at 0, the size at 20 and a 64-bit offset at 24.
            PutU32(header, 12, count);
            for (uint32_t i = 0; i < count; ++i) {
                const size_t rec = kMGCFILEHeaderSize + size_t{kMGCFILERecordSize} * i;
                std::memcpy(&header[rec], entries[i].name.data(), entries[i].name.size());
                PutU32(header, rec + 20, static_cast<uint32_t>(entries[i].size));
                PutU64(header, rec + 24, offsets[i]);
            }
            break;
        default: {
            std::memcpy(header.data(), "FJSYS", 5);
            // Each record holds the name's position in the name block, the size and a 64-bit
            // offset. The names follow all records, packed back to back.
            PutU32(header, 12, static_cast<uint32_t>(nameBlock));
            PutU32(header, 16, count);
            const size_t names = kFJSYSHeaderSize + size_t{kFJSYSRecordSize} * count;
            size_t nameAt = 0;
            for (uint32_t i = 0; i < count; ++i) {
                const size_t rec = kFJSYSHeaderSize + size_t{kFJSYSRecordSize} * i;
                PutU32(header, rec, static_cast<uint32_t>(nameAt));
                PutU32(header, rec + 4, static_cast<uint32_t>(entries[i].size));
                PutU64(header, rec + 8, offsets[i]);
                std::memcpy(&header[names + nameAt], entries[i].name.data(), entries[i].name.size());
                nameAt += entries[i].name.size() + 1;
            }
            break;
        }
    }
    return true;
}

int32_t ArchiveFormatFromName(const char* name) {
    if (!name) return kArchiveNone;
    const int32_t formats[] = {kArchiveFJSYS, kArchiveSM2MPX10, kArchiveMGCFILE};
    for (int32_t f : formats) {
        const char* n = ArchiveFormatName(f);
        size_t i = 0;
        while (n[i] != 0 && platform::AsciiUpper(static_cast<uint8_t>(name[i])) == static_cast<uint8_t>(n[i])) ++i;
        if (n[i] == 0 && name[i] == 0) return f;
    }
    return kArchiveNone;
}

const char* ArchiveFormatName(int32_t format) {
    switch (format) {
        case kArchiveSM2MPX10: return "SM2MPX10";
        case kArchiveMGCFILE: return "MGCFILE";
        case kArchiveFJSYS: return "FJSYS";
        // Any unknown format gives "none", and ArchiveFormatFromName does not map "none" back to a
        // format.
        default: return "none";
    }
}
