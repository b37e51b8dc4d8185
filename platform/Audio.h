#pragma once
// The sound device: buffers of 16-bit PCM in each sound's own format, played
// looping or once at a volume in hundredths of a decibel, with position
// notifications for streaming players, all mixed by one integer mixer into
// 44 100 Hz 16-bit stereo. The mixer's arithmetic is integer only, so its
// output is the same in every build; the devices only decide where the mixed
// blocks go (a sound card, nowhere at real-time pace, or a headless run's
// record) and when they are made.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace platform {

inline constexpr int32_t kAudioRate = 44100;
// Sample rates a sound may have; every real file lies inside.
inline constexpr int32_t kAudioMinRate = 8000;
inline constexpr int32_t kAudioMaxRate = 192000;
// Sample frames over which a gain change (or a stop) is ramped.
inline constexpr int32_t kAudioRampFrames = 64;

struct AudioFormat {
    int32_t channels = 2;  // 1 or 2
    int32_t rate = kAudioRate;
    int32_t BlockAlign() const { return channels * 2; }
    bool Valid() const { return (channels == 1 || channels == 2) && rate >= kAudioMinRate && rate <= kAudioMaxRate; }
};

// Gain of an attenuation in hundredths of a decibel, 10^(att / 2000), as a
// 16.16 fixed-point number; -10000 and below give exactly 0, 0 and above 1.0.
int32_t AudioGain(int32_t attenuation);

// Numbered events posted by the mixer and serviced by a streaming player's
// worker. An event stays pending until the worker says it is done.
class AudioEvents {
public:
    static constexpr int32_t kMaxEvents = 8;

    // Marks event k pending and wakes the waiter. False when it was pending still (an underrun).
    bool Post(int32_t k);
    // Blocks until an event is pending (returns the lowest) or the events are closed (returns -1).
    int32_t Wait();
    // The worker has serviced event k.
    void Done(int32_t k);
    // Drops every pending event.
    void Clear();
    // Blocks until event k is no longer pending, or the events are closed.
    void WaitServiced(int32_t k);
    // Wakes every waiter for good; Open makes the events usable again.
    void Close();
    void Open();
    // True while the worker waits for an event (nothing of it is being serviced).
    bool Idle();

private:
    std::mutex mMutex;
    std::condition_variable mCond;
    uint32_t mPending = 0;
    bool mClosed = false;
    bool mWaiting = false;
};

class AudioMixer;

// One buffer of the device. Every operation is safe from any thread.
class AudioBuffer {
public:
    enum : uint32_t { kStatusPlaying = 1, kStatusLooping = 4 };

    uint32_t Size() const { return mBytes; }
    const AudioFormat& Format() const { return mFormat; }
    // Copies `bytes` bytes into the buffer at `offset`, in two parts when the
    // region wraps past the end. False when the region is larger than the buffer.
    bool Write(uint32_t offset, const void* data, uint32_t bytes);
    // Starts (or goes on) playing from the cursor; while playing only the looping flag changes.
    void Play(bool loop);
    // Stops at once (ramped down over the next 64 frames); the cursor stays.
    void Stop();
    void SetPosition(uint32_t byteOffset);
    uint32_t GetPosition() const;
    uint32_t GetStatus() const;
    // Hundredths of a decibel, -10000..0.
    void SetVolume(int32_t attenuation);
    int32_t GetVolume() const;
    // The mixer posts event i of `events` when the cursor has played the
    // frame at byte offset `offsets[i]`. Null events or count 0 remove them.
    void SetNotifications(const uint32_t* offsets, int32_t count, AudioEvents* events);

private:
    friend class AudioMixer;
    AudioBuffer(AudioMixer* mixer, const AudioFormat& format, std::shared_ptr<std::vector<int16_t>> pcm);

    AudioMixer* mpMixer;
    AudioFormat mFormat;
    std::shared_ptr<std::vector<int16_t>> mPcm;  // shared by duplicates
    uint32_t mBytes = 0;
    uint32_t mFrames = 0;
    uint64_t mStep = 0;    // source frames per output frame, 32.32
    uint64_t mCursor = 0;  // source frame, 32.32
    bool mPlaying = false;
    bool mLoop = false;
    int32_t mAttenuation = 0;
    int32_t mGain = 65536;         // the gain the next block ramps to
    int32_t mAppliedGain = 65536;  // the gain at the end of the last block
    // A stop at once: the frames still to play from the stopped cursor, ramping down.
    int32_t mTailFrames = 0;
    uint64_t mTailCursor = 0;
    int32_t mTailGain = 0;
    AudioEvents* mpEvents = nullptr;
    uint32_t mNotifyFrames[AudioEvents::kMaxEvents] = {};
    int32_t mNotifyCount = 0;
};

// Mixes every buffer of a device into 44 100 Hz 16-bit stereo.
class AudioMixer {
public:
    AudioMixer();
    ~AudioMixer();
    AudioMixer(const AudioMixer&) = delete;
    AudioMixer& operator=(const AudioMixer&) = delete;

    // A buffer of `bytes` bytes of silence; null for a bad format or size.
    AudioBuffer* CreateBuffer(const AudioFormat& format, uint32_t bytes);
    // A buffer on the same PCM with its own cursor, gain and status.
    AudioBuffer* DuplicateBuffer(AudioBuffer* source);
    void DestroyBuffer(AudioBuffer* buffer);

    // Mixes `frames` stereo frames into `out` and then posts the
    // notifications the block passed; with `waitServiced` it waits for each
    // to be serviced before the next is posted. Never allocates.
    void Mix(int16_t* out, int32_t frames, bool waitServiced);
    // Notifications posted while the same events' previous one was still unserviced.
    int64_t Underruns() const { return mUnderruns.load(); }

    std::mutex& Lock() { return mMutex; }

private:
    struct Posted {
        AudioEvents* events;
        int32_t k;
    };
    void MixBuffer(AudioBuffer& b, int32_t* acc, int32_t frames);

    mutable std::mutex mMutex;
    std::vector<AudioBuffer*> mBuffers;
    std::vector<int32_t> mAcc;
    std::vector<Posted> mPosted;
    std::atomic<int64_t> mUnderruns{0};
};

// A sound device: a mixer and what drives it.
class AudioDevice {
public:
    virtual ~AudioDevice() = default;
    // "sdl", "null" or "headless".
    virtual const char* Kind() const = 0;
    AudioMixer& Mixer() { return mMixer; }

protected:
    AudioMixer mMixer;
};

// Runs a mixer on its own thread at real-time pace, its output discarded.
class AudioPacer {
public:
    ~AudioPacer() { Stop(); }
    void Start(AudioMixer* mixer);
    void Stop();
    bool Running() const { return mThread.joinable(); }

private:
    std::atomic<bool> mStop{false};
    std::thread mThread;
};

// A device whose mixer runs on its own thread at real-time pace, its output
// discarded: the players behave as with sound, and nothing is heard.
std::unique_ptr<AudioDevice> CreateNullAudioDevice();

// A WAV file of 44 100 Hz 16-bit stereo being written. Its header is right
// after every block, so any end of the run leaves a valid file; recording
// stops at the format's 4 GiB limit.
class WavWriter {
public:
    ~WavWriter() { Close(); }
    bool Open(const std::string& path);
    void Append(const int16_t* frames, int32_t count);
    void Close();
    int64_t Frames() const { return mFrames; }

private:
    void* mFile = nullptr;
    int64_t mFrames = 0;
};

}  // namespace platform
