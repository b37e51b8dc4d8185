// Joined archives and loose-file directories.

#include "resources/FileJoin.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>
#include <stdexcept>

#include "base/Record.h"
#include "base/Trace.h"
#include "platform/Files.h"
#include "platform/Sjis.h"
#include "resources/ArchiveFormat.h"

namespace {

// Names are looked at within this many bytes for a '.', as they always were.
constexpr size_t kNameLimit = 260;

// Resizes without letting an allocation failure escape as an exception.
template <typename T>
bool TryResize(std::vector<T>& v, size_t n) {
    // A failed allocation and a size past max_size both come back as false, so a count taken from
    // a damaged archive fails the load instead of throwing.
    try {
        v.resize(n);
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    } catch (const std::length_error&) {
        return false;
    }
}

}  // namespace

CFileJoin::~CFileJoin() {
    Release();
}

// Release runs first, so a repeated Initialize starts from nothing and a failure below leaves no
// half-loaded table.
bool CFileJoin::Initialize(const char* directory, const char* archiveName, const char* defaultExt) {
    PK_TRACE();
    Release();
    if (!archiveName || !*archiveName) return false;
    std::string dir = directory && *directory ? directory : ".";
    // Game media copied from Windows may carry the archive's name in any case.
    if (!platform::ResolveInDirectory(dir, archiveName, mPath)) {
        // When resolution fails, the joined path is used as it is, and FindJoin then reports
        // whether anything is there.
        if (dir.back() != '/') dir += '/';
        mPath = dir + archiveName;
    }
    // Release has already emptied mDefaultExt, so without an extension, names are used unchanged.
    if (defaultExt && *defaultExt) platform::SjisCopyCut(mDefaultExt, sizeof mDefaultExt, defaultExt);

    switch (FindJoin()) {
        case kFoundDirectory:
            mMode = kModeDirectory;
            if (mPath.back() != '/') mPath += '/';
            mBeginOffset = 0;
            break;
        case kFoundFile:
            mMode = kModeArchive;
            // Releasing on failure leaves mMode at none, so every later Open and OpenMulti fails
            // at once.
            if (!ReadHeader()) {
                Release();
                return false;
            }
            break;
        default:
            PK_TRACE_MSG("no such archive or directory");
            Release();
            return false;
    }
    mOpenFlag = false;
    return true;
}

void CFileJoin::Release() {
    PK_TRACE();
    if (mHandle != platform::kNoFile) platform::CloseFile(mHandle);
    mHandle = platform::kNoFile;
    mEntries.clear();
    mEntries.shrink_to_fit();
    mNames.clear();
    mNames.shrink_to_fit();
    mSorted.clear();
    mSorted.shrink_to_fit();
    mBeginOffset = 0;
    mReadPos = 0;
    mFileSize = 0;
    mLooseSize = 0;
    mCurrent = -1;
    mMode = kModeNone;
    mFormat = kArchiveNone;
    mPath.clear();
    mDefaultExt[0] = 0;
    mOpenFlag = false;
}

int32_t CFileJoin::FindJoin() {
    PK_TRACE();
    // Any existing path that is not a directory is treated as an archive file; ReadHeader decides
    // whether it really is one.
    if (mPath.empty() || !platform::PathExists(mPath)) return kFoundNothing;
    return platform::IsDirectory(mPath) ? kFoundDirectory : kFoundFile;
}

int32_t CFileJoin::GetFileVersion() {
    PK_TRACE();
    uint8_t magic[8] = {};
    // A file shorter than the magic is compared as if padded with zero bytes; an empty one is none.
    if (platform::ReadFileAt(mHandle, 0, magic, sizeof magic) <= 0) return kArchiveNone;
    return DetectArchiveFormat(magic);
}

bool CFileJoin::ReadHeader() {
    PK_TRACE();
    if (mHandle != platform::kNoFile) platform::CloseFile(mHandle);
    mHandle = platform::OpenFile(mPath, platform::OpenMode::Read);
    if (mHandle == platform::kNoFile) return false;
    const int64_t fileSize = platform::FileSize(mHandle);
    if (fileSize <= 0) return false;
    mFormat = GetFileVersion();
    if (mFormat == kArchiveNone) {
        PK_TRACE_MSG("not a joined archive");
        return false;
    }
    if (!ReadTable(fileSize)) return false;
    // mFileSize is set only after the table is accepted, and EntryInFile measures entries against
    // it.
    mFileSize = static_cast<uint64_t>(fileSize);
    return true;
}

// Reads the header, the entry table and the names, checking every field
// against the file's size before anything is allocated from it.
bool CFileJoin::ReadTable(int64_t fileSize) {
    // The buffer fits the largest header, FJSYS's 84 bytes. SM2MPX10 and MGCFILE both read 32, so
    // the SM2MPX10 defaults serve MGCFILE's header too.
    uint8_t header[kFJSYSHeaderSize] = {};
    uint32_t headerSize = kSM2MPX10HeaderSize, recordSize = kSM2MPX10RecordSize;
    int32_t count = 0;
    uint32_t nameBlock = 0;
    if (mFormat == kArchiveFJSYS) headerSize = kFJSYSHeaderSize;
    if (platform::ReadFileAt(mHandle, 0, header, headerSize) != headerSize) {
        PK_TRACE_MSG("header cut short");
        return false;
    }
    // In the header, SM2MPX10 keeps the entry count at byte 8 and MGCFILE at byte 12. The default
    // branch is FJSYS, with the name block's size at 12 and the count at 16.
    switch (mFormat) {
        case kArchiveSM2MPX10: count = static_cast<int32_t>(ReadLE32(header + 8)); break;
        case kArchiveMGCFILE:
            count = static_cast<int32_t>(ReadLE32(header + 12));
            recordSize = kMGCFILERecordSize;
            break;
        default:
            nameBlock = ReadLE32(header + 12);
            count = static_cast<int32_t>(ReadLE32(header + 16));
            recordSize = kFJSYSRecordSize;
            break;
    }
    // The count is read as signed, so a stored value with its top bit set is negative and is
    // rejected like 0.
    if (count <= 0) {
        PK_TRACE_MSG("no entries");
        return false;
    }
    const uint64_t tableBytes = static_cast<uint64_t>(count) * recordSize;
    // The 64-bit sum cannot wrap. For example, FJSYS with 1000 entries and 8000 bytes of names
    // needs 84 + 16000 + 8000 = 24084 bytes of file. Checking before any allocation keeps a bogus
    // count from asking for more memory than the file holds.
    if (uint64_t{headerSize} + tableBytes + nameBlock > static_cast<uint64_t>(fileSize)) {
        PK_TRACE_MSG("table larger than the file");
        return false;
    }
    std::vector<uint8_t> table;
    if (!TryResize(table, tableBytes)) return false;
    if (platform::ReadFileAt(mHandle, headerSize, table.data(), static_cast<int64_t>(tableBytes)) !=
        static_cast<int64_t>(tableBytes)) {
        return false;
    }
    if (!TryResize(mEntries, static_cast<size_t>(count))) return false;

    if (mFormat == kArchiveFJSYS) {
        // The block keeps a NUL after its end, so a last name without one still ends.
        if (!TryResize(mNames, size_t{nameBlock} + 1)) return false;
        if (platform::ReadFileAt(mHandle, headerSize + static_cast<int64_t>(tableBytes), mNames.data(), nameBlock) !=
            nameBlock) {
            return false;
        }
        mNames[nameBlock] = 0;
        for (int32_t i = 0; i < count; ++i) {
            const uint8_t* rec = &table[size_t{kFJSYSRecordSize} * i];
            const uint32_t nameAt = ReadLE32(rec);
            if (nameAt >= nameBlock) {
                PK_TRACE_MSG("name offset past the name block");
                return false;
            }
            // FJSYS record: name offset at byte 0, size at 4, 64-bit data offset at 8.
            mEntries[i] = Entry{nameAt, ReadLE32(rec + 4), ReadLE64(rec + 8)};
        }
    } else {
        // Each copied name gets a slot one byte longer than its field, so slot i starts at
        // (nameSize + 1) * i. Entry 3 starts at 39 in SM2MPX10 and at 63 in MGCFILE.
        const size_t nameSize = mFormat == kArchiveSM2MPX10 ? kSM2MPX10NameSize : kMGCFILENameSize;
        // Entry::name is 32-bit, so a count whose slots would not fit is refused before any copy.
        if (static_cast<uint64_t>(count) * (nameSize + 1) > std::numeric_limits<uint32_t>::max()) return false;
        if (!TryResize(mNames, static_cast<size_t>(count) * (nameSize + 1))) return false;
        for (int32_t i = 0; i < count; ++i) {
            const uint8_t* rec = &table[size_t{recordSize} * i];
            const void* nul = std::memchr(rec, 0, nameSize);
            // Only MGCFILE demands a NUL inside its 20 bytes; an SM2MPX10 name without one goes on
            // with len 12.
            if (!nul && mFormat == kArchiveMGCFILE) {
                PK_TRACE_MSG("entry name without a terminator");
                return false;
            }
            // An SM2MPX10 name may fill all 12 bytes; it is copied, so the
            // table itself is never terminated over the offset that follows.
            const size_t len = nul ? static_cast<size_t>(static_cast<const uint8_t*>(nul) - rec) : nameSize;
            const uint32_t nameAt = static_cast<uint32_t>((nameSize + 1) * i);
            std::memcpy(&mNames[nameAt], rec, len);
            mNames[nameAt + len] = 0;
            if (mFormat == kArchiveSM2MPX10) {
                // SM2MPX10 record: 12-byte name, 32-bit data offset at 12, size at 16.
                mEntries[i] = Entry{nameAt, ReadLE32(rec + 16), ReadLE32(rec + 12)};
            } else {
                // MGCFILE record: 20-byte name, size at 20, 64-bit data offset at 24.
                mEntries[i] = Entry{nameAt, ReadLE32(rec + 20), ReadLE64(rec + 24)};
            }
        }
    }

    // Archives written by other tools may be sorted by another collation; an
    // index in this engine's order keeps their entries reachable without a scan.
    bool sorted = true;
    // Only neighbours are compared, and equal neighbours count as sorted.
    for (int32_t i = 1; i < count && sorted; ++i) sorted = CompareArchiveNames(EntryName(i - 1), EntryName(i)) <= 0;
    if (!sorted) {
        if (!TryResize(mSorted, static_cast<size_t>(count))) return false;
        for (int32_t i = 0; i < count; ++i) mSorted[i] = i;
        // stable_sort keeps equal names in stored order, so lower_bound in Lookup lands on the
        // first of them that was stored.
        std::stable_sort(mSorted.begin(), mSorted.end(),
                         [this](int32_t a, int32_t b) { return CompareArchiveNames(EntryName(a), EntryName(b)) < 0; });
    }
    return true;
}

std::string CFileJoin::CompleteName(const char* name) const {
    std::string n = name;
    // Only the first 260 bytes are searched for a '.'. With ".MGD", "BG01" becomes "BG01.MGD",
    // while "BG01.PNG" stays as it is.
    if (std::memchr(name, '.', std::min(n.size(), kNameLimit)) == nullptr) n += mDefaultExt;
    return n;
}

int32_t CFileJoin::Lookup(const char* name) const {
    // The binary search runs on stored order even for unsorted tables. A hit still needs an exact
    // compare, so any index it returns is right, and a miss falls through to mSorted.
    int32_t lo = 0, hi = static_cast<int32_t>(mEntries.size()) - 1;
    while (lo <= hi) {
        const int32_t mid = lo + (hi - lo) / 2;
        const int c = CompareArchiveNames(name, EntryName(mid));
        if (c == 0) return mid;
        if (c < 0) {
            hi = mid - 1;
        } else {
            lo = mid + 1;
        }
    }
    // A sorted table has no mSorted, so a miss in its binary search is final.
    if (mSorted.empty()) return -1;
    const auto it = std::lower_bound(mSorted.begin(), mSorted.end(), name, [this](int32_t index, const char* key) {
        return CompareArchiveNames(EntryName(index), key) < 0;
    });
    if (it != mSorted.end() && CompareArchiveNames(EntryName(*it), name) == 0) return *it;
    return -1;
}

bool CFileJoin::EntryInFile(int32_t index) const {
    const Entry& e = mEntries[index];
    // The test subtracts instead of adding offset + size, which could wrap. Offset 100 with size
    // 50 fits a 150-byte file; size 51 does not.
    return e.offset <= mFileSize && e.size <= mFileSize - e.offset;
}

int32_t CFileJoin::FileSearch(const char* name, bool keepCurrent) {
    PK_TRACE();
    // Only archive mode searches. A found entry sets mCurrent and mBeginOffset but leaves mReadPos
    // and mOpenFlag as they were.
    if (mMode != kModeArchive || !name) return -1;
    const int32_t index = Lookup(name);
    if (index >= 0 && !keepCurrent) {
        mBeginOffset = mEntries[index].offset;
        mCurrent = index;
    }
    return index;
}

bool CFileJoin::OpenLoose(const char* name, int32_t& file, uint32_t& size) const {
    std::string path;
    file = platform::kNoFile;
    size = 0;
    if (!platform::ResolveInDirectory(mPath, name, path)) return false;
    file = platform::OpenFile(path, platform::OpenMode::Read);
    if (file == platform::kNoFile) return false;
    const int64_t bytes = platform::FileSize(file);
    // A size past 32 bits cannot be reported through size, so such a file is closed and refused.
    if (bytes < 0 || bytes > std::numeric_limits<uint32_t>::max()) {
        platform::CloseFile(file);
        file = platform::kNoFile;
        return false;
    }
    size = static_cast<uint32_t>(bytes);
    return true;
}

bool CFileJoin::Open(const char* name) {
    PK_TRACE();
    mOpenFlag = false;
    if (!name || mMode == kModeNone) return false;
    const std::string full = CompleteName(name);
    if (mMode == kModeDirectory) {
        if (mHandle != platform::kNoFile) platform::CloseFile(mHandle);
        mHandle = platform::kNoFile;
        mLooseSize = 0;
        if (!OpenLoose(full.c_str(), mHandle, mLooseSize)) return false;
        mBeginOffset = 0;
        mReadPos = 0;
        mOpenFlag = true;
        return true;
    }
    // On a miss, mCurrent is reset so that no earlier entry stays current.
    const int32_t index = Lookup(full.c_str());
    if (index < 0) {
        mCurrent = -1;
        return false;
    }
    if (!EntryInFile(index)) {
        PK_TRACE_MSG("entry lies past the end of the archive");
        mCurrent = -1;
        return false;
    }
    mCurrent = index;
    mBeginOffset = mEntries[index].offset;
    // Reads are positional at mReadPos, so the archive handle's own position never matters.
    mReadPos = mBeginOffset;
    mOpenFlag = true;
    return true;
}

uint32_t CFileJoin::GetSize() const {
    if (!mOpenFlag) return 0;
    if (mMode == kModeDirectory) return mLooseSize;
    if (mMode == kModeArchive && mCurrent >= 0) return mEntries[mCurrent].size;
    return 0;
}

uint32_t CFileJoin::Read(void* buffer, uint32_t count) {
    PK_TRACE();
    if (!mOpenFlag || mHandle == platform::kNoFile || (!buffer && count > 0)) return 0;
    // This keeps mReadPos + count inside int64 for ReadFileAt's offset.
    if (mReadPos > static_cast<uint64_t>(std::numeric_limits<int64_t>::max() - count)) return 0;
    const int64_t got = platform::ReadFileAt(mHandle, static_cast<int64_t>(mReadPos), buffer, count);
    // A short read returns 0 and leaves mReadPos where it was, so a retry starts at the same byte.
    if (got != static_cast<int64_t>(count)) return 0;
    mReadPos += count;
    return count;
}

void CFileJoin::Close() {
    PK_TRACE();
    // Directory mode closes the loose file. Archive mode keeps the archive handle open for the
    // next Open and drops only the current entry.
    if (mMode == kModeDirectory) {
        if (mHandle != platform::kNoFile) platform::CloseFile(mHandle);
        mHandle = platform::kNoFile;
        mLooseSize = 0;
    } else {
        mCurrent = -1;
    }
    mOpenFlag = false;
}

bool CFileJoin::ReadEntry(const char* name, std::vector<uint8_t>& data) {
    PK_TRACE();
    data.clear();
    if (!Open(name)) return false;
    const uint32_t size = GetSize();
    bool ok = TryResize(data, size);
    if (ok && size > 0) ok = Read(data.data(), size) == size;
    // Once Open has succeeded, Close runs on success and failure alike, so no entry is left
    // current.
    Close();
    if (!ok) data.clear();
    return ok;
}

FileJoinStream CFileJoin::OpenMulti(const char* name) {
    PK_TRACE();
    FileJoinStream stream;
    if (!name || mMode == kModeNone) return stream;
    const std::string full = CompleteName(name);
    if (mMode == kModeDirectory) {
        if (!OpenLoose(full.c_str(), stream.file, stream.size)) stream = FileJoinStream();
        return stream;
    }
    const int32_t index = Lookup(full.c_str());
    if (index < 0 || !EntryInFile(index)) return stream;
    stream.entry = index;
    stream.size = mEntries[index].size;
    // No handle is opened in archive mode; begin is the entry's absolute offset in the archive
    // file.
    stream.begin = mEntries[index].offset;
    return stream;
}

int32_t CFileJoin::GetHandleMulti(FileJoinStream& stream) {
    PK_TRACE();
    if (mMode == kModeDirectory) {
        const int32_t file = stream.file;
        // The handle is handed over once: stream.file becomes -1, so a second call returns -1 and
        // CloseMulti then closes nothing.
        stream.file = platform::kNoFile;
        return file;
    }
    if (mMode != kModeArchive || stream.entry < 0 || stream.entry >= GetEntryCount()) return platform::kNoFile;
    // Each call opens a fresh handle on the archive, which the caller must close. The index check
    // turns away a default stream or an index beyond this table.
    return platform::OpenFile(mPath, platform::OpenMode::Read);
}

void CFileJoin::CloseMulti(FileJoinStream& stream) {
    PK_TRACE();
    if (stream.file != platform::kNoFile) platform::CloseFile(stream.file);
    stream = FileJoinStream();
}

bool CFileJoin::GetEntry(int32_t index, const char*& name, uint64_t& offset, uint32_t& size) const {
    if (index < 0 || index >= GetEntryCount()) return false;
    // The pointer lies in mNames and stays valid until Release or the next Initialize.
    name = EntryName(index);
    offset = mEntries[index].offset;
    size = mEntries[index].size;
    return true;
}
