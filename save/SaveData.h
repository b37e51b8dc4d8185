#pragma once
// Everything the engine keeps beyond a scene: the configuration, the
// interpreter's variables and resource slots, the read-text flags, the
// gallery flags and the switches of the settings file.

#include <cstdint>
#include <vector>

class CDIBImage;
class CDIBSprite;

// The configuration record, stored as these 32 bytes at the end of CONFIG.SAV.
struct SaveConfigRecord {
    int32_t fullScreen = 0;   // 0 window, 1 full screen
    int32_t skipMode = 1;     // 1 skip only read text, 0 skip everything
    int32_t textSpeed = 128;  // 0..255
    int32_t autoSpeed = 128;  // 0..255
    uint8_t bgmOn = 1;
    uint8_t seOn = 1;
    uint8_t voiceOn = 1;
    uint8_t reserved = 0;
    int32_t bgmVolume = 128;  // 0..255
    int32_t seVolume = 128;
    int32_t voiceVolume = 128;
};
static_assert(sizeof(SaveConfigRecord) == 32, "the configuration record is stored as is");

// One speaking character's switches of the settings file.
struct CharacterConfig {
    uint8_t voiceOn = 1;
    uint8_t a = 255, r = 255, g = 255, b = 255;  // message-text colour
};

// The [ConfigEx] switches and the per-character sections of Novel.ini.
struct ConfigEx {
    bool noneEffect = false;
    int32_t frameSpeed = 1;
    bool altAndEnter = false;
    bool systemSE = true;
    bool nonePause = false;
    bool bgmSmallVolume = false;
    CharacterConfig characters[256];
    int32_t characterCount = 256;
    int32_t currentCharacter = 0;
};

// A selection-screen item defined by the scenario.
struct SelectItem {
    char partsName[64] = {};
    int32_t typeData[5] = {};
    char hitMapName[64] = {};
    int32_t hitNumber = 0;
    int32_t x = 0, y = 0;
    uint8_t enabled = 0;
    int32_t keyNav[5] = {};  // control ids for Up, Down, Left, Right, Tab
};

// Read-text flags of one scenario file.
struct KidokuRecord {
    char name[64] = {};          // the scenario name up to its first '.'
    std::vector<uint8_t> bits;   // bit k: message k has been shown; empty while the record is free
};

class CSaveData {
public:
    static constexpr int32_t kVarCount = 2000;
    static constexpr int32_t kGameVarCount = 1000;  // 0..999 are saved with a game
    static constexpr int32_t kStrVarCount = 256;
    static constexpr int32_t kStrVarSize = 64;
    static constexpr int32_t kSlotCount = 256;
    static constexpr int32_t kKidokuRecords = 1000;
    static constexpr int32_t kStateSize = 1 << 20;
    static constexpr int32_t kThumbWidth = 160, kThumbHeight = 120;
    static constexpr int32_t kCGChars = 20, kCGPages = 100, kCGEntries = 20, kSceneEntries = 20;

    CSaveData();
    virtual ~CSaveData();
    CSaveData(const CSaveData&) = delete;
    CSaveData& operator=(const CSaveData&) = delete;

    // Sets every member to its default and allocates the state buffer. False
    // when memory runs short.
    virtual bool Initialize();
    // Frees the state buffer, the thumbnail, the image slots' sprites and the read-text flags. Safe to repeat.
    virtual void Release();

    // Reads and writes the [ConfigEx] switches and the character sections of the settings file.
    bool ReadConfigEx();
    bool WriteConfigEx();

    // Writes the configuration and the read-text flags (CONFIG.SAV). Nothing
    // is written yet: the flags live in memory for the run. Always true.
    bool SaveConfig();
    // Reads save slot `slot` into the save data. Until slot files exist, the
    // interpreter-state buffer is the one saved game: true when it holds a
    // snapshot, which stays as the last load point wrote it.
    bool LoadGame(int32_t slot);
    // A slot's header: its subtitle (64 bytes), a new thumbnail and the file
    // time, each only when asked for. The outputs are cleared; false while no
    // slot exists.
    bool GetSubTitle(int32_t slot, char* subtitle, CDIBImage** thumbnail, uint64_t* fileTime);

    // Sets the current scenario name (the key of the read-text flags); cut to 255 bytes.
    void SetSnrName(const char* name);
    const char* GetSnrName() const { return mSnrName; }
    // Has message `k` of the current scenario been shown? Makes the scenario's record if missing.
    bool CheckKidokuFlag(int32_t k);
    void SetKidokuFlag(int32_t k);
    // The record of `name` (cut at its first '.'), made in the first free place if missing; null when all are used.
    KidokuRecord* SearchKidokuBuff(const char* name);
    // Grows the record's bit array so that it covers bit `k`.
    void SetupKidoku(KidokuRecord* record, int32_t k);

    // Integer variable `index` (0..1999); out-of-range reads give 0 and writes are ignored.
    int32_t GetVar(int32_t index) const { return index >= 0 && index < kVarCount ? mVars[index] : 0; }
    void SetVar(int32_t index, int32_t value) {
        if (index >= 0 && index < kVarCount) mVars[index] = value;
    }
    int32_t* Vars() { return mVars; }
    // String variable `index` (0..255), 64 bytes; null outside the range.
    char* StrVar(int32_t index) { return index >= 0 && index < kStrVarCount ? mStrVars[index] : nullptr; }

    SaveConfigRecord& Config() { return mConfig; }
    ConfigEx& ConfigExt() { return mConfigEx; }
    const ConfigEx& ConfigExt() const { return mConfigEx; }

    CDIBSprite*& ImageSlot(int32_t i) { return mImageSlots[i & 0xFF]; }
    char* BGMList(int32_t i) { return mBGMList[i & 0xFF]; }
    int32_t& SESlot(int32_t i) { return mSESlots[i & 0xFF]; }
    char* VoiceList(int32_t i) { return mVoiceList[i & 0xFF]; }
    char* SubTitle() { return mSubTitle; }
    SelectItem& SelectItemAt(int32_t i) { return mSelectItems[i & 0xFF]; }
    int32_t& ThumbnailMode() { return mThumbMode; }
    uint8_t* ThumbnailParam() { return mThumbParam; }
    CDIBImage* Thumbnail() const { return mpThumbnail; }

    // The interpreter-state buffer (1 MiB) and its used size.
    uint8_t* StateBuffer() { return mState.data(); }
    int32_t& StateSize() { return mStateSize; }

    uint8_t& ReplayFlag() { return mReplay; }

    const std::vector<KidokuRecord>& KidokuTable() const { return mKidoku; }

private:
    SaveConfigRecord mConfig;
    CDIBImage* mpThumbnail = nullptr;
    int32_t mThumbMode = 0;
    uint8_t mThumbParam[64] = {};
    int32_t mVars[kVarCount] = {};
    char mStrVars[kStrVarCount][kStrVarSize] = {};
    CDIBSprite* mImageSlots[kSlotCount] = {};
    char mBGMList[kSlotCount][64] = {};
    int32_t mSESlots[kSlotCount] = {};
    char mVoiceList[kSlotCount][64] = {};
    char mSubTitle[64] = {};
    SelectItem mSelectItems[kSlotCount];
    std::vector<uint8_t> mState;
    int32_t mStateSize = 0;
    char mSnrName[256] = {};
    std::vector<KidokuRecord> mKidoku;
    uint8_t mCGFlags[kCGChars][kCGPages][kCGEntries] = {};
    uint8_t mSceneFlags[kCGChars][kSceneEntries] = {};
    uint8_t mReplay = 0;
    ConfigEx mConfigEx;
};
