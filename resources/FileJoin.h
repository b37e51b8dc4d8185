#pragma once
// Joined archives: every data file of the game is read by name from one of
// them, either from an archive file (FJSYS, SM2MPX10 or MGCFILE) or from a
// directory of loose files that has the archive's name.
//
// A whole entry is read as Open -> GetSize -> Read(GetSize bytes) -> Close
// (or ReadEntry, which does all four). These calls share one current entry
// and must not interleave between users. Streams (the "Multi" family) share
// nothing with them: each has its own handle and byte range.

#include <cstdint>
#include <string>
#include <vector>

// A stream opened by CFileJoin::OpenMulti. Its size and begin offset are
// fixed when it is opened.
struct FileJoinStream {
    int32_t file = -1;    // directory mode: the loose file until GetHandleMulti takes it; -1 none
    int32_t entry = -1;   // archive mode: the entry index; -1 none
    uint32_t size = 0;    // bytes in the stream
    uint64_t begin = 0;   // absolute offset of the first byte in the file behind the handle

    // False for a stream that was not found.
    bool IsOpen() const { return file != -1 || entry != -1; }
};

class CFileJoin {
public:
    enum EMode : int32_t { kModeNone = 0, kModeDirectory = 1, kModeArchive = 2 };
    // FindJoin's answers.
    enum EFound : int32_t { kFoundNothing = 0, kFoundDirectory = 1, kFoundFile = 2 };

    CFileJoin() = default;
    virtual ~CFileJoin();
    CFileJoin(const CFileJoin&) = delete;
    CFileJoin& operator=(const CFileJoin&) = delete;

    // Opens the archive `archiveName` (or the directory of that name) in the
    // host directory `directory`; the name is found without regard to case.
    // `defaultExt` (".MGD"; at most 5 characters; null or empty for none) is
    // appended to names without an extension. False leaves the object unusable.
    bool Initialize(const char* directory, const char* archiveName, const char* defaultExt);
    // Closes every handle and frees the tables; safe to repeat.
    void Release();

    // Whether the archive path is a directory (1), a file (2) or missing (0).
    int32_t FindJoin();
    // The format number of the open archive file's magic (EArchiveFormat).
    int32_t GetFileVersion();
    // Opens the archive file and reads its header, entry table and names.
    bool ReadHeader();

    // Makes `name` the current entry, ready to be read from its first byte.
    // False when it is missing, unreadable, or lies past the end of the archive.
    bool Open(const char* name);
    // Size of the current entry; 0 when none is open.
    uint32_t GetSize() const;
    // Reads `count` bytes at the current position; `count` when all of them
    // were read, else 0 (a short read is a failed read).
    uint32_t Read(void* buffer, uint32_t count);
    // Forgets the current entry.
    void Close();
    // Looks `name` up in the archive's table (the name as given, no default
    // extension); its index or -1. Unless `keepCurrent`, a found entry becomes current.
    int32_t FileSearch(const char* name, bool keepCurrent);

    // Reads the whole entry `name` into `data` (Open, GetSize, Read, Close).
    bool ReadEntry(const char* name, std::vector<uint8_t>& data);

    // Opens a stream on `name`; not IsOpen() when it is missing. Leaves the
    // current entry and its read position alone.
    FileJoinStream OpenMulti(const char* name);
    // A host file handle for reading the stream, owned by the caller, -1 on
    // failure. Directory mode hands over the stream's own handle (once);
    // archive mode opens a new handle on the archive each time.
    int32_t GetHandleMulti(FileJoinStream& stream);
    uint32_t GetSizeMulti(const FileJoinStream& stream) const { return stream.size; }
    uint64_t GetBeginOffsetMulti64(const FileJoinStream& stream) const { return stream.begin; }
    // Closes a directory-mode stream whose handle was never taken.
    void CloseMulti(FileJoinStream& stream);

    int32_t GetMode() const { return mMode; }
    int32_t GetFormat() const { return mFormat; }
    // Archive mode: entries of the table, in stored order.
    int32_t GetEntryCount() const { return static_cast<int32_t>(mEntries.size()); }
    // The name (Shift-JIS, terminated), data offset and size of entry `index`.
    bool GetEntry(int32_t index, const char*& name, uint64_t& offset, uint32_t& size) const;

private:
    struct Entry {
        uint32_t name;    // offset of the terminated name in mNames
        uint32_t size;
        uint64_t offset;
    };

    const char* EntryName(int32_t index) const { return mNames.data() + mEntries[index].name; }
    // `name` with the default extension appended when it has no '.'.
    std::string CompleteName(const char* name) const;
    bool ReadTable(int64_t fileSize);
    // Index of `name` in the table or -1: the binary search, then the search
    // of mSorted for tables stored in another order.
    int32_t Lookup(const char* name) const;
    // True when entry `index` lies inside the archive file.
    bool EntryInFile(int32_t index) const;
    bool OpenLoose(const char* name, int32_t& file, uint32_t& size) const;

    int32_t mHandle = -1;           // archive: the archive file; directory: the open loose file
    std::vector<Entry> mEntries;    // the entry table in stored order
    std::vector<char> mNames;       // every entry's name, each terminated
    std::vector<int32_t> mSorted;   // entry indices in lookup order; empty when the table is sorted
    uint64_t mBeginOffset = 0;      // absolute offset of the current entry's first byte
    uint64_t mReadPos = 0;          // absolute position of the next Read
    uint64_t mFileSize = 0;         // archive: size of the archive file
    uint32_t mLooseSize = 0;        // directory: size of the open loose file
    int32_t mCurrent = -1;          // current entry, -1 none
    int32_t mMode = kModeNone;
    int32_t mFormat = 0;
    std::string mPath;              // archive file, or directory ending in '/'
    char mDefaultExt[6] = {};
    bool mOpenFlag = false;
};
