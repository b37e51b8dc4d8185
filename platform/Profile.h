#pragma once
// Settings files with the semantics of the classic private-profile (INI)
// calls: sections and keys are found without regard to case, a missing value
// gives the caller's default, and writing one key keeps every other line of
// the file as it was. Values are bytes (Shift-JIS stays Shift-JIS).

#include <string>
#include <vector>

namespace platform {

// The value of `key` in `[section]`, or `fallback` when the file, section or
// key is missing. Surrounding blanks are removed, as are a pair of matching
// quotes around the whole value.
std::string ReadProfileString(const std::string& path, const std::string& section,
                              const std::string& key, const std::string& fallback);
// Sets `key` in `[section]`, adding the section or key when missing. The file
// is rewritten atomically. False when it cannot be written.
bool WriteProfileString(const std::string& path, const std::string& section,
                        const std::string& key, const std::string& value);

struct ProfileEntry {
    std::string section, key, value;
};
// Sets every entry, in order, with one rewrite of the file.
bool WriteProfileStrings(const std::string& path, const std::vector<ProfileEntry>& entries);

}  // namespace platform
