#pragma once
// The three joined-archive layouts, shared by the engine's reader and by the
// tools that write archives, so both agree on every field and on the order of
// the entries.

#include <cstdint>
#include <string>
#include <vector>

// Format numbers as the reader reports them.
enum EArchiveFormat : int32_t {
    kArchiveNone = 0,
    kArchiveSM2MPX10 = 2,
    kArchiveMGCFILE = 3,
    kArchiveFJSYS = 4,
};

// Header and record sizes of each format.
constexpr uint32_t kSM2MPX10HeaderSize = 32;
constexpr uint32_t kSM2MPX10RecordSize = 20;
constexpr uint32_t kSM2MPX10NameSize = 12;  // may be filled without a terminator
constexpr uint32_t kMGCFILEHeaderSize = 32;
constexpr uint32_t kMGCFILERecordSize = 32;
constexpr uint32_t kMGCFILENameSize = 20;  // terminator included
constexpr uint32_t kFJSYSHeaderSize = 84;
constexpr uint32_t kFJSYSRecordSize = 16;

// The format whose magic the first 8 bytes of a file carry (a shorter file is
// padded with zero bytes), or kArchiveNone.
int32_t DetectArchiveFormat(const uint8_t magic[8]);

// The one order of archive names: entries are stored in it and looked up by
// it. Word-sort order on Shift-JIS names: punctuation sorts before digits,
// digits before letters, letters without regard to case, and characters
// outside ASCII last, by their bytes. Case is folded only in single-byte
// characters (trail bytes of double-byte characters include ASCII letters).
// A name that is a prefix of another sorts first. Returns <0, 0 or >0.
int CompareArchiveNames(const char* a, const char* b);

// True when `name` (Shift-JIS) can be stored as an entry name of `format`;
// otherwise `why` says what is wrong.
bool CheckArchiveName(int32_t format, const std::string& name, std::string& why);

// One entry to write: its Shift-JIS name and the size of its data.
struct ArchiveEntryInfo {
    std::string name;
    uint64_t size = 0;
};

// Puts `entries` into lookup order (stable among names that compare equal).
void SortArchiveEntries(std::vector<ArchiveEntryInfo>& entries);

// Lays out an archive of `entries`, which must already be in lookup order:
// `header` receives the header, the entry table and (FJSYS) the name block,
// and `offsets` the absolute position of each entry's data. The data follow
// the header in the order of `entries`, without gaps. False (with `why`) when
// a name breaks the format's limits, two names compare equal, there is no
// entry, or a size or offset does not fit the format's fields.
bool LayoutArchive(int32_t format, const std::vector<ArchiveEntryInfo>& entries, std::vector<uint8_t>& header,
                   std::vector<uint64_t>& offsets, std::string& why);

// The format number for "fjsys", "sm2mpx10" or "mgcfile" (any case), else kArchiveNone.
int32_t ArchiveFormatFromName(const char* name);
// "FJSYS", "SM2MPX10", "MGCFILE" or "none".
const char* ArchiveFormatName(int32_t format);
