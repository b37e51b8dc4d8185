#pragma once
// The sound device of the players: buffers of 16-bit PCM in each sound's own
// format, looping or one-shot play, a volume in hundredths of a decibel, and
// position notifications for the streaming players. One device for the run,
// made by the host and handed to every player.

#include <cstdint>
#include <memory>

// The attenuation, in hundredths of a decibel, of a volume level: every
// player's (and the movie player's) one table. Levels are clamped to 0..255:
// 0 is silence (-10000), 255 is -673 (a gain of 0.4608).
int32_t SoundAttenuation(int32_t level);

// Numbered events the device posts to a streaming player's worker, which
// waits for them and marks each serviced.
class CSoundEvents {
public:
    CSoundEvents();
    ~CSoundEvents();
    CSoundEvents(const CSoundEvents&) = delete;
    CSoundEvents& operator=(const CSoundEvents&) = delete;

    // Blocks until an event is pending (returns its number) or the events are closed (-1).
    int32_t Wait();
    // Event k has been serviced.
    void Done(int32_t k);
    // Drops every pending event.
    void Clear();
    // Wakes the waiter for good (until Open).
    void Close();
    void Open();

private:
    friend class CDSoundBuffer;
    struct Impl;
    std::unique_ptr<Impl> mpImpl;
};

// One buffer of the device, made by CDSound.
class CDSoundBuffer {
public:
    enum : uint32_t { kStatusPlaying = 1, kStatusLooping = 4 };

    uint32_t GetSize() const;
    int32_t GetChannels() const;
    int32_t GetRate() const;
    int32_t GetBlockAlign() const { return GetChannels() * 2; }
    // Copies bytes in at `offset`, wrapping past the end.
    bool Write(uint32_t offset, const void* data, uint32_t bytes);
    // Plays from the cursor, looping or once; while playing only the looping flag changes.
    void Play(bool loop);
    // Stops at once; the cursor stays.
    void Stop();
    void SetCurrentPosition(uint32_t byteOffset);
    uint32_t GetCurrentPosition() const;
    uint32_t GetStatus() const;
    bool IsPlaying() const { return (GetStatus() & kStatusPlaying) != 0; }
    void SetVolume(int32_t attenuation);
    int32_t GetVolume() const;
    // Event i of `events` is posted when the cursor has played the frame at byte offset offsets[i].
    void SetNotificationPositions(const uint32_t* offsets, int32_t count, CSoundEvents* events);

private:
    friend class CDSound;
    CDSoundBuffer() = default;
    void* mpBuffer = nullptr;
};

class CDSound {
public:
    CDSound() = default;
    virtual ~CDSound() { Release(); }
    CDSound(const CDSound&) = delete;
    CDSound& operator=(const CDSound&) = delete;

    // Opens the platform's sound device for 44 100 Hz, 2 channels, 16 bits
    // (the only output there is; other numbers are refused). Without a
    // usable device the null device runs, so every player behaves as with sound.
    bool Initialize(int32_t rate, int32_t channels, int32_t bits);
    // A buffer of `bytes` bytes of silence in the given format; false for a
    // format outside 1..2 channels and the device's rate range.
    bool MakeSoundBuffer(CDSoundBuffer** out, int32_t channels, int32_t rate, uint32_t bytes);
    // A buffer sharing `source`'s PCM with its own cursor, gain and status.
    bool DuplicateSoundBuffer(CDSoundBuffer* source, CDSoundBuffer** out);
    // Destroys a buffer and clears the pointer; safe with null.
    void ReleaseSoundBuffer(CDSoundBuffer*& buffer);
    // Writes silence over the whole buffer; 0, or -1 without one.
    int32_t SoundBufferFillZero(CDSoundBuffer* buffer);
    void Release();

    // "sdl", "null" or "headless"; empty before Initialize.
    const char* GetKind() const;
    // Notifications posted while the previous one was still being serviced.
    int64_t GetUnderruns() const;

private:
    void* mpDevice = nullptr;  // owned by the platform
};
