#pragma once
// The engine's settings file "Novel.ini". The game's own file is read; the
// engine writes into its write directory, and when that is not the game
// directory, the written file overlays the game's own key by key.

#include <cstdint>
#include <array>
#include <string>
#include <vector>

class CSettings {
public:
    // `gameFile` is the game's Novel.ini, `userFile` the one the engine writes
    // (the same path when the game directory is writable).
    void Initialize(const std::string& gameFile, const std::string& userFile);

    // The value of `key` in `section`: the user file's, else the game file's, else `fallback`.
    std::string GetString(const char* section, const char* key, const char* fallback) const;
    // The value parsed as a decimal integer ("%d"); `fallback` when missing or not a number.
    int32_t GetInt(const char* section, const char* key, int32_t fallback) const;
    // Writes into the user file; false when it cannot be written.
    bool WriteString(const char* section, const char* key, const std::string& value) const;
    // Writes many keys with one rewrite of the file: {section, key, value} each.
    bool WriteStrings(const std::vector<std::array<std::string, 3>>& entries) const;

    const std::string& UserFile() const { return mUserFile; }

private:
    std::string mGameFile;
    std::string mUserFile;
};
