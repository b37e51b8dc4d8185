#pragma once
// The streaming core of the music (and later the voice) player: a file's
// bytes in memory decoded progressively into a looping ring of four quarters
// by a worker thread that the device wakes with position notifications.
// Event k is posted when the cursor has played the last frame of quarter k
// and refills quarter (k + 2) mod 4, so the data runs one to two quarters
// ahead of the cursor. One lock per player guards the decoder, the source
// and the ring's state; it is always taken before the device's own lock.

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "sound/DSound.h"
#include "sound/OggDecoder.h"

class CStreamBuffer {
public:
    // A ring of `ringMs` milliseconds of the file's own format.
    explicit CStreamBuffer(int32_t ringMs) : mRingMs(ringMs) {}
    virtual ~CStreamBuffer() { Release(); }
    CStreamBuffer(const CStreamBuffer&) = delete;
    CStreamBuffer& operator=(const CStreamBuffer&) = delete;

    // Starts the worker. False without a device.
    bool Initialize(CDSound* device);
    // Stops, ends the worker and frees the ring, the decoder and the source.
    void Release();

    // Stops at once, then takes the file's bytes (the vector is emptied) and
    // opens the decoder; the ring is kept while the format stays, and made
    // silent. False when the data is not usable Ogg Vorbis.
    bool Prepare(std::vector<uint8_t>& data);
    // Plays the prepared data from its start at `attenuation`, the first
    // half of the ring decoded here. False when nothing is prepared.
    bool Start(bool loop, int32_t attenuation);
    // Stops at once; pending notifications are dropped.
    void StopNow();
    // Closes the decoder and frees the source.
    void Close();
    // Stops the ring for a pause, keeping its cursor; Resume plays it on as it was.
    void Pause();
    void Resume();

    // A piece is prepared (its decoder is open).
    bool IsPrepared();
    // Set by Start, cleared by StopNow and by MarkStopped.
    bool IsPlaying() const { return mPlaying.load(); }
    void MarkStopped() { mPlaying = false; }
    // The ring is still sounding (its playing bit).
    bool IsBufferPlaying() const;
    bool IsDataEnded() const { return mDataEnded.load(); }
    void SetVolume(int32_t attenuation);
    int32_t GetVolume() const;
    uint32_t GetQuarterBytes() const { return mQuarter; }
    bool HasBuffer() const { return mpBuffer != nullptr; }

    // Sees every region of PCM written into the ring, in order (tests).
    void SetPcmObserver(std::function<void(const uint8_t*, uint32_t)> observer);

protected:
    // Called under the lock before quarter `quarter` is refilled by the worker.
    // The music's rule: once the data has ended, the ring plays to the end of
    // quarter 3 once more and stops there.
    virtual void BeforeRefill(int32_t quarter);
    CDSoundBuffer* Buffer() { return mpBuffer; }

private:
    void Worker();
    // Decodes `bytes` bytes into the ring at `offset`; under the lock.
    void Decode(uint32_t offset, uint32_t bytes);
    void StopLocked();
    void CloseLocked();
    void ReleaseRing();

    const int32_t mRingMs;
    std::mutex mMutex;
    CDSound* mpDevice = nullptr;
    CDSoundBuffer* mpBuffer = nullptr;
    CSoundEvents mEvents;
    std::thread mWorker;
    std::vector<uint8_t> mSource;
    COggDecoder mDecoder;
    std::vector<uint8_t> mScratch;
    std::function<void(const uint8_t*, uint32_t)> mObserver;
    std::atomic<bool> mPlaying{false};
    std::atomic<bool> mDataEnded{false};
    bool mLoop = true;
    uint32_t mQuarter = 0;
    uint32_t mPausedStatus = 0;
};
