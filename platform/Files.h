#pragma once
// Files and directories on the host. Paths are host paths (UTF-8 on Linux);
// names from game data are Shift-JIS and are resolved with ResolveInDirectory.

#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// An open host file. -1 is "no file"; every other value (0 included) is valid.
using FileHandle = int32_t;
constexpr FileHandle kNoFile = -1;

enum class OpenMode : uint8_t {
    Read,       // existing file, read only
    Write,      // create or truncate, write only
    ReadWrite,  // existing file, read and write
};

FileHandle OpenFile(const std::string& path, OpenMode mode);
void CloseFile(FileHandle file);
// Size in bytes, -1 on failure.
int64_t FileSize(FileHandle file);
// Reads up to `size` bytes at the current position; bytes read, -1 on failure.
int64_t ReadFile(FileHandle file, void* buffer, int64_t size);
// Reads up to `size` bytes at `offset` without moving the position (safe to
// share between readers of one handle).
int64_t ReadFileAt(FileHandle file, int64_t offset, void* buffer, int64_t size);
int64_t WriteFile(FileHandle file, const void* buffer, int64_t size);
enum class SeekFrom : uint8_t { Begin, Current, End };
// New position, -1 on failure.
int64_t SeekFile(FileHandle file, int64_t offset, SeekFrom from);

// Whole-file helpers.
bool ReadWholeFile(const std::string& path, std::vector<uint8_t>& data);
// Writes through a temporary file beside the target (named by
// IsAtomicTempName's pattern), syncs it, renames it over the target and syncs
// the directory, so a crash leaves either the old file or the new one. A
// short write is a failure. On any failure the temporary file is removed, the
// old file stays as it was and the result is false.
bool WriteFileAtomic(const std::string& path, const void* data, size_t size);
// True for the names WriteFileAtomic gives its temporary files: the target's
// name followed by ".tmp" and six more characters.
bool IsAtomicTempName(const std::string& name);
// Makes the directory's entries durable (after a create or a rename in it).
bool SyncDirectory(const std::string& dir);

bool PathExists(const std::string& path);
bool IsDirectory(const std::string& path);
bool IsWritableDirectory(const std::string& path);
// Creates the directory and its missing parents.
bool MakeDirectories(const std::string& path);
bool RemoveFile(const std::string& path);
// Last modification time in seconds since 1970; false when missing.
bool FileModifiedTime(const std::string& path, int64_t& seconds);
// Names in a directory (no "." or ".."); false when it cannot be read.
bool ListDirectory(const std::string& dir, std::vector<std::string>& names);
std::string CurrentDirectory();
// An absolute form of `path` (relative paths are taken from the current directory).
std::string AbsolutePath(const std::string& path);

// Finds `name` (Shift-JIS, a single file name or a relative path with '/' or
// '\\' separators) inside `dir`, ignoring the case of single-byte letters.
// Each component is tried converted to UTF-8 and as its raw bytes. Names that
// would leave `dir` ("..", ".", absolute paths, empty components) are refused.
// On success `path` is the host path of the existing file or directory.
bool ResolveInDirectory(const std::string& dir, const std::string& name, std::string& path);

}  // namespace platform
