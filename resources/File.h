#pragma once
// A plain file opened by path, for the engine's own files (save slots,
// configuration). Data files of the game are read through CFileJoin.

#include <cstdint>

// What the file is opened for.
enum class EFileAccess : uint8_t { Read, Write, ReadWrite };
// What happens when the file exists or not.
enum class EFileCreation : uint8_t {
    OpenExisting,  // fails when the file does not exist
    CreateAlways,  // creates the file, or empties an existing one
};

// How Seek counts its distance.
enum class EFileSeek : uint8_t { Begin, Current, End };

class CFile {
public:
    CFile() = default;
    virtual ~CFile();
    CFile(const CFile&) = delete;
    CFile& operator=(const CFile&) = delete;

    // Closes any open file, then opens `path` (a host path). True when a file is open.
    virtual bool Open(const char* path, EFileAccess access, EFileCreation creation);
    // Closes the file if one is open; safe to repeat.
    virtual void Close();
    // `count` when exactly `count` bytes were read, else 0.
    virtual uint32_t Read(void* buffer, uint32_t count);
    // `count` when exactly `count` bytes were written, else 0.
    virtual uint32_t Write(const void* buffer, uint32_t count);
    // Moves the position; the new position, or 0xFFFFFFFF on failure or past 4 GiB.
    virtual uint32_t Seek(int32_t distance, EFileSeek from);
    // The file's size, 0 when no file is open (0xFFFFFFFF past 4 GiB).
    virtual uint32_t Size();

    bool IsOpen() const { return mHandle != -1; }

private:
    int32_t mHandle = -1;  // host file handle, -1 none
};
