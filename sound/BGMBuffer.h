#pragma once
// Background music: one piece at a time, read whole from the "BGM" archive
// into memory and streamed through an eight-second ring by its worker,
// looping over the whole file or ending, with fades, pause, mute, a level,
// and lowered while a voice plays when the settings ask for it.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CDSound;
class CFileJoin;
class CStreamBuffer;
struct FrameRecord;

class CBGMBuffer {
public:
    enum EFade : int32_t { kFadeNone = 0, kFadeIn = 1, kFadeOut = 2 };
    // The ring holds this much of the piece.
    static constexpr int32_t kRingMs = 8000;

    CBGMBuffer();
    virtual ~CBGMBuffer();
    CBGMBuffer(const CBGMBuffer&) = delete;
    CBGMBuffer& operator=(const CBGMBuffer&) = delete;

    // Starts the worker on the device; without one the player stays silent.
    // False when the worker cannot be started.
    bool Initialize(CDSound* device, CFileJoin* archive);
    void Release();

    // Prepares a piece (Ogg Vorbis); does not play it. False when it cannot be read.
    bool Read(const char* name);
    // Starts the prepared piece from its beginning; false when nothing is prepared.
    bool Play(int32_t fadeInMs, bool loop);
    // Fades out over `fadeOutMs` (then stops), or stops at once.
    void Stop(int32_t fadeOutMs);
    // The piece `name` is playing (names compared without extension and case).
    bool CheckPlaying(const char* name) const;
    // Names equal without their extensions, ignoring case.
    static bool CmpFName(const char* a, const char* b);
    // Preloads a piece for the next Read.
    bool Cache(const char* name);
    // Once per frame: end detection, ducking, finish fade and fades, by the effect step.
    void Move(const FrameRecord& frame);
    // Nested: only the outermost pause and resume act.
    void SetPause(bool pause);
    void SetVolume(int32_t level);
    void SetMute(bool mute);
    // The configuration's switch that lowers the music while a voice plays.
    void SetSmallVolume(bool on) { mSmallVolume = on; }
    // A voice is playing (the music is lowered while it plays when the settings ask for it).
    void SetVoiceFlag(bool on) { mVoiceFlag = on; }
    // Sets the ring's volume from GetPureVolume while the music plays.
    void UpdateVolume();
    // The attenuation of the level, ducking, fade and mute of this moment.
    int32_t GetPureVolume() const;
    // Frees the piece's bytes and forgets its name.
    void StreamClose();

    bool IsPlaying() const { return mPlaying; }
    int32_t GetFadeMode() const { return mFadeMode; }
    // The next Move completes the running fade at once.
    void SetFinishFade() { mFinishFade = true; }
    const char* GetName() const { return mName; }
    bool IsLoop() const { return mLoop; }
    bool HasCache() const { return !mCache.empty(); }
    const char* GetCacheName() const { return mCacheName; }
    int32_t GetDuckedLevel() const { return mDuckedLevel; }
    // The streaming core (tests watch the PCM it writes).
    CStreamBuffer* GetStream() const { return mpStream.get(); }

private:
    int32_t BaseLevel() const;

    CDSound* mpDevice = nullptr;
    CFileJoin* mpArchive = nullptr;
    std::unique_ptr<CStreamBuffer> mpStream;
    char mName[256] = {};
    std::vector<uint8_t> mCache;
    char mCacheName[256] = {};
    bool mPlaying = false;
    bool mLoop = true;
    bool mPaused = false;
    int32_t mPauseCount = 0;
    bool mMute = false;
    int32_t mLevel = 255;
    int32_t mDuckedLevel = 255;
    int32_t mDuckAmount = 0;
    bool mSmallVolume = false;
    bool mVoiceFlag = false;
    int32_t mFadeMode = kFadeNone;
    int32_t mFadeLength = 0;
    int32_t mFadeClock = 0;
    bool mFinishFade = false;
};
