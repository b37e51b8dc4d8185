#pragma once
// Background music: one piece at a time, read whole from the "BGM" archive,
// looping or ending, with fades. This player keeps the music's timing
// (length, fades, loop) on the frame clock; it produces no samples until the
// sound device exists, so every caller sees the states a real device gives.

#include <cstdint>
#include <string>
#include <vector>

class CFileJoin;
struct FrameRecord;

class CBGMBuffer {
public:
    enum EFade : int32_t { kFadeNone = 0, kFadeIn = 1, kFadeOut = 2 };

    CBGMBuffer() = default;
    virtual ~CBGMBuffer() { Release(); }
    CBGMBuffer(const CBGMBuffer&) = delete;
    CBGMBuffer& operator=(const CBGMBuffer&) = delete;

    bool Initialize(CFileJoin* archive);
    void Release();

    // Prepares a piece (Ogg Vorbis); does not play it. False when it cannot be read.
    bool Read(const char* name);
    // Starts the prepared piece from its beginning.
    bool Play(int32_t fadeInMs, bool loop);
    // Fades out over `fadeOutMs` (then stops), or stops at once.
    void Stop(int32_t fadeOutMs);
    // The piece `name` is playing (names compared without extension and case).
    bool CheckPlaying(const char* name) const;
    // Names equal without their extensions, ignoring case.
    static bool CmpFName(const char* a, const char* b);
    // Preloads a piece for the next Read.
    bool Cache(const char* name);
    // Advances the play position by the frame step and fades by the effect step.
    void Move(const FrameRecord& frame);
    void SetPause(bool pause);
    void SetVolume(int32_t level) { mLevel = level; }
    void SetMute(bool mute) { mMute = mute; }
    // A voice is playing (the music is lowered while it plays when the settings ask for it).
    void SetVoiceFlag(bool on) { mVoiceFlag = on; }

    bool IsPlaying() const { return mPlaying; }
    int32_t GetFadeMode() const { return mFadeMode; }
    // The next Move completes the running fade at once.
    void SetFinishFade() { mFinishFade = true; }
    const char* GetName() const { return mName; }
    bool IsLoop() const { return mLoop; }

private:
    // The piece's length in ms from its Ogg Vorbis headers; -1 when it is not one.
    static int64_t LengthOf(const std::vector<uint8_t>& data);

    CFileJoin* mpArchive = nullptr;
    char mName[256] = {};
    std::vector<uint8_t> mCache;
    char mCacheName[256] = {};
    int64_t mLength = 0;    // ms
    int64_t mPosition = 0;  // ms
    bool mPrepared = false;
    bool mPlaying = false;
    bool mLoop = true;
    int32_t mPauseCount = 0;
    bool mMute = false;
    int32_t mLevel = 255;
    int32_t mFadeMode = kFadeNone;
    int32_t mFadeLength = 0;
    int32_t mFadeClock = 0;
    bool mFinishFade = false;
    bool mVoiceFlag = false;
};
