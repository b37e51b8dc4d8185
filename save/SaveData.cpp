/*
 * Keeps the save-side state: a state buffer, a thumbnail image, picture slots taken from the
 * sprite cache, the extended settings and one kidoku bit record per scenario name. Initialize
 * calls Release first and then builds all of it; Release undoes it and can be called again. Kidoku
 * flags are keyed by the name set through SetSnrName. Each check or set finds or claims that
 * name's record, grows its bytes to cover the message number, then reads or sets one bit.
 * ReadConfigEx and WriteConfigEx go through the main window's settings, so gpMainWindow must exist
 * when they run.
 */
#include "save/SaveData.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "base/MainWindow.h"
#include "base/Trace.h"
#include "graphics/image/DIBImage.h"
#include "graphics/sprite/SpriteCache.h"
#include "platform/Sjis.h"

CSaveData::CSaveData() = default;

CSaveData::~CSaveData() { Release(); }

bool CSaveData::Initialize() {
    PK_TRACE();
    Release();
    ReadCGList();
    ReadSceneList();
    try {
        // Both buffers start zeroed. An allocation failure releases what was set up and fails
        // Initialize.
        mState.assign(kStateSize, 0);
        mKidoku.assign(kKidokuRecords, KidokuRecord{});
    } catch (const std::bad_alloc&) {
        Release();
        return false;
    }
    mStateSize = 0;
    mpThumbnail = new CDIBImage;
    if (!mpThumbnail->Create(kThumbWidth, kThumbHeight)) {
        Release();
        return false;
    }
    mThumbMode = 0;
    const int32_t minusOne = -1;
    std::memset(mThumbParam, 0, sizeof mThumbParam);
    // mThumbParam starts zeroed, with its first four bytes set to -1, all bits one.
    std::memcpy(mThumbParam, &minusOne, sizeof minusOne);
    // The single-instance lock keeps every other writer away: what matches
    // the temporary pattern is left over from a crash.
    RemoveLeftovers();
    if (!LoadConfig()) {
        // A config that LoadConfig refuses is replaced by a default-built record before
        // KeepRefusedConfig runs.
        mConfig = SaveConfigRecord{};
        KeepRefusedConfig();
    }
    // This is set after the config is loaded, so WriteConfigEx writes all 256 character sections.
    mConfigEx.characterCount = 256;
    mConfigEx.currentCharacter = 0;
    return true;
}

void CSaveData::Release() {
    PK_TRACE();
    StopWriter();
    mState.clear();
    mState.shrink_to_fit();
    mStateSize = 0;
    delete mpThumbnail;
    mpThumbnail = nullptr;
    // The image slots' pictures go back to the sprite cache; a second
    // Release finds none and needs no window.
    for (CDIBSprite*& slot : mImageSlots) {
        if (!slot) continue;
        // With no main window or no cache, the slot is only set to null.
        if (CSpriteCache* cache = gpMainWindow ? gpMainWindow->GetSpriteCache() : nullptr) cache->Free(slot);
        slot = nullptr;
    }
    for (KidokuRecord& r : mKidoku) {
        r.bits.clear();
        r.bits.shrink_to_fit();
        r.name[0] = 0;
    }
    mKidoku.clear();
}

bool CSaveData::ReadConfigEx() {
    PK_TRACE();
    const CSettings& ini = gpMainWindow->GetSettings();
    mConfigEx.noneEffect = ini.GetInt("ConfigEx", "NoneEffect", 0) != 0;
    // 0 is the option screen's "slow" and survives a restart; below it means the same.
    mConfigEx.frameSpeed = ini.GetInt("ConfigEx", "FrameSpeed", 1);
    // Only negatives are raised to 0; larger values are kept.
    if (mConfigEx.frameSpeed < 0) mConfigEx.frameSpeed = 0;
    mConfigEx.altAndEnter = ini.GetInt("ConfigEx", "AltAndEnter", 0) != 0;
    mConfigEx.systemSE = ini.GetInt("ConfigEx", "SystemSE", 1) != 0;
    mConfigEx.nonePause = ini.GetInt("ConfigEx", "NonePause", 0) != 0;
    mConfigEx.bgmSmallVolume = ini.GetInt("ConfigEx", "BGMSmallVolume", 0) != 0;
    for (int32_t i = 0; i < 256; ++i) {
        char section[16];
        std::snprintf(section, sizeof section, "char%03d", i);
        CharacterConfig& c = mConfigEx.characters[i];
        c.voiceOn = ini.GetInt(section, "voice", 1) != 0 ? 1 : 0;
        const std::string color = ini.GetString(section, "color", "255,255,255,255");
        int a = 255, r = 255, g = 255, b = 255;
        // A colour that does not parse as four numbers keeps white.
        if (std::sscanf(color.c_str(), "%d,%d,%d,%d", &a, &r, &g, &b) != 4) a = r = g = b = 255;
        c.a = static_cast<uint8_t>(a);
        c.r = static_cast<uint8_t>(r);
        c.g = static_cast<uint8_t>(g);
        c.b = static_cast<uint8_t>(b);
    }
    return true;
}

bool CSaveData::WriteConfigEx() {
    PK_TRACE();
    auto num = [](int32_t v) { return std::to_string(v); };
    // One rewrite of the settings file for all of them.
    std::vector<std::array<std::string, 3>> entries = {
        {"ConfigEx", "NoneEffect", num(mConfigEx.noneEffect)},
        {"ConfigEx", "FrameSpeed", num(mConfigEx.frameSpeed)},
        {"ConfigEx", "AltAndEnter", num(mConfigEx.altAndEnter)},
        {"ConfigEx", "SystemSE", num(mConfigEx.systemSE)},
        {"ConfigEx", "NonePause", num(mConfigEx.nonePause)},
        {"ConfigEx", "BGMSmallVolume", num(mConfigEx.bgmSmallVolume)},
    };
    // The count is clamped to 0..256: 300 writes 256 sections, and -5 writes none.
    const int32_t count = mConfigEx.characterCount < 0 ? 0 : mConfigEx.characterCount > 256 ? 256 : mConfigEx.characterCount;
    for (int32_t i = 0; i < count; ++i) {
        char section[16], color[64];
        std::snprintf(section, sizeof section, "char%03d", i);
        const CharacterConfig& c = mConfigEx.characters[i];
        std::snprintf(color, sizeof color, "%d,%d,%d,%d", c.a, c.r, c.g, c.b);
        entries.push_back({section, "voice", num(c.voiceOn)});
        entries.push_back({section, "color", color});
    }
    return gpMainWindow->GetSettings().WriteStrings(entries);
}

void CSaveData::SetSnrName(const char* name) {
    PK_TRACE();
    platform::SjisCopyCut(mSnrName, sizeof mSnrName, name ? name : "");
}

KidokuRecord* CSaveData::SearchKidokuBuff(const char* name) {
    PK_TRACE();
    if (!name || mKidoku.empty()) return nullptr;
    // The key is the name up to its first '.', cut to the record's 63 bytes.
    char key[64];
    // "opening.snr" gives the key "opening", and a name that starts with '.' gives an empty key.
    size_t n = 0;
    while (name[n] != 0 && name[n] != '.') ++n;
    std::string cut(name, n);
    platform::SjisCopyCut(key, sizeof key, cut.c_str());
    for (KidokuRecord& r : mKidoku) {
        // Only records with bits in use can match; the lengths must agree before the case-blind
        // comparison.
        if (!r.bits.empty() && std::strlen(r.name) == std::strlen(key) && platform::SjisCompareNoCase(r.name, key) == 0)
            return &r;
    }
    for (KidokuRecord& r : mKidoku) {
        // Otherwise the first record without bits is claimed by copying the key. It still looks
        // free until SetupKidoku gives it bytes, so a failed setup leaves it claimable again.
        if (r.bits.empty()) {
            std::memcpy(r.name, key, sizeof key);
            return &r;
        }
    }
    return nullptr;
}

bool CSaveData::SetupKidoku(KidokuRecord* record, int32_t k) {
    PK_TRACE();
    if (!record || k < 0) return false;
    // A new record starts with 1024 bytes; growth is to whole kilobytes with
    // one spare, so it is rare (1126 bytes needed -> 2048). 64-bit sizes:
    // the largest message number cannot overflow them.
    const uint64_t needed = static_cast<uint64_t>(k) / 8 + 1;
    // A new record starts from 1024 bytes; message 0 on it allocates 1024 zero bytes.
    uint64_t size = record->bits.empty() ? 1024 : record->bits.size();
    // A need of exactly 2048 bytes (k 16383) grows a 1024-byte record to 3072.
    if (size < needed) size = needed / 1024 * 1024 + 1024;
    if (size == record->bits.size()) return true;
    try {
        // New bytes are zero, so messages never set read as unread.
        record->bits.resize(static_cast<size_t>(size), 0);
    } catch (const std::bad_alloc&) {
        return false;
    } catch (const std::length_error&) {
        return false;
    }
    return true;
}

bool CSaveData::CheckKidokuFlag(int32_t k) {
    PK_TRACE();
    if (k < 0) return false;
    KidokuRecord* r = SearchKidokuBuff(mSnrName);
    // A check also claims and sizes the record, so a check alone gives the scenario its bytes.
    if (!r || !SetupKidoku(r, k)) return false;
    // The flag is bit k%8 of byte k/8, counted from the lowest bit: message 13 is byte 1, mask
    // 0x20.
    return (r->bits[static_cast<size_t>(k) / 8] >> (k % 8)) & 1;
}

void CSaveData::SetKidokuFlag(int32_t k) {
    PK_TRACE();
    if (k < 0) return;
    KidokuRecord* r = SearchKidokuBuff(mSnrName);
    if (!r || !SetupKidoku(r, k)) return;
    r->bits[static_cast<size_t>(k) / 8] |= static_cast<uint8_t>(1u << (k % 8));
}
