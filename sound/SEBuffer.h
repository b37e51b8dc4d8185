#pragma once
// Sound effects: each file decoded whole, once, into a buffer kept in a
// 256-entry cache by name; every playing instance is a duplicate of that
// buffer on its own channel (1..256), with its own level, loop, fades and
// pause. Unused decoded sounds live about ten seconds.

#include <cstddef>
#include <cstdint>
#include <vector>

class CDSound;
class CDSoundBuffer;
class CFileJoin;

class CSEBuffer {
public:
    static constexpr int32_t kChannels = 256;
    static constexpr int32_t kCacheEntries = 256;
    // Names of this many bytes or more are refused: the save data keeps 32-byte names.
    static constexpr int32_t kNameSize = 32;
    enum EFade : int32_t { kFadeNone = 0, kFadeIn = 1, kFadeOut = 2 };

    CSEBuffer() = default;
    virtual ~CSEBuffer() { Release(); }
    CSEBuffer(const CSEBuffer&) = delete;
    CSEBuffer& operator=(const CSEBuffer&) = delete;

    bool Initialize(CDSound* device, CFileJoin* archive);
    void Release();

    // A channel (1..256) holding the named sound, not yet playing; 0 when it cannot be read.
    int32_t Read(const char* name);
    // Plays the channel from its start; false for a channel that is not allocated.
    bool Play(int32_t channel, int32_t fadeInMs, bool loop);
    // Read, then Play once; the channel frees itself when the sound has ended.
    int32_t PlayAutoFree(const char* name, int32_t fadeInMs);
    // Fades out over `fadeOutMs` and then stops, or stops at once; the channel stays allocated.
    void Stop(int32_t channel, int32_t fadeOutMs);
    // The channel is playing; false for a channel outside 1..256 or a free one.
    bool IsPlay(int32_t channel) const;
    int32_t GetFadeMode(int32_t channel) const;
    // The channel's next Move completes its fade at once.
    void FinishFade(int32_t channel);
    void Free(int32_t channel);
    void SetVolume(int32_t level);
    void SetMute(bool mute);
    void UpdateVolume();
    void SetPause(bool pause);
    // Once per frame: end detection, auto-free, fades, and the cache clean-up.
    void Move(int32_t frameMs);

    // For the save data: per channel, its sound's name, and its playing and loop flags.
    const char* GetChannelName(int32_t channel) const;
    bool IsLoop(int32_t channel) const;
    bool IsAllocated(int32_t channel) const;
    int32_t GetLevel(int32_t channel) const;
    // The cache entry holding `name` and its reference count, -1 when none (tests).
    int32_t FindCache(const char* name) const;
    int32_t GetCacheRefs(int32_t entry) const;
    int32_t GetCacheCount() const;
    // Decodes a whole Ogg Vorbis file into 16-bit little-endian PCM of its own
    // format. False for anything that is not a usable file, for a stated
    // length of 0 or below or past the limit, and on a decoding error.
    static bool OggDecode(const uint8_t* data, size_t size, int32_t& channels, int32_t& rate,
                          std::vector<uint8_t>& pcm);
    // The device volume the channel's buffer was last given.
    int32_t GetBufferVolume(int32_t channel) const;

private:
    struct Entry {
        char name[kNameSize] = {};
        int32_t refs = 0;
        CDSoundBuffer* buffer = nullptr;
    };
    struct Channel {
        CDSoundBuffer* buffer = nullptr;
        int32_t entry = -1;
        bool autoFree = false;
        int32_t level = 255;
        bool playing = false;
        bool loop = false;
        int32_t fadeMode = kFadeNone;
        int32_t fadeLength = 0;
        int32_t fadeClock = 0;
        uint32_t savedStatus = 0;
        bool finishFade = false;
    };
    // The channel's record when it is allocated, else null.
    Channel* Get(int32_t channel);
    const Channel* Get(int32_t channel) const;
    bool Decode(const char* name, Entry& entry);
    void ApplyVolume(Channel& c);

    CDSound* mpDevice = nullptr;
    CFileJoin* mpArchive = nullptr;
    Entry mCache[kCacheEntries];
    Channel mChannels[kChannels];
    bool mMute = false;
    int32_t mMaster = 255;
    int32_t mPauseCount = 0;
    bool mPaused = false;
    int32_t mCleanupClock = 0;
};
