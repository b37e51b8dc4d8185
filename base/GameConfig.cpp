/*
 * Builds the game's configuration by starting from the build defaults and letting each [Game] key
 * present in pelkora.ini replace its value. The title and the three system sounds are converted
 * from UTF-8 to Shift-JIS, and the font path is joined to the game directory.
 */
#include "base/GameConfig.h"

#include <cctype>

#include "platform/Profile.h"
#include "platform/Text.h"

CGameConfig CGameConfig::Defaults() {
    CGameConfig c;
    c.title = "Pelkora";
    c.saveSignature = "50454c4b4f52412d534156452d763121";
    return c;
}

CGameConfig CGameConfig::Load(const std::string& gameDir) {
    CGameConfig c = Defaults();
    const std::string file = gameDir + "pelkora.ini";
    static constexpr const char kMissing[] = "\x01";
    auto get = [&](const char* key, std::string& out, bool toSjis) {
        const std::string v = platform::ReadProfileString(file, "Game", key, kMissing);
        // Only an absent key keeps the default; a key that is present but empty still overwrites
        // it.
        if (v == kMissing) return;
        out = toSjis ? platform::Utf8ToSjisLossy(v) : v;
    };
    get("Title", c.title, true);
    std::string sig = c.saveSignature;
    get("SaveSignature", sig, false);
    bool hex = sig.size() == 32;
    for (char ch : sig) hex = hex && std::isxdigit(static_cast<unsigned char>(ch));
    // A signature that is not 32 hexadecimal characters would never match a save; keep the default.
    if (hex) c.saveSignature = sig;
    get("SystemSECancel", c.systemSE[0], true);
    get("SystemSEDecide", c.systemSE[1], true);
    get("SystemSEFocus", c.systemSE[2], true);
    std::string font;
    get("Font", font, false);
    // A font path beginning with '/' is kept as it is; an empty or missing key leaves fontFile
    // empty.
    if (!font.empty()) c.fontFile = font[0] == '/' ? font : gameDir + font;
    return c;
}
