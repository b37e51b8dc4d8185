// Host files through POSIX calls.

#include "platform/Files.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstring>

#include "platform/Sjis.h"
#include "platform/Text.h"

namespace platform {

// Retries open when a signal interrupts it. Write creates or truncates with mode 0644, subject to
// the umask, while ReadWrite never creates a file.
FileHandle OpenFile(const std::string& path, OpenMode mode) {
    int flags = O_CLOEXEC;
    switch (mode) {
        case OpenMode::Read: flags |= O_RDONLY; break;
        case OpenMode::Write: flags |= O_WRONLY | O_CREAT | O_TRUNC; break;
        case OpenMode::ReadWrite: flags |= O_RDWR; break;
    }
    int fd;
    do {
        fd = ::open(path.c_str(), flags, 0644);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return kNoFile;
    // A read-only open of a directory can succeed, so Read checks the file type and refuses
    // directories.
    if (mode == OpenMode::Read) {
        struct stat st;
        if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
            ::close(fd);
            return kNoFile;
        }
    }
    // The handle is the descriptor itself.
    return fd;
}

void CloseFile(FileHandle file) {
    if (file != kNoFile) ::close(file);
}

int64_t FileSize(FileHandle file) {
    struct stat st;
    if (file == kNoFile || ::fstat(file, &st) != 0) return -1;
    return static_cast<int64_t>(st.st_size);
}

// Loops until `size` bytes have been read or end of file is reached, with each read capped at
// INT_MAX bytes. An error after some data returns the partial count, so -1 means nothing was read.
int64_t ReadFile(FileHandle file, void* buffer, int64_t size) {
    if (file == kNoFile || size < 0) return -1;
    int64_t done = 0;
    auto* out = static_cast<uint8_t*>(buffer);
    while (done < size) {
        const ssize_t n = ::read(file, out + done, static_cast<size_t>(std::min<int64_t>(size - done, INT_MAX)));
        if (n < 0) {
            if (errno == EINTR) continue;
            return done > 0 ? done : -1;
        }
        if (n == 0) break;
        done += n;
    }
    return done;
}

// pread leaves the file position unchanged; the rules on partial counts match ReadFile.
int64_t ReadFileAt(FileHandle file, int64_t offset, void* buffer, int64_t size) {
    if (file == kNoFile || size < 0 || offset < 0) return -1;
    int64_t done = 0;
    auto* out = static_cast<uint8_t*>(buffer);
    while (done < size) {
        const ssize_t n = ::pread(file, out + done, static_cast<size_t>(std::min<int64_t>(size - done, INT_MAX)),
                                  static_cast<off_t>(offset + done));
        if (n < 0) {
            if (errno == EINTR) continue;
            return done > 0 ? done : -1;
        }
        if (n == 0) break;
        done += n;
    }
    return done;
}

// Unlike ReadFile, an error after a partial write returns -1 and the count written so far is lost.
int64_t WriteFile(FileHandle file, const void* buffer, int64_t size) {
    if (file == kNoFile || size < 0) return -1;
    int64_t done = 0;
    const auto* in = static_cast<const uint8_t*>(buffer);
    while (done < size) {
        const ssize_t n = ::write(file, in + done, static_cast<size_t>(std::min<int64_t>(size - done, INT_MAX)));
        if (n < 0) {
            if (errno == EINTR) continue;
            return -1;
        }
        // No progress (a full device that reports it so) is a short write.
        if (n == 0) return done;
        done += n;
    }
    return done;
}

int64_t SeekFile(FileHandle file, int64_t offset, SeekFrom from) {
    if (file == kNoFile) return -1;
    // Any value other than Begin or Current maps to SEEK_END.
    const int whence = from == SeekFrom::Begin ? SEEK_SET : from == SeekFrom::Current ? SEEK_CUR : SEEK_END;
    const off_t r = ::lseek(file, static_cast<off_t>(offset), whence);
    return r < 0 ? -1 : static_cast<int64_t>(r);
}

// Reads exactly the size fstat reported. A file that has shrunk by then gives a short read, so the
// call fails with `data` empty.
bool ReadWholeFile(const std::string& path, std::vector<uint8_t>& data) {
    data.clear();
    const FileHandle f = OpenFile(path, OpenMode::Read);
    if (f == kNoFile) return false;
    const int64_t size = FileSize(f);
    bool ok = size >= 0;
    if (ok) {
        data.resize(static_cast<size_t>(size));
        ok = ReadFile(f, data.data(), size) == size;
    }
    CloseFile(f);
    if (!ok) data.clear();
    return ok;
}

// Writes a unique temporary file beside the target, syncs it, renames it over `path`, then syncs
// the directory. For "save/a.dat", mkstemp fills in the six X's of "save/a.dat.tmpXXXXXX" in
// place.
bool WriteFileAtomic(const std::string& path, const void* data, size_t size) {
    std::string tmp = path + ".tmpXXXXXX";
    const int fd = ::mkstemp(tmp.data());
    if (fd < 0) return false;
    bool ok = WriteFile(fd, data, static_cast<int64_t>(size)) == static_cast<int64_t>(size);
    // Syncing before the rename stops the new name from pointing at contents that are not yet
    // stored.
    ok = ok && ::fsync(fd) == 0;
    // mkstemp makes the file private; a settings or save file is an ordinary one.
    ::fchmod(fd, 0644);
    // close is checked even when earlier steps failed, because write errors can surface there.
    ok = ::close(fd) == 0 && ok;
    if (ok) ok = ::rename(tmp.c_str(), path.c_str()) == 0;
    if (!ok) {
        ::unlink(tmp.c_str());
        return false;
    }
    // The rename is only durable once the directory holding it is.
    const size_t slash = path.rfind('/');
    // The directory is "." for "a.dat", "/" for "/a.dat" and "x/y" for "x/y/a.dat". A failed
    // directory sync returns false even though the rename has already replaced the file.
    return SyncDirectory(slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash));
}

bool IsAtomicTempName(const std::string& name) {
    constexpr size_t kTail = 10;  // ".tmp" and mkstemp's six characters
    // Matches names whose last ten characters begin with ".tmp", without checking the other six.
    // "a.tmpAb12Cd" matches, but ".tmpAb12Cd" alone does not, since the name must be longer than
    // ten.
    return name.size() > kTail && name.compare(name.size() - kTail, 4, ".tmp") == 0;
}

bool SyncDirectory(const std::string& dir) {
    const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

bool PathExists(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

bool IsDirectory(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool IsWritableDirectory(const std::string& path) {
    return IsDirectory(path) && ::access(path.c_str(), W_OK | X_OK) == 0;
}

// Creates each prefix that ends before a '/', with mode 0755. "/x/y" checks "/x" then "/x/y",
// skipping the empty prefix before the leading slash. An existing prefix that is not a directory
// fails, and EEXIST covers one made concurrently.
bool MakeDirectories(const std::string& path) {
    if (path.empty()) return false;
    std::string prefix;
    size_t i = 0;
    while (i <= path.size()) {
        const size_t next = path.find('/', i);
        const size_t end = next == std::string::npos ? path.size() : next;
        prefix = path.substr(0, end);
        if (!prefix.empty()) {
            struct stat st;
            if (::stat(prefix.c_str(), &st) != 0) {
                if (::mkdir(prefix.c_str(), 0755) != 0 && errno != EEXIST) return false;
            } else if (!S_ISDIR(st.st_mode)) {
                return false;
            }
        }
        if (next == std::string::npos) break;
        i = next + 1;
    }
    return IsDirectory(path);
}

bool RemoveFile(const std::string& path) {
    return ::unlink(path.c_str()) == 0;
}

bool FileModifiedTime(const std::string& path, int64_t& seconds) {
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) return false;
    seconds = static_cast<int64_t>(st.st_mtime);
    return true;
}

bool ListDirectory(const std::string& dir, std::vector<std::string>& names) {
    names.clear();
    DIR* d = ::opendir(dir.empty() ? "." : dir.c_str());
    if (!d) return false;
    // Names come in readdir order, unsorted; "." and ".." are left out, and an empty `dir` means
    // the current directory.
    while (const dirent* e = ::readdir(d)) {
        if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
        names.emplace_back(e->d_name);
    }
    ::closedir(d);
    return true;
}

std::string CurrentDirectory() {
    std::vector<char> buf(4096);
    for (;;) {
        // Doubles the buffer from 4096 on ERANGE. After a buffer over 1 MiB fails, or on any other
        // error, the result is ".".
        if (::getcwd(buf.data(), buf.size())) return std::string(buf.data());
        if (errno != ERANGE || buf.size() > (1u << 20)) return ".";
        buf.resize(buf.size() * 2);
    }
}

std::string AbsolutePath(const std::string& path) {
    // Only prefixes the current directory; "." and ".." components are kept as they are.
    if (!path.empty() && path[0] == '/') return path;
    std::string cwd = CurrentDirectory();
    if (cwd.empty() || cwd.back() != '/') cwd += '/';
    return cwd + path;
}

namespace {

// Splits a Shift-JIS relative name at '/' and '\\' that are characters of
// their own (a '\\' can be the trail byte of a double-byte character).
bool SplitSjisPath(const std::string& name, std::vector<std::string>& parts) {
    // SjisCharLength keeps a '\\' trail byte inside its character. Empty components from leading,
    // trailing or doubled separators are rejected, as are "." and "..": "a\\b" gives "a" and "b",
    // while "a//b" fails.
    parts.clear();
    std::string cur;
    const char* s = name.c_str();
    size_t i = 0;
    while (s[i] != 0) {
        const size_t len = SjisCharLength(s, i);
        if (len == 1 && (s[i] == '/' || s[i] == '\\')) {
            parts.push_back(cur);
            cur.clear();
        } else {
            cur.append(s + i, len);
        }
        i += len;
    }
    parts.push_back(cur);
    if (name.size() != i) return false;  // an embedded NUL
    for (const std::string& p : parts) {
        if (p.empty() || p == "." || p == "..") return false;
    }
    return true;
}

bool EqualFoldAscii(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        // Folds ASCII letters only; bytes of 0x80 and above must match exactly.
        if (AsciiUpper(static_cast<uint8_t>(a[i])) != AsciiUpper(static_cast<uint8_t>(b[i]))) return false;
    }
    return true;
}

// Finds one path component inside `dir`: exactly first, then ignoring case.
// `sjis` selects Shift-JIS-aware folding (letters inside double-byte
// characters are not folded) for the raw form.
bool FindComponent(const std::string& dir, const std::string& part, bool sjis, std::string& found) {
    // The exact name is tried first with one stat. Otherwise the first entry in readdir order that
    // matches wins when several differ only by case.
    const std::string exact = dir + "/" + part;
    if (PathExists(exact)) {
        found = part;
        return true;
    }
    std::vector<std::string> names;
    if (!ListDirectory(dir, names)) return false;
    for (const std::string& n : names) {
        // The Shift-JIS comparison also requires equal byte lengths.
        const bool same = sjis ? SjisCompareNoCase(n.c_str(), part.c_str()) == 0 && n.size() == part.size()
                               : EqualFoldAscii(n, part);
        if (same) {
            found = n;
            return true;
        }
    }
    return false;
}

bool ResolveParts(const std::string& dir, const std::vector<std::string>& parts, bool sjis, std::string& path) {
    std::string cur = dir;
    while (cur.size() > 1 && cur.back() == '/') cur.pop_back();
    for (size_t i = 0; i < parts.size(); ++i) {
        std::string found;
        if (!FindComponent(cur, parts[i], sjis, found)) return false;
        cur += "/" + found;
        if (i + 1 < parts.size() && !IsDirectory(cur)) return false;
    }
    path = cur;
    return true;
}

}  // namespace

bool ResolveInDirectory(const std::string& dir, const std::string& name, std::string& path) {
    // Names starting with a slash or backslash are absolute and rejected.
    if (name.empty() || name[0] == '/' || name[0] == '\\') return false;
    std::vector<std::string> raw;
    if (!SplitSjisPath(name, raw)) return false;
    // A drive letter ("C:") is an absolute Windows path.
    if (raw[0].size() >= 2 && raw[0][1] == ':') return false;

    // Names copied from Windows media may be stored either as UTF-8 or as the
    // original bytes; try the converted form first.
    std::string utf8;
    bool ascii = true;
    // Pure ASCII names go straight to the raw lookup.
    for (char c : name) ascii = ascii && static_cast<uint8_t>(c) < 0x80;
    if (!ascii) {
        std::vector<std::string> converted;
        for (const std::string& p : raw) converted.push_back(SjisToUtf8(p));
        bool clean = true;
        // The UTF-8 form is tried only when no component's conversion contains the replacement
        // character U+FFFD.
        for (const std::string& c : converted) clean = clean && c.find("\xEF\xBF\xBD") == std::string::npos;
        if (clean && ResolveParts(dir, converted, false, path)) return true;
    }
    // The raw bytes with Shift-JIS-aware folding are also the fallback when the UTF-8 form is not
    // found.
    return ResolveParts(dir, raw, true, path);
}

}  // namespace platform
