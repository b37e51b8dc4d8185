#pragma once
// Everything the engine keeps beyond a scene: the configuration, the
// interpreter's variables and resource slots, the read-text flags, the
// gallery flags and the switches of the settings file.

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class CDIBImage;
class CDIBSprite;
class CSnrBuffer;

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

// The files' fixed sizes. A slot file is the signature, the main block of
// kSlotBlockBase + N bytes (N: the thumbnail's pixel bytes), the state's size
// B and B scrambled bytes; CONFIG.SAV is 4000 bytes of global variables, the
// record count, the read-text records and kConfigTail bytes of flags and the
// configuration record.
namespace savefile {
constexpr int32_t kSignature = 32;
constexpr int32_t kSlotBlockBase = 78642;
constexpr int64_t kSlotMinSize = 78678;
constexpr int32_t kMaxThumbWidth = 800, kMaxThumbHeight = 600;
constexpr int64_t kMaxState = 1 << 20;
constexpr int64_t kSlotMaxSize = kSlotMinSize + int64_t{kMaxThumbWidth} * kMaxThumbHeight * 4 + kMaxState;
// Offsets of the slot file's fields; those after the pixels move by N.
constexpr int32_t kOffBlockSize = 32, kOffSubTitle = 36, kOffThumbBytes = 100, kOffThumbWidth = 104,
                  kOffThumbHeight = 108, kOffPixels = 112;
constexpr int32_t kOffVars = 112, kOffSnrName = 4112, kOffStrVars = 4368, kOffImageSlots = 20752,
                  kOffBGMList = 37136, kOffBGMName = 53520, kOffBGMPlaying = 53584, kOffBGMLoop = 53585,
                  kOffSESlots = 53586, kOffVoiceList = 62290, kOffStateSize = 78674, kOffState = 78678;
constexpr int32_t kSERecord = 34, kSENameSize = 32, kNameField = 64;
constexpr int32_t kConfigRecordName = 256;
constexpr int32_t kConfigTail = 40432;
constexpr int64_t kConfigMinSize = 4004 + kConfigTail;
constexpr int32_t kFirstGlobalVar = 1000;
}  // namespace savefile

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
    static constexpr int32_t kSaveSlots = 100;  // GAME00.SAV .. GAME99.SAV; slot 0 is the quick save

    CSaveData();
    virtual ~CSaveData();
    CSaveData(const CSaveData&) = delete;
    CSaveData& operator=(const CSaveData&) = delete;

    // Reads the gallery lists, allocates the state buffer and the thumbnail,
    // removes leftover temporary files from SAVE and reads CONFIG.SAV
    // (defaults when it is missing or refused; a refused one in the write
    // directory is kept aside as CONFIG.SAV.bad and reported once). False
    // when memory runs short.
    virtual bool Initialize();
    // Waits for the configuration writer and ends it, then frees the state
    // buffer, the thumbnail, the image slots' sprites and the read-text flags.
    // Safe to repeat.
    virtual void Release();

    // Reads and writes the [ConfigEx] switches and the character sections of the settings file.
    bool ReadConfigEx();
    bool WriteConfigEx();

    // Writes CONFIG.SAV now, after any queued background write; true only
    // when the file is durable.
    bool SaveConfig();
    // Builds CONFIG.SAV's bytes here and hands them to the writer thread
    // (a load point must not hold the frame). A queued, unwritten request is
    // replaced. A failed background write keeps the old file and is reported
    // by CheckWriteFailure.
    bool PostConfig();
    // Blocks until the writer thread is idle.
    void FlushConfig();
    // Shows the write-failure box once for background writes that failed
    // since the last call; the main thread calls it every frame.
    void CheckWriteFailure();
    // The box of a save the player asked for that failed.
    static void ReportWriteFailure();
    // Reads CONFIG.SAV; false (nothing changed) when it is missing or refused.
    bool LoadConfig();

    // Writes slot `slot` (0..99); true only when the file is durable.
    bool SaveGame(int32_t slot);
    // Reads slot `slot` into the save data and restarts its music and sounds.
    // A missing or invalid file changes nothing and gives false.
    bool LoadGame(int32_t slot);
    // A slot's header: its subtitle (64 bytes), a new thumbnail and the file
    // time (seconds since 1970), each only when asked for. The outputs are
    // cleared first; false for a missing or invalid slot.
    bool GetSubTitle(int32_t slot, char* subtitle, CDIBImage** thumbnail, uint64_t* fileTime);
    // Draws the next save's 160 × 120 thumbnail from `source` by the thumbnail mode.
    bool CreateSaveSum(CDIBImage* source);
    // The slot file's bytes as SaveGame writes them (tests and benchmarks).
    bool BuildSlotBytes(std::vector<uint8_t>& out);
    // CONFIG.SAV's bytes as SaveConfig writes them.
    bool BuildConfigBytes(std::vector<uint8_t>& out) const;
    // Checks a slot file's bytes and takes them in; false (nothing changed) when refused.
    bool LoadSlotBytes(const uint8_t* data, size_t size);
    // Checks CONFIG.SAV's bytes and takes them in; false (nothing changed) when refused.
    bool LoadConfigBytes(const uint8_t* data, size_t size);
    // XORs `size` bytes with the state's key stream of `title` (its own inverse).
    static void Scramble(uint8_t* data, size_t size, const char* title);

    // Where the files are: SAVE in the write directory (found ignoring case;
    // "SAVE" when missing), made with its parents on demand.
    std::string SaveDirectory() const;
    bool MakeSaveDirectory() const;
    // The existing file `name` for reading: the write directory's SAVE, then
    // the game directory's; false when neither has it.
    bool FindReadFile(const char* name, std::string& path) const;
    // The file `name` is written to: an existing one in the write directory's
    // SAVE whose name differs only in case, else SAVE/name.
    std::string WriteFilePath(const char* name) const;
    static std::string SlotFileName(int32_t slot);

    // Reads the gallery lists "CGLIST" and "SCENELIST"; false when missing.
    bool ReadCGList();
    bool ReadSceneList();
    // Fills one list, emptied first, from a reader holding the file (an empty reader leaves it empty).
    void ReadCGList(CSnrBuffer& reader);
    void ReadSceneList(CSnrBuffer& reader);
    // Marks the first listed CG / scene of this file name seen.
    void SetCGFlag(const char* name);
    void SetSceneFlag(const char* name);
    int32_t GetCGPageCount(int32_t chara) const;
    // Name `entry` of a CG page, "" outside the list.
    const char* GetCGName(int32_t chara, int32_t page, int32_t entry) const;
    int32_t GetSceneCount(int32_t chara) const;
    const char* GetSceneName(int32_t chara, int32_t entry) const;
    uint8_t& CGFlag(int32_t chara, int32_t page, int32_t entry) {
        return mCGFlags[chara % kCGChars][page % kCGPages][entry % kCGEntries];
    }
    uint8_t& SceneFlag(int32_t chara, int32_t entry) { return mSceneFlags[chara % kCGChars][entry % kSceneEntries]; }

    // Sets the current scenario name (the key of the read-text flags); cut to 255 bytes.
    void SetSnrName(const char* name);
    const char* GetSnrName() const { return mSnrName; }
    // Has message `k` of the current scenario been shown? Makes the scenario's record if missing.
    bool CheckKidokuFlag(int32_t k);
    void SetKidokuFlag(int32_t k);
    // The record of `name` (cut at its first '.'), made in the first free place if missing; null when all are used.
    KidokuRecord* SearchKidokuBuff(const char* name);
    // Grows the record's bit array so that it covers bit `k`; false when it cannot.
    bool SetupKidoku(KidokuRecord* record, int32_t k);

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
    void StopWriter();
    void WriterLoop();
    void RemoveLeftovers() const;
    bool ReadListFile(const char* name, void (CSaveData::*take)(CSnrBuffer&));
    // A refused CONFIG.SAV in the write directory becomes CONFIG.SAV.bad, and the player is told.
    void KeepRefusedConfig();
    // Reads the file whole when its size is within [minSize, maxSize].
    bool ReadChecked(const char* name, int64_t minSize, int64_t maxSize, std::vector<uint8_t>& data,
                     std::string* path = nullptr) const;
    bool WriteSaveFile(const char* name, const std::vector<uint8_t>& bytes) const;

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

    // The gallery lists (2.5 MB, kept off the stack of a save data there).
    struct GalleryLists {
        char cg[kCGChars][kCGPages][kCGEntries][64] = {};
        int32_t pages[kCGChars] = {};
        char scenes[kCGChars][kSceneEntries][64] = {};
        int32_t sceneCount[kCGChars] = {};
    };
    std::unique_ptr<GalleryLists> mpLists;

    // The configuration writer: one thread, one queued request (path and
    // bytes it owns). It touches nothing else of the save data.
    std::thread mWriter;
    std::mutex mWriterLock;
    std::condition_variable mWriterWake, mWriterIdle;
    bool mWriterStop = false, mWriterBusy = false, mHasRequest = false, mWriteFailed = false;
    std::string mRequestPath;
    std::vector<uint8_t> mRequestBytes;
    bool mConfigRefused = false;  // the last LoadConfig found a file and refused it
};
