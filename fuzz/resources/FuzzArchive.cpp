// Fuzzes the joined-archive reader: the header and table checks, lookups of
// every stored name and of names taken from the input, and reads of what the
// lookups find.

#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "platform/Files.h"
#include "platform/Paths.h"
#include "resources/FileJoin.h"

namespace {

const std::string& WorkDir() {
    static const std::string dir = [] {
        const std::string root = platform::TemporaryDirectory();
        std::string t = root + "/pkfuzz-archive-XXXXXX";
        return mkdtemp(t.data()) ? t : root;
    }();
    return dir;
}

void Exercise(CFileJoin& join, const char* name) {
    std::vector<uint8_t> data;
    if (join.ReadEntry(name, data)) {
        // A read may only succeed with the entry's whole size.
        if (join.Open(name) && join.GetSize() != data.size()) __builtin_trap();
        join.Close();
    }
    FileJoinStream s = join.OpenMulti(name);
    if (s.IsOpen()) {
        const int32_t file = join.GetHandleMulti(s);
        uint8_t byte;
        if (file != -1 && s.size > 0) platform::ReadFileAt(file, static_cast<int64_t>(s.begin + s.size - 1), &byte, 1);
        platform::CloseFile(file);
    }
    join.CloseMulti(s);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = WorkDir() + "/ARC";
    const platform::FileHandle f = platform::OpenFile(path, platform::OpenMode::Write);
    if (f == platform::kNoFile) return 0;
    platform::WriteFile(f, data, static_cast<int64_t>(size));
    platform::CloseFile(f);

    CFileJoin join;
    if (!join.Initialize(WorkDir().c_str(), "ARC", ".MGD")) return 0;
    std::vector<std::string> names;
    for (int32_t i = 0; i < join.GetEntryCount() && i < 64; ++i) {
        const char* name;
        uint64_t offset;
        uint32_t entrySize;
        join.GetEntry(i, name, offset, entrySize);
        names.emplace_back(name);
        std::string lower = name;
        for (char& c : lower) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
        names.push_back(lower);
        const size_t dot = lower.rfind('.');
        if (dot != std::string::npos) names.push_back(lower.substr(0, dot));
    }
    // A name from the input's last bytes, and names before and after everything.
    const size_t tail = size < 24 ? size : 24;
    names.emplace_back(reinterpret_cast<const char*>(data + size - tail), tail);
    names.emplace_back("");
    names.emplace_back("\x01");
    names.emplace_back("\xFC\xFC\xFC\xFC");
    for (const std::string& n : names) Exercise(join, n.c_str());
    return 0;
}
