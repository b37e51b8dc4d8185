// The integer mixer, the events streaming players wait on, the null device
// and the WAV writer.

#include "platform/Audio.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <thread>

namespace platform {

// Gain as 16.16 fixed point; for example -600 gives 65536 × 10^-0.3 ≈ 32846 (about half), and
// -2000 gives 6554 (a tenth).
int32_t AudioGain(int32_t attenuation) {
    if (attenuation <= -10000) return 0;
    if (attenuation >= 0) return 65536;
    // Rounded once here; every later step is integer.
    return static_cast<int32_t>(std::lround(65536.0 * std::pow(10.0, attenuation / 2000.0)));
}

// --- AudioEvents ---------------------------------------------------------

bool AudioEvents::Post(int32_t k) {
    std::lock_guard<std::mutex> lock(mMutex);
    // k must be below kMaxEvents (8) for the bit to fit the 32-bit mask.
    const uint32_t bit = 1u << k;
    // fresh is false when the worker has not yet called Done for the previous post of k; Mix
    // counts that as an underrun.
    const bool fresh = (mPending & bit) == 0;
    mPending |= bit;
    mCond.notify_all();
    return fresh;
}

int32_t AudioEvents::Wait() {
    std::unique_lock<std::mutex> lock(mMutex);
    // mWaiting marks the worker as blocked here, which is what Idle reports.
    mWaiting = true;
    mCond.notify_all();
    mCond.wait(lock, [&] { return mClosed || mPending != 0; });
    mWaiting = false;
    if (mClosed) return -1;
    // The lowest pending bit wins; the bit is not cleared here, so Wait returns the same k again
    // until Done(k) is called.
    for (int32_t k = 0; k < kMaxEvents; ++k) {
        if (mPending & (1u << k)) return k;
    }
    return -1;
}

void AudioEvents::Done(int32_t k) {
    std::lock_guard<std::mutex> lock(mMutex);
    // The notify wakes a mixer blocked in WaitServiced on this k.
    mPending &= ~(1u << k);
    mCond.notify_all();
}

void AudioEvents::Clear() {
    std::lock_guard<std::mutex> lock(mMutex);
    // Also releases any WaitServiced callers, since nothing is pending any more.
    mPending = 0;
    mCond.notify_all();
}

void AudioEvents::WaitServiced(int32_t k) {
    std::unique_lock<std::mutex> lock(mMutex);
    mCond.wait(lock, [&] { return mClosed || (mPending & (1u << k)) == 0; });
}

void AudioEvents::Close() {
    std::lock_guard<std::mutex> lock(mMutex);
    mClosed = true;
    mCond.notify_all();
}

void AudioEvents::Open() {
    std::lock_guard<std::mutex> lock(mMutex);
    // Pending bits from before the close are dropped, so a reopened player starts with no stale
    // events.
    mClosed = false;
    mPending = 0;
}

bool AudioEvents::Idle() {
    std::lock_guard<std::mutex> lock(mMutex);
    // True only while a worker sits inside Wait with nothing pending.
    return mWaiting && mPending == 0;
}

// --- AudioBuffer ----------------------------------------------------------

AudioBuffer::AudioBuffer(AudioMixer* mixer, const AudioFormat& format, std::shared_ptr<std::vector<int16_t>> pcm)
    : mpMixer(mixer), mFormat(format), mPcm(std::move(pcm)) {
    // Frames come from the sample count, so a stereo buffer of 2000 samples holds 1000 frames.
    mFrames = static_cast<uint32_t>(mPcm->size() / static_cast<size_t>(format.channels));
    mBytes = mFrames * static_cast<uint32_t>(format.BlockAlign());
    // Step is the source rate over 44100 in 32.32; a 22050 Hz sound gives 0x80000000, half a
    // source frame per output frame.
    mStep = (static_cast<uint64_t>(format.rate) << 32) / kAudioRate;
}

bool AudioBuffer::Write(uint32_t offset, const void* data, uint32_t bytes) {
    // The mBytes check keeps the modulo below from dividing by zero.
    if (bytes > mBytes || mBytes == 0) return false;
    std::lock_guard<std::mutex> lock(mpMixer->Lock());
    auto* pcm = reinterpret_cast<uint8_t*>(mPcm->data());
    offset %= mBytes;
    // With mBytes 1000, offset 900 and 300 bytes, 100 bytes go to 900..999 and the other 200 to
    // the start.
    const uint32_t first = std::min(bytes, mBytes - offset);
    std::memcpy(pcm + offset, data, first);
    if (first < bytes) std::memcpy(pcm, static_cast<const uint8_t*>(data) + first, bytes - first);
    return true;
}

void AudioBuffer::Play(bool loop) {
    std::lock_guard<std::mutex> lock(mpMixer->Lock());
    // Only a fresh start resets the gain and cancels a pending stop tail; calling Play while
    // playing just changes the loop flag.
    if (!mPlaying) {
        // A sound that starts is at its gain from its first sample.
        mAppliedGain = mGain;
        mTailFrames = 0;
    }
    mPlaying = mFrames > 0;
    mLoop = loop;
}

void AudioBuffer::Stop() {
    std::lock_guard<std::mutex> lock(mpMixer->Lock());
    // The tail keeps its own copy of the cursor, so the fade-out plays on while mCursor stays
    // where the stop left it; nothing is queued when the sound is already silent.
    if (mPlaying && mAppliedGain > 0) {
        mTailFrames = kAudioRampFrames;
        mTailCursor = mCursor;
        mTailGain = mAppliedGain;
    }
    mPlaying = false;
}

void AudioBuffer::SetPosition(uint32_t byteOffset) {
    std::lock_guard<std::mutex> lock(mpMixer->Lock());
    // Byte offsets round down to whole frames and clamp to the last frame; with BlockAlign 4,
    // offset 10 becomes frame 2.
    const uint32_t frame = byteOffset / static_cast<uint32_t>(mFormat.BlockAlign());
    mCursor = static_cast<uint64_t>(mFrames ? std::min(frame, mFrames - 1) : 0) << 32;
}

uint32_t AudioBuffer::GetPosition() const {
    std::lock_guard<std::mutex> lock(mpMixer->Lock());
    // The fractional part of the cursor is dropped.
    return static_cast<uint32_t>(mCursor >> 32) * static_cast<uint32_t>(mFormat.BlockAlign());
}

uint32_t AudioBuffer::GetStatus() const {
    std::lock_guard<std::mutex> lock(mpMixer->Lock());
    // The looping bit is reported only while playing.
    return (mPlaying ? kStatusPlaying : 0u) | (mPlaying && mLoop ? kStatusLooping : 0u);
}

void AudioBuffer::SetVolume(int32_t attenuation) {
    std::lock_guard<std::mutex> lock(mpMixer->Lock());
    mAttenuation = std::clamp(attenuation, -10000, 0);
    mGain = AudioGain(mAttenuation);
    // A playing buffer reaches the new gain through the mixer's 64-frame ramp instead.
    if (!mPlaying) mAppliedGain = mGain;
}

int32_t AudioBuffer::GetVolume() const {
    std::lock_guard<std::mutex> lock(mpMixer->Lock());
    return mAttenuation;
}

void AudioBuffer::SetNotifications(const uint32_t* offsets, int32_t count, AudioEvents* events) {
    std::lock_guard<std::mutex> lock(mpMixer->Lock());
    // Notifications need both a positive count and events; otherwise they are removed.
    mpEvents = count > 0 ? events : nullptr;
    mNotifyCount = mpEvents ? std::min(count, AudioEvents::kMaxEvents) : 0;
    for (int32_t i = 0; i < mNotifyCount; ++i) {
        // Offsets become frame numbers clamped to the last frame, which is what MixBuffer compares
        // with.
        mNotifyFrames[i] = std::min(offsets[i] / static_cast<uint32_t>(mFormat.BlockAlign()), mFrames - 1);
    }
}

// --- AudioMixer -------------------------------------------------------------

AudioMixer::AudioMixer() {
    // Sized for any device's block, so that mixing never allocates.
    mAcc.assign(8192, 0);
    // Mix posts only up to this capacity, so the vector never grows while mixing.
    mPosted.reserve(64);
}

AudioMixer::~AudioMixer() {
    // The mixer owns every buffer still listed.
    for (AudioBuffer* b : mBuffers) delete b;
}

AudioBuffer* AudioMixer::CreateBuffer(const AudioFormat& format, uint32_t bytes) {
    if (!format.Valid()) return nullptr;
    // Sizes round down to whole frames; 10 bytes of stereo give 2 frames, and under one frame
    // gives null.
    const uint32_t frames = bytes / static_cast<uint32_t>(format.BlockAlign());
    if (frames == 0) return nullptr;
    auto pcm = std::make_shared<std::vector<int16_t>>(static_cast<size_t>(frames) * static_cast<size_t>(format.channels));
    auto* b = new AudioBuffer(this, format, std::move(pcm));
    std::lock_guard<std::mutex> lock(mMutex);
    mBuffers.push_back(b);
    return b;
}

AudioBuffer* AudioMixer::DuplicateBuffer(AudioBuffer* source) {
    if (!source) return nullptr;
    // The PCM is shared, not copied; the cursor starts at 0 and the copy is stopped.
    auto* b = new AudioBuffer(this, source->mFormat, source->mPcm);
    std::lock_guard<std::mutex> lock(mMutex);
    b->mAttenuation = source->mAttenuation;
    b->mGain = b->mAppliedGain = source->mGain;
    mBuffers.push_back(b);
    return b;
}

void AudioMixer::DestroyBuffer(AudioBuffer* buffer) {
    if (!buffer) return;
    {
        std::lock_guard<std::mutex> lock(mMutex);
        // Unlisted under the lock before the delete, so a Mix in progress never sees a freed
        // buffer.
        mBuffers.erase(std::remove(mBuffers.begin(), mBuffers.end(), buffer), mBuffers.end());
    }
    delete buffer;
}

namespace {

// Four-point, third-order Lagrange weights at fraction t (0..65535), each 16.16.
inline void Weights(int64_t t, int64_t w[4]) {
    // Lagrange nodes at -1, 0, 1, 2 in 16.16; at t = 0 the weights are 0, 65536, 0, 0, giving the
    // sample itself. Dividing by U between products keeps them within 64 bits.
    constexpr int64_t U = 65536;
    const int64_t a = t + U, b = t, c = t - U, d = t - 2 * U;
    w[0] = -(b * c / U) * d / (6 * U);
    w[1] = (a * c / U) * d / (2 * U);
    w[2] = -(a * b / U) * d / (2 * U);
    w[3] = (a * b / U) * c / (6 * U);
}

inline int32_t Sample(const int16_t* pcm, int64_t frame, int64_t frames, int32_t channels, int32_t ch, bool loop) {
    // Past either end a one-shot sound reads silence and a looping one wraps; frame -1 of 100
    // frames reads frame 99.
    if (frame < 0 || frame >= frames) {
        if (!loop) return 0;
        frame = ((frame % frames) + frames) % frames;
    }
    return pcm[frame * channels + ch];
}

}  // namespace

void AudioMixer::MixBuffer(AudioBuffer& b, int32_t* acc, int32_t frames) {
    const int16_t* pcm = b.mPcm->data();
    const int64_t total = b.mFrames;
    const int32_t channels = b.mFormat.channels;
    // At a step of exactly 1.0 the source rate is 44100 and interpolation is skipped.
    const bool exact = b.mStep == (uint64_t{1} << 32);

    // The frames played in this block, counted without wrapping, for the notifications.
    const int64_t startFrame = static_cast<int64_t>(b.mCursor >> 32);
    int64_t wraps = 0;

    auto render = [&](uint64_t& cursor, int32_t count, int32_t g0, int32_t g1, int32_t rampFrames, bool loop,
                      bool& ended, int64_t* wrapCount) {
        for (int32_t i = 0; i < count; ++i) {
            // Linear ramp reaching g1 at i = rampFrames - 1; from 0 to 65536 over 64 frames, frame
            // 0 gets 1024.
            const int64_t gain =
                i < rampFrames ? g0 + (static_cast<int64_t>(g1) - g0) * (i + 1) / rampFrames : g1;
            const int64_t f = static_cast<int64_t>(cursor >> 32);
            int64_t l, r;
            if (exact) {
                l = pcm[f * channels];
                r = channels == 2 ? pcm[f * channels + 1] : l;
                // Shifted by 16 to match the 16.16 weights, so both branches leave 16 fraction
                // bits before the gain.
                l <<= 16;
                r <<= 16;
            } else {
                int64_t w[4];
                Weights(static_cast<int64_t>((cursor >> 16) & 0xFFFF), w);
                l = r = 0;
                // The fast path needs frames f-1 through f+2 all inside the buffer.
                if (f >= 1 && f + 2 < total) {
                    // Away from the ends: the four points are plain neighbours.
                    const int16_t* p = pcm + (f - 1) * channels;
                    if (channels == 2) {
                        l = w[0] * p[0] + w[1] * p[2] + w[2] * p[4] + w[3] * p[6];
                        r = w[0] * p[1] + w[1] * p[3] + w[2] * p[5] + w[3] * p[7];
                    } else {
                        l = r = w[0] * p[0] + w[1] * p[1] + w[2] * p[2] + w[3] * p[3];
                    }
                } else {
                    for (int32_t j = 0; j < 4; ++j) {
                        const int64_t sl = Sample(pcm, f - 1 + j, total, channels, 0, loop);
                        l += w[j] * sl;
                        r += w[j] * (channels == 2 ? Sample(pcm, f - 1 + j, total, channels, 1, loop) : sl);
                    }
                }
            }
            // Sample ×65536 times the 16.16 gain has 32 fraction bits; adding 2^31 before the
            // shift rounds to nearest.
            acc[2 * i] += static_cast<int32_t>((l * gain + (int64_t{1} << 31)) >> 32);
            acc[2 * i + 1] += static_cast<int32_t>((r * gain + (int64_t{1} << 31)) >> 32);
            cursor += b.mStep;
            if (static_cast<int64_t>(cursor >> 32) >= total) {
                if (loop) {
                    cursor -= static_cast<uint64_t>(total) << 32;
                    if (wrapCount) ++*wrapCount;
                } else {
                    ended = true;
                    // A one-shot sound returns the frames it rendered; the rest of the block gets
                    // nothing from it.
                    return i + 1;
                }
            }
        }
        return count;
    };

    // The tail fades from its gain to 0 over mTailFrames frames, rendered within this block and
    // then cleared.
    if (b.mTailFrames > 0) {
        bool ended = false;
        render(b.mTailCursor, std::min(b.mTailFrames, frames), b.mTailGain, 0, b.mTailFrames, b.mLoop, ended, nullptr);
        b.mTailFrames = 0;
    }
    if (!b.mPlaying) return;
    bool ended = false;
    // A ramp happens only when SetVolume changed the gain since the last block.
    const int32_t ramp = b.mAppliedGain != b.mGain ? kAudioRampFrames : 0;
    render(b.mCursor, frames, b.mAppliedGain, b.mGain, ramp, b.mLoop, ended, &wraps);
    b.mAppliedGain = b.mGain;
    // endFrame counts on past the wraps. With 1000 frames, a block from 900 to 200 after one wrap
    // ends at 1200, so a notification at frame 100 is posted via v = 1100, and one at 950 via v =
    // 950.
    const int64_t endFrame = ended ? total : static_cast<int64_t>(b.mCursor >> 32) + wraps * total;
    if (ended) {
        // The playing bit clears right after the last sample; the cursor stays at the end.
        b.mPlaying = false;
        // The cursor stays on the last frame, so GetPosition reports the end.
        b.mCursor = static_cast<uint64_t>(total - 1) << 32;
    }
    if (b.mpEvents) {
        for (int32_t n = 0; n < b.mNotifyCount; ++n) {
            for (int64_t v = b.mNotifyFrames[n]; v < endFrame; v += total) {
                if (v >= startFrame && mPosted.size() < mPosted.capacity()) mPosted.push_back({b.mpEvents, n});
            }
        }
    }
}

void AudioMixer::Mix(int16_t* out, int32_t frames, bool waitServiced) {
    {
        std::lock_guard<std::mutex> lock(mMutex);
        // The accumulator grows only for a block larger than any before.
        if (mAcc.size() < static_cast<size_t>(frames) * 2) mAcc.assign(static_cast<size_t>(frames) * 2, 0);
        mPosted.clear();
        std::fill(mAcc.begin(), mAcc.begin() + frames * 2, 0);
        for (AudioBuffer* b : mBuffers) MixBuffer(*b, mAcc.data(), frames);
        for (int32_t i = 0; i < frames * 2; ++i) {
            // The sum of all buffers saturates to the 16-bit range.
            out[i] = static_cast<int16_t>(std::clamp(mAcc[static_cast<size_t>(i)], -32768, 32767));
        }
        // Posted under the device's lock, so that no buffer (and no player's
        // events) goes away between the mixing and the post.
        for (const Posted& p : mPosted) {
            if (!p.events->Post(p.k)) ++mUnderruns;
        }
    }
    // Waiting happens outside the lock: the worker refilling its buffer takes it.
    // Only the headless device waits, on the thread that alone destroys buffers.
    if (waitServiced) {
        // Each posted event is waited on in order, which keeps a headless run in step with its
        // workers.
        for (const Posted& p : mPosted) p.events->WaitServiced(p.k);
    }
}

// --- The null device ----------------------------------------------------------

namespace {

class NullAudioDevice final : public AudioDevice {
public:
    // The pacer starts with the device and is stopped in the destructor body, before the base's
    // mixer is destroyed.
    NullAudioDevice() { mPacer.Start(&mMixer); }
    ~NullAudioDevice() override { mPacer.Stop(); }
    const char* Kind() const override { return "null"; }

private:
    AudioPacer mPacer;
};

}  // namespace

void AudioPacer::Start(AudioMixer* mixer) {
    // Any previous thread is joined before a new one starts.
    Stop();
    mStop = false;
    mThread = std::thread([this, mixer] {
        constexpr int32_t kBlock = 1024;
        std::vector<int16_t> out(kBlock * 2);
        auto next = std::chrono::steady_clock::now();
        while (!mStop) {
            mixer->Mix(out.data(), kBlock, false);
            // 1024 frames are 23219 µs; advancing a fixed deadline keeps the time spent mixing
            // from adding drift.
            next += std::chrono::microseconds(int64_t{kBlock} * 1000000 / kAudioRate);
            std::this_thread::sleep_until(next);
        }
    });
}

void AudioPacer::Stop() {
    mStop = true;
    // The thread sees mStop at its next loop, so the join waits at most one block.
    if (mThread.joinable()) mThread.join();
}

std::unique_ptr<AudioDevice> CreateNullAudioDevice() { return std::make_unique<NullAudioDevice>(); }

// --- WavWriter --------------------------------------------------------------------

namespace {

// Little-endian, as RIFF requires.
void Put32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}
void Put16(uint8_t* p, uint16_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}

// The data bytes a RIFF file can hold (its sizes are 32-bit), whole frames.
constexpr int64_t kWavMaxFrames = (int64_t{0xFFFFFFFF} - 36) / 4;

// The 44-byte header is fixed at PCM, 2 channels, 44100 Hz, 176400 bytes a second, block align 4
// and 16 bits; the RIFF size is 36 plus the data bytes.
void WriteHeader(FILE* f, int64_t frames) {
    uint8_t h[44];
    const auto data = static_cast<uint32_t>(frames * 4);
    std::memcpy(h, "RIFF", 4);
    Put32(h + 4, 36 + data);
    std::memcpy(h + 8, "WAVEfmt ", 8);
    Put32(h + 16, 16);
    Put16(h + 20, 1);
    Put16(h + 22, 2);
    Put32(h + 24, kAudioRate);
    Put32(h + 28, kAudioRate * 4);
    Put16(h + 32, 4);
    Put16(h + 34, 16);
    std::memcpy(h + 36, "data", 4);
    Put32(h + 40, data);
    // Rewritten from offset 0, so Append has to seek back to the end before writing.
    std::fseek(f, 0, SEEK_SET);
    std::fwrite(h, 1, sizeof h, f);
}

}  // namespace

bool WavWriter::Open(const std::string& path) {
    Close();
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    mFile = f;
    mFrames = 0;
    // A header for 0 frames makes the file valid right away.
    WriteHeader(f, 0);
    return std::fflush(f) == 0;
}

void WavWriter::Append(const int16_t* frames, int32_t count) {
    auto* f = static_cast<FILE*>(mFile);
    if (!f) return;
    // kWavMaxFrames is 1073741814; frames past it are dropped.
    const int64_t room = kWavMaxFrames - mFrames;
    const int64_t n = std::min<int64_t>(count, room);
    if (n <= 0) return;
    std::fseek(f, 0, SEEK_END);
    uint8_t bytes[4096];
    // Loops over samples, twice the frames, converting 2048 at a time to little-endian bytes.
    for (int64_t i = 0; i < n * 2;) {
        int32_t m = 0;
        for (; m < static_cast<int32_t>(sizeof bytes) / 2 && i < n * 2; ++m, ++i) {
            Put16(bytes + 2 * m, static_cast<uint16_t>(frames[i]));
        }
        std::fwrite(bytes, 1, static_cast<size_t>(m) * 2, f);
    }
    mFrames += n;
    // The header is rewritten after each block, so the file stays valid if the run ends here.
    WriteHeader(f, mFrames);
    std::fflush(f);
}

void WavWriter::Close() {
    if (auto* f = static_cast<FILE*>(mFile)) {
        // Writes the final header before closing.
        WriteHeader(f, mFrames);
        std::fclose(f);
    }
    mFile = nullptr;
}

}  // namespace platform
