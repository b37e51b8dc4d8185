// pksc on arbitrary bytes: as a scenario file, every file the engine reads
// must decompile to source that compiles back to the same bytes; as source
// text, the compiler must report or compile without fault.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "scenario/SnrBuffer.h"
#include "tools/pksc/Compiler.h"
#include "tools/pksc/Decompiler.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CSnrBuffer buf;
    if (buf.ReadData("FUZZ", data, size, "Pelkora")) {
        std::string source, error;
        if (!pksc::Decompile(data, size, "Pelkora", source, error)) __builtin_trap();
        const pksc::CompileResult again = pksc::CompileText("fuzz.txt", source);
        if (!again.ok()) __builtin_trap();
        const bool plain = size >= snr::kMagicSize && std::string(reinterpret_cast<const char*>(data), 16) == snr::kMagic;
        if (again.image.Build(plain ? nullptr : "Pelkora") != std::vector<uint8_t>(data, data + size)) __builtin_trap();
        return 0;
    }
    // Included files are never found: only the text itself is compiled.
    const pksc::CompileResult r = pksc::CompileText(
        "fuzz.txt", std::string(reinterpret_cast<const char*>(data), size),
        [](const std::string&, std::string&) { return false; });
    if (r.ok()) (void)r.image.Build(nullptr);
    return 0;
}
