#pragma once
// Runs a tool of the build tree and returns its exit status.

#include <sys/wait.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace pktest {

// Quotes `arg` for the shell.
inline std::string ShellQuote(const std::string& arg) {
    std::string out = "'";
    for (char c : arg) {
        if (c == '\'') {
            out += "'\\''";
        } else {
            out += c;
        }
    }
    return out + "'";
}

// Runs `program` with `args`, its output discarded; the exit status, or -1.
inline int RunTool(const std::string& program, const std::vector<std::string>& args, std::string* output = nullptr,
                   const std::string& outputFile = std::string()) {
    std::string cmd = ShellQuote(program);
    for (const std::string& a : args) cmd += " " + ShellQuote(a);
    cmd += output && !outputFile.empty() ? " >" + ShellQuote(outputFile) + " 2>&1" : " >/dev/null 2>&1";
    const int status = std::system(cmd.c_str());
    if (output && !outputFile.empty()) {
        *output = std::string();
        if (FILE* f = std::fopen(outputFile.c_str(), "rb")) {
            char buf[4096];
            size_t n;
            while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) output->append(buf, n);
            std::fclose(f);
        }
    }
    return status >= 0 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace pktest
