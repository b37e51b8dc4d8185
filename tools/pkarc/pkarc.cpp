// pkarc: makes, lists and unpacks the engine's joined archives.
//
//   pkarc create --format fjsys|sm2mpx10|mgcfile OUT FILES...
//   pkarc list ARCHIVE
//   pkarc extract ARCHIVE DIR
//
// Entry names are the files' base names, stored as Shift-JIS; host names in
// UTF-8 are converted, other names are stored as their bytes. A directory
// among FILES stands for the regular files directly inside it.

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/Files.h"
#include "platform/Text.h"
#include "resources/ArchiveFormat.h"
#include "resources/FileJoin.h"

namespace {

// This text goes to standard output for --help and to standard error through Usage when the
// command line is wrong.
constexpr const char kUsage[] =
    "usage: pkarc create --format fjsys|sm2mpx10|mgcfile OUT FILES...\n"
    "       pkarc list ARCHIVE\n"
    "       pkarc extract ARCHIVE DIR\n"
    "\n"
    "create   joins FILES (a folder stands for the files directly inside it) into\n"
    "         the archive OUT; entries are named after the files, sorted as the\n"
    "         engine looks them up. A game's archives are named DATA, MGD, MSD,\n"
    "         SE, BGM and VOICE, without an extension.\n"
    "list     prints the format and every entry's offset, size and name\n"
    "extract  writes every entry of ARCHIVE into the folder DIR\n";

// A mistake in the command line: the usage on standard error, status 2.
int Usage() {
    std::fputs(kUsage, stderr);
    return 2;
}

// Trailing slashes are dropped before the last slash is searched for. So "a/b/" gives "b", and a
// path without a slash comes back whole.
std::string BaseName(const std::string& path) {
    std::string p = path;
    while (p.size() > 1 && p.back() == '/') p.pop_back();
    const size_t slash = p.rfind('/');
    return slash == std::string::npos ? p : p.substr(slash + 1);
}

// "a/b" gives "a", "/b" gives "/", and "b" gives ".". The result is the folder argument that
// OpenArchive passes to CFileJoin::Initialize.
std::string DirName(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// The archive name of a host file name: Shift-JIS from UTF-8 when it converts.
std::string EntryNameOf(const std::string& hostName) {
    std::string sjis;
    return platform::Utf8ToSjis(hostName, sjis) ? sjis : hostName;
}

// The host name of an archive name: UTF-8 when every character converts.
std::string HostNameOf(const std::string& entryName) {
    const std::string utf8 = platform::SjisToUtf8(entryName);
    return utf8.find("\xEF\xBF\xBD") == std::string::npos ? utf8 : entryName;
}

// Pairs the host path that is copied from with the table entry written for it. The size is taken
// when the source is added, and CopyInto holds the copy to exactly that size.
struct Source {
    std::string path;
    ArchiveEntryInfo info;
};

// A directory adds its entries that are not directories, in sorted name order and only one level
// deep. A file adds one Source once its size has been read. On false the reason has already been
// printed, and Create stops with status 1.
bool AddSource(const std::string& path, std::vector<Source>& sources) {
    if (platform::IsDirectory(path)) {
        std::vector<std::string> names;
        if (!platform::ListDirectory(path, names)) {
            std::fprintf(stderr, "pkarc: cannot read the directory %s\n", path.c_str());
            return false;
        }
        // Sorting fixes the order in which names that compare equal reach Create's stable sort.
        // The final order comes from CompareArchiveNames.
        std::sort(names.begin(), names.end());
        for (const std::string& n : names) {
            const std::string full = path + "/" + n;
            if (!platform::IsDirectory(full) && !AddSource(full, sources)) return false;
        }
        return true;
    }
    if (!platform::PathExists(path)) {
        std::fprintf(stderr, "pkarc: %s does not exist\n", path.c_str());
        return false;
    }
    const platform::FileHandle f = platform::OpenFile(path, platform::OpenMode::Read);
    // A file that cannot be opened gets size -1, so both failures end in the same message below.
    const int64_t size = f == platform::kNoFile ? -1 : platform::FileSize(f);
    platform::CloseFile(f);
    if (size < 0) {
        std::fprintf(stderr, "pkarc: cannot open %s\n", path.c_str());
        return false;
    }
    sources.push_back(Source{path, ArchiveEntryInfo{EntryNameOf(BaseName(path)), static_cast<uint64_t>(size)}});
    return true;
}

// Appends the whole of `path` (exactly `size` bytes) to `out`.
bool CopyInto(platform::FileHandle out, const std::string& path, uint64_t size) {
    const platform::FileHandle in = platform::OpenFile(path, platform::OpenMode::Read);
    if (in == platform::kNoFile) return false;
    // The copy runs through a 1 MiB buffer. For example, a 2.5 MiB file takes reads of 1, 1 and
    // 0.5 MiB.
    std::vector<uint8_t> buf(1 << 20);
    uint64_t done = 0;
    bool ok = true;
    while (ok && done < size) {
        const int64_t want = static_cast<int64_t>(std::min<uint64_t>(buf.size(), size - done));
        // A short read or a short write ends the loop and fails the copy, because the header
        // already placed size bytes at this entry.
        ok = platform::ReadFile(in, buf.data(), want) == want && platform::WriteFile(out, buf.data(), want) == want;
        done += static_cast<uint64_t>(want);
    }
    // A file that grew while it was copied would not match its table entry.
    uint8_t extra;
    // A file that shrank has already failed at a short read above; this extra read catches only
    // growth.
    ok = ok && platform::ReadFile(in, &extra, 1) == 0;
    platform::CloseFile(in);
    return ok;
}

int Create(int argc, char** argv) {
    // create needs at least six arguments counting the program name ("pkarc create --format F OUT
    // FILE"), and --format must come right after create.
    if (argc < 6 || std::strcmp(argv[2], "--format") != 0) return Usage();
    const int32_t format = ArchiveFormatFromName(argv[3]);
    if (format == kArchiveNone) {
        std::fprintf(stderr, "pkarc: unknown format %s\n", argv[3]);
        return 2;
    }
    const std::string outPath = argv[4];
    std::vector<Source> sources;
    // Every argument from the fifth on is a file or folder, added in the order given. The first
    // failure stops the whole run.
    for (int i = 5; i < argc; ++i) {
        if (!AddSource(argv[i], sources)) return 1;
    }
    if (sources.empty()) {
        // The engine refuses an archive without entries in every format, so
        // one would only fail the game's start.
        std::fprintf(stderr,
                     "pkarc: no files to join: the engine cannot open a %s archive (or any other) without "
                     "entries; for a game without voices, ship an empty folder named VOICE instead\n",
                     ArchiveFormatName(format));
        return 1;
    }
    // stable_sort keeps the order from AddSource among names that compare equal. The table must
    // follow the order in which the engine looks names up.
    std::stable_sort(sources.begin(), sources.end(), [](const Source& a, const Source& b) {
        return CompareArchiveNames(a.info.name.c_str(), b.info.name.c_str()) < 0;
    });
    std::vector<ArchiveEntryInfo> entries;
    for (const Source& s : sources) entries.push_back(s.info);

    std::vector<uint8_t> header;
    std::vector<uint64_t> offsets;
    std::string why;
    // LayoutArchive builds the table bytes into header or explains its refusal in why. The code
    // below writes header and then each file's bytes back to back, in the sorted order.
    if (!LayoutArchive(format, entries, header, offsets, why)) {
        std::fprintf(stderr, "pkarc: %s\n", why.c_str());
        return 1;
    }
    // Writing goes to OUT.part, which is renamed to OUT only after every byte is in. On any
    // failure the part file is removed, so OUT is never left half written by this run.
    const std::string tmp = outPath + ".part";
    const platform::FileHandle out = platform::OpenFile(tmp, platform::OpenMode::Write);
    if (out == platform::kNoFile) {
        std::fprintf(stderr, "pkarc: cannot write %s\n", tmp.c_str());
        return 1;
    }
    bool ok = platform::WriteFile(out, header.data(), static_cast<int64_t>(header.size())) ==
              static_cast<int64_t>(header.size());
    for (size_t i = 0; ok && i < sources.size(); ++i) {
        ok = CopyInto(out, sources[i].path, sources[i].info.size);
        if (!ok) std::fprintf(stderr, "pkarc: cannot copy %s\n", sources[i].path.c_str());
    }
    platform::CloseFile(out);
    if (!ok || std::rename(tmp.c_str(), outPath.c_str()) != 0) {
        platform::RemoveFile(tmp);
        std::fprintf(stderr, "pkarc: cannot write %s\n", outPath.c_str());
        return 1;
    }
    return 0;
}

bool OpenArchive(const std::string& path, CFileJoin& archive) {
    if (!platform::PathExists(path)) {
        std::fprintf(stderr, "pkarc: %s does not exist\n", path.c_str());
        return false;
    }
    if (platform::IsDirectory(path)) {
        std::fprintf(stderr, "pkarc: %s is a directory, not an archive\n", path.c_str());
        return false;
    }
    // The archive is opened through the engine's own reader, split into folder and file name. A
    // file that it opens in any mode other than kModeArchive is refused as well.
    if (!archive.Initialize(DirName(path).c_str(), BaseName(path).c_str(), nullptr) ||
        archive.GetMode() != CFileJoin::kModeArchive) {
        std::fprintf(stderr, "pkarc: %s is not a readable joined archive\n", path.c_str());
        return false;
    }
    return true;
}

int List(const std::string& path) {
    CFileJoin archive;
    if (!OpenArchive(path, archive)) return 1;
    std::printf("format %s, %d entries\n", ArchiveFormatName(archive.GetFormat()), archive.GetEntryCount());
    for (int32_t i = 0; i < archive.GetEntryCount(); ++i) {
        const char* name;
        uint64_t offset;
        uint32_t size;
        archive.GetEntry(i, name, offset, size);
        // Prints the offset right-aligned in 12 columns, the size in 10, then the name, converted
        // to UTF-8 when it converts.
        std::printf("%12" PRIu64 " %10" PRIu32 "  %s\n", offset, size, HostNameOf(name).c_str());
    }
    return 0;
}

int Extract(const std::string& path, const std::string& dir) {
    CFileJoin archive;
    if (!OpenArchive(path, archive)) return 1;
    if (!platform::MakeDirectories(dir)) {
        std::fprintf(stderr, "pkarc: cannot make the directory %s\n", dir.c_str());
        return 1;
    }
    // A bad entry is counted and the loop moves on to the rest. The status is 1 if any entry
    // failed.
    int failures = 0;
    std::vector<uint8_t> data;
    for (int32_t i = 0; i < archive.GetEntryCount(); ++i) {
        const char* name;
        uint64_t offset;
        uint32_t size;
        archive.GetEntry(i, name, offset, size);
        const std::string host = HostNameOf(name);
        std::string why;
        // Names come from the archive: only plain names inside DIR are written.
        if (!CheckArchiveName(kArchiveFJSYS, name, why) || !CheckArchiveName(kArchiveFJSYS, host, why)) {
            std::fprintf(stderr, "pkarc: skipping entry %d: %s\n", i, why.c_str());
            ++failures;
            continue;
        }
        // Read through the engine's own lookup, so what is written is what the engine reads.
        if (archive.FileSearch(name, true) != i) {
            std::fprintf(stderr, "pkarc: skipping entry %d: another entry has the name %s\n", i, host.c_str());
            ++failures;
            continue;
        }
        // The bytes read must match the size recorded in the table exactly.
        if (!archive.ReadEntry(name, data) || data.size() != size) {
            std::fprintf(stderr, "pkarc: cannot read %s\n", host.c_str());
            ++failures;
            continue;
        }
        if (!platform::WriteFileAtomic(dir + "/" + host, data.data(), data.size())) {
            std::fprintf(stderr, "pkarc: cannot write %s/%s\n", dir.c_str(), host.c_str());
            ++failures;
        }
    }
    return failures == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    // list and extract need exactly their argument counts. Anything else prints the usage with
    // status 2.
    if (argc < 2) return Usage();
    const std::string command = argv[1];
    if (command == "--help" || command == "-h") {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (command == "create") return Create(argc, argv);
    if (command == "list" && argc == 3) return List(argv[2]);
    if (command == "extract" && argc == 4) return Extract(argv[2], argv[3]);
    return Usage();
}
