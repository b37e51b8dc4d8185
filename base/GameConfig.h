#pragma once
// What makes one game different from another without rebuilding the engine:
// its title, the signature of its saves, its system sounds and its font.
// Read from "pelkora.ini" ([Game], UTF-8) in the game directory.

#include <string>

struct CGameConfig {
    std::string title;          // Shift-JIS; caption, scrambling key
    std::string saveSignature;  // 32 hexadecimal characters
    std::string systemSE[3];    // Shift-JIS names in the "SE" archive: cancel, decide, focus
    std::string fontFile;       // host path of the message font; empty for the default face

    // The build's defaults.
    static CGameConfig Defaults();
    // Defaults overridden by `gameDir` + "pelkora.ini" where it sets them.
    static CGameConfig Load(const std::string& gameDir);
};
