// pksc: compiles scenario sources into the engine's .MSD files, and turns
// .MSD files back into source.

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/Files.h"
#include "platform/Text.h"
#include "tools/pksc/Compiler.h"
#include "tools/pksc/Decompiler.h"

namespace {

// The usage text goes to standard error after an argument error and to standard output only for
// --help or -h.
constexpr const char kUsage[] =
    "usage: pksc compile [--scramble TITLE] IN.txt -o OUT.MSD\n"
    "       pksc decompile [--scramble TITLE] IN.MSD\n"
    "\n"
    "compile    compiles a scenario source (UTF-8) into a scenario file; with\n"
    "           --scramble the file is scrambled with the game's title\n"
    "decompile  writes source for a scenario file to standard output; a\n"
    "           scrambled file needs the title it was scrambled with\n";

int Usage(const char* why) {
    if (why) std::fprintf(stderr, "pksc: %s\n", why);
    std::fputs(kUsage, stderr);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return Usage(nullptr);
    const std::string mode = argv[1];
    if (mode == "--help" || mode == "-h") {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (mode != "compile" && mode != "decompile") return Usage(("unknown mode " + mode).c_str());
    std::string in, out, title;
    bool scramble = false;
    for (int i = 2; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--scramble" && i + 1 < argc) {
            // The engine scrambles with the title's Shift-JIS bytes.
            if (!platform::Utf8ToSjis(argv[++i], title)) return Usage("the title has no Shift-JIS form");
            // A second --scramble replaces the title given by the first.
            scramble = true;
        } else if (a == "-o" && i + 1 < argc && mode == "compile") {
            out = argv[++i];
        } else if (a.size() > 1 && a[0] == '-') {
            return Usage(("unknown option " + a).c_str());
        } else if (in.empty()) {
            in = a;
        } else {
            return Usage("only one input file can be given");
        }
    }
    if (in.empty()) return Usage("no input file");

    if (mode == "compile") {
        if (out.empty()) return Usage("compile needs -o OUT.MSD");
        const pksc::CompileResult r = pksc::CompileFile(in);
        for (const pksc::Diagnostic& e : r.errors) std::fprintf(stderr, "%s\n", e.Format().c_str());
        if (!r.ok()) return 1;
        // Build receives null when the output is not scrambled, otherwise the Shift-JIS title.
        const std::vector<uint8_t> bytes = r.image.Build(scramble ? title.c_str() : nullptr);
        if (!platform::WriteFileAtomic(out, bytes.data(), bytes.size())) {
            std::fprintf(stderr, "%s: error: cannot write the file\n", out.c_str());
            return 1;
        }
        return 0;
    }

    std::vector<uint8_t> data;
    // errno is cleared first so that a read failure that leaves errno unset prints the generic
    // reason instead of a stale one.
    errno = 0;
    if (!platform::ReadWholeFile(in, data)) {
        std::fprintf(stderr, "error: cannot read %s: %s\n", in.c_str(), errno != 0 ? std::strerror(errno) : "it cannot be read");
        return 1;
    }
    std::string source, error;
    if (!pksc::Decompile(data.data(), data.size(), scramble ? title.c_str() : "Pelkora", source, error)) {
        std::fprintf(stderr, "%s: error: %s\n", in.c_str(), error.c_str());
        return 1;
    }
    // The source is written as raw bytes with no newline added.
    std::fwrite(source.data(), 1, source.size(), stdout);
    return 0;
}
