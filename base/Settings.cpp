/*
 * Reads keys from a user settings file layered over the game's own file, and writes only to the
 * user file. Initialize must set both paths before any read or write.
 */
#include "base/Settings.h"

#include <cstdio>
#include <cstdlib>

#include "platform/Profile.h"

void CSettings::Initialize(const std::string& gameFile, const std::string& userFile) {
    mGameFile = gameFile;
    mUserFile = userFile;
}

std::string CSettings::GetString(const char* section, const char* key, const char* fallback) const {
    // A marker no real value contains tells "missing" apart from "empty".
    static constexpr const char kMissing[] = "\x01missing\x01";
    // When both paths are the same, a single lookup in the game file is enough; otherwise a key
    // present in the user file, even an empty one, wins over the game file.
    if (mUserFile != mGameFile) {
        std::string v = platform::ReadProfileString(mUserFile, section, key, kMissing);
        if (v != kMissing) return v;
    }
    return platform::ReadProfileString(mGameFile, section, key, fallback);
}

int32_t CSettings::GetInt(const char* section, const char* key, int32_t fallback) const {
    // The empty fallback makes a missing key fail the parse as well; e.g. "12abc" gives 12, while
    // "abc" gives `fallback`.
    const std::string v = GetString(section, key, "");
    int32_t value = 0;
    // Like "%d": leading blanks and a sign, then digits; trailing text is ignored.
    if (std::sscanf(v.c_str(), "%d", &value) != 1) return fallback;
    return value;
}

bool CSettings::WriteString(const char* section, const char* key, const std::string& value) const {
    return platform::WriteProfileString(mUserFile, section, key, value);
}

bool CSettings::WriteStrings(const std::vector<std::array<std::string, 3>>& entries) const {
    std::vector<platform::ProfileEntry> list;
    list.reserve(entries.size());
    for (const auto& e : entries) list.push_back({e[0], e[1], e[2]});
    return platform::WriteProfileStrings(mUserFile, list);
}
