#pragma once
// The scenario compiler: source text (UTF-8) in the authors' language to a
// compiled scenario file. The language is described in docs/scenario-language.md.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "tools/pksc/MsdImage.h"

namespace pksc {

struct Diagnostic {
    std::string file;
    int32_t line = 0;
    int32_t column = 0;  // in characters, from 1
    std::string message;

    // "file:line:column: error: message"; without a line "file: error: message",
    // and without a file "error: message".
    std::string Format() const;
};

// Where a command record came from.
struct RecordOrigin {
    std::string file;
    int32_t line = 0;
};

struct CompileResult {
    MsdImage image;
    std::vector<Diagnostic> errors;          // empty on success
    std::vector<RecordOrigin> recordLines;   // one per command record, in order
    bool ok() const { return errors.empty(); }
};

// Reads an included file (a host path); false when it cannot be read.
using SourceReader = std::function<bool(const std::string& path, std::string& text)>;

// Compiles the file at `path` (includes are read relative to the including file).
CompileResult CompileFile(const std::string& path, const SourceReader& reader = {});
// Compiles `text` as if it were the file `name`.
CompileResult CompileText(const std::string& name, const std::string& text, const SourceReader& reader = {});

}  // namespace pksc
