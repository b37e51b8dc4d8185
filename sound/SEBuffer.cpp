/*
 * Read takes the lowest free channel, looks the sound up in the name cache by length and
 * case-insensitive Shift-JIS comparison or decodes it whole from the archive into a new entry,
 * then gives the channel a duplicate of that entry's buffer and counts the reference. Play, Stop
 * and FinishFade only set per-channel state; Move, called every frame with the elapsed
 * milliseconds, turns that state into levels, notices ended buffers, frees auto-free channels and,
 * every ten seconds or so, drops cache entries no channel refers to. A channel's device volume is
 * the master level times its own level over 255, mapped through SoundAttenuation. SetPause nests
 * by count: the first pause stops every buffer and the last resume restarts those that were
 * playing.
 */
#include "sound/SEBuffer.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "base/Trace.h"
#include "platform/Sjis.h"
#include "resources/FileJoin.h"
#include "sound/DSound.h"
#include "sound/OggDecoder.h"

namespace {

// Move drops unreferenced entries once its accumulated clock exceeds this: with 16 ms frames the
// clock is 10016 after 626 calls, so the 627th call cleans.
constexpr int32_t kCleanupMs = 10000;

}  // namespace

bool CSEBuffer::Initialize(CDSound* device, CFileJoin* archive) {
    PK_TRACE();
    // Releasing before the new device is stored frees the old buffers through the device that made
    // them.
    Release();
    mpDevice = device;
    mpArchive = archive;
    mMaster = 255;
    mMute = false;
    return true;
}

void CSEBuffer::Release() {
    PK_TRACE();
    // Channels are freed first so their buffers go before the cache buffers they were duplicated
    // from; then every cache entry is released whatever its count.
    for (int32_t i = 1; i <= kChannels; ++i) Free(i);
    for (Entry& e : mCache) {
        if (mpDevice) mpDevice->ReleaseSoundBuffer(e.buffer);
        e = Entry{};
    }
    mPauseCount = 0;
    mPaused = false;
    mCleanupClock = 0;
}

CSEBuffer::Channel* CSEBuffer::Get(int32_t channel) {
    // Channels are numbered from 1; null for an out-of-range or unallocated channel is what lets
    // every public method ignore a bad number.
    if (channel < 1 || channel > kChannels) return nullptr;
    Channel& c = mChannels[channel - 1];
    return c.buffer ? &c : nullptr;
}

const CSEBuffer::Channel* CSEBuffer::Get(int32_t channel) const {
    return const_cast<CSEBuffer*>(this)->Get(channel);
}

bool CSEBuffer::OggDecode(const uint8_t* data, size_t size, int32_t& channels, int32_t& rate,
                          std::vector<uint8_t>& pcm) {
    pcm.clear();
    COggDecoder decoder;
    if (!decoder.Open(data, size)) return false;
    // The stated length sizes the buffer; a tiny file can claim any length.
    const int64_t total = decoder.PcmTotal();
    // total counts frames, so the byte limit is divided by the frame size: stereo (4 bytes) allows
    // at most 16777216 frames.
    if (total <= 0 || total > kOggMaxPcmBytes / decoder.BlockAlign()) return false;
    channels = decoder.Channels();
    rate = decoder.Rate();
    // If the file decodes fewer frames than it states the rest stays zero; if more, Fill stops at
    // the buffer's end.
    pcm.assign(static_cast<size_t>(total * decoder.BlockAlign()), 0);
    uint32_t written = 0;
    // The end of the data leaves the rest silent; an error discards the sound.
    if (decoder.Fill(pcm.data(), static_cast<uint32_t>(pcm.size()), false, written) == COggDecoder::EResult::Failed) {
        pcm.clear();
        return false;
    }
    return true;
}

bool CSEBuffer::Decode(const char* name, Entry& entry) {
    std::vector<uint8_t> data;
    if (!mpArchive || !mpArchive->ReadEntry(name, data)) return false;
    int32_t channels = 0, rate = 0;
    std::vector<uint8_t> pcm;
    if (!OggDecode(data.data(), data.size(), channels, rate, pcm)) return false;
    CDSoundBuffer* buffer = nullptr;
    // mpDevice is not checked here; Read, the only caller, has already checked it.
    if (!mpDevice->MakeSoundBuffer(&buffer, channels, rate, static_cast<uint32_t>(pcm.size()))) return false;
    buffer->Write(0, pcm.data(), static_cast<uint32_t>(pcm.size()));
    entry.buffer = buffer;
    entry.refs = 0;
    // Read refuses names of kNameSize bytes or more, so the copy always fits with its terminator.
    std::snprintf(entry.name, sizeof entry.name, "%s", name);
    return true;
}

int32_t CSEBuffer::Read(const char* name) {
    PK_TRACE();
    if (!mpDevice || !name || std::strlen(name) >= static_cast<size_t>(kNameSize)) return 0;
    int32_t channel = 0;
    // The lowest-numbered channel without a buffer is taken.
    for (int32_t i = 0; i < kChannels && !channel; ++i) {
        if (!mChannels[i].buffer) channel = i + 1;
    }
    if (!channel) return 0;
    int32_t found = -1;
    for (int32_t i = 0; i < kCacheEntries && found < 0; ++i) {
        const Entry& e = mCache[i];
        if (e.buffer && std::strlen(e.name) == std::strlen(name) && platform::SjisCompareNoCase(e.name, name) == 0) {
            found = i;
        }
    }
    if (found < 0) {
        // The cache is never evicted here: when all entries hold buffers, Read fails until Move's
        // clean-up frees some.
        for (int32_t i = 0; i < kCacheEntries && found < 0; ++i) {
            if (!mCache[i].buffer) found = i;
        }
        if (found < 0 || !Decode(name, mCache[found])) return 0;
    }
    Entry& e = mCache[found];
    Channel& c = mChannels[channel - 1];
    // On failure the channel's buffer stays null, so it remains free; a freshly decoded entry
    // keeps 0 references and is left for the clean-up.
    if (!mpDevice->DuplicateSoundBuffer(e.buffer, &c.buffer)) return 0;
    ++e.refs;
    c.entry = found;
    c.autoFree = false;
    c.playing = false;
    c.loop = false;
    c.fadeMode = kFadeNone;
    c.fadeLength = c.fadeClock = 0;
    c.finishFade = false;
    // Play resets the level to 0 or 255 before anything is heard.
    c.level = mMaster;
    return channel;
}

void CSEBuffer::ApplyVolume(Channel& c) {
    // Master 200 and level 128 give 200*128/255 = 100, and SoundAttenuation(100) is -1609; mute
    // maps to level 0, -10000.
    c.buffer->SetVolume(SoundAttenuation(mMute ? 0 : mMaster * c.level / 255));
}

bool CSEBuffer::Play(int32_t channel, int32_t fadeInMs, bool loop) {
    PK_TRACE();
    Channel* c = Get(channel);
    if (!mpDevice || !c) return false;
    // Stopping first lets Play restart a sound that is already playing, from position 0.
    c->buffer->Stop();
    c->fadeMode = fadeInMs > 0 ? kFadeIn : kFadeNone;
    c->fadeLength = fadeInMs > 0 ? fadeInMs : 0;
    c->fadeClock = 0;
    c->finishFade = false;
    c->playing = true;
    c->autoFree = false;
    // A fade-in starts from silence.
    c->level = c->fadeMode == kFadeIn ? 0 : 255;
    c->loop = loop;
    ApplyVolume(*c);
    c->buffer->SetCurrentPosition(0);
    if (mPaused) {
        // Paused: the sound is dropped, as it would have been heard in the pause.
        c->savedStatus = c->buffer->GetStatus();
    } else {
        c->buffer->Play(loop);
    }
    return true;
}

int32_t CSEBuffer::PlayAutoFree(const char* name, int32_t fadeInMs) {
    PK_TRACE();
    const int32_t channel = Read(name);
    if (!channel || !Play(channel, fadeInMs, false)) return 0;
    // Set after Play because Play clears the flag.
    mChannels[channel - 1].autoFree = true;
    return channel;
}

void CSEBuffer::Stop(int32_t channel, int32_t fadeOutMs) {
    PK_TRACE();
    Channel* c = Get(channel);
    if (!c) return;
    if (fadeOutMs > 0) {
        // From the level reached: its clock starts where a full fade would be at that level.
        const int64_t reached = c->fadeMode == kFadeNone ? 255 : c->level;
        c->fadeMode = kFadeOut;
        c->fadeLength = fadeOutMs;
        // Mid fade-in at level 128 with a 1000 ms fade-out, the clock starts at 1000*127/255 =
        // 498, and Move's next level is 255 - 498*255/1000 = 129.
        c->fadeClock = static_cast<int32_t>(int64_t{fadeOutMs} * (255 - std::clamp<int64_t>(reached, 0, 255)) / 255);
    } else {
        c->fadeMode = kFadeNone;
        // The channel stays allocated; an auto-free channel is freed by the next Move, which finds
        // its buffer stopped.
        c->buffer->Stop();
        c->playing = false;
    }
}

bool CSEBuffer::IsPlay(int32_t channel) const {
    const Channel* c = Get(channel);
    // This reads the bookkeeping flag, which Move clears once the buffer itself has stopped.
    return mpDevice && c && c->playing;
}

int32_t CSEBuffer::GetFadeMode(int32_t channel) const {
    const Channel* c = Get(channel);
    return c ? c->fadeMode : kFadeNone;
}

void CSEBuffer::FinishFade(int32_t channel) {
    if (Channel* c = Get(channel)) c->finishFade = true;
}

void CSEBuffer::Free(int32_t channel) {
    Channel* c = Get(channel);
    if (!c) return;
    if (mpDevice) mpDevice->ReleaseSoundBuffer(c->buffer);
    // The cache entry itself stays; only Move's clean-up releases it once its count is zero.
    if (c->entry >= 0 && c->entry < kCacheEntries) --mCache[c->entry].refs;
    *c = Channel{};
}

void CSEBuffer::SetVolume(int32_t level) {
    mMaster = std::clamp(level, 0, 255);
    UpdateVolume();
}

void CSEBuffer::SetMute(bool mute) {
    mMute = mute;
    UpdateVolume();
}

void CSEBuffer::UpdateVolume() {
    for (Channel& c : mChannels) {
        if (c.buffer) ApplyVolume(c);
    }
}

void CSEBuffer::Move(int32_t frameMs) {
    PK_TRACE();
    // While paused nothing advances, not even the clean-up clock.
    if (!mpDevice || mPaused) return;
    bool changed = false;
    for (int32_t i = 1; i <= kChannels; ++i) {
        Channel* c = Get(i);
        if (!c) continue;
        // A channel that was read but never played also lands here; it is freed only when it is
        // auto-free.
        if (!c->buffer->IsPlaying()) {
            c->playing = false;
            if (c->autoFree) Free(i);
            continue;
        }
        if (c->finishFade) {
            // Jumping the clock to the end makes this Move set the final level and end the fade.
            c->fadeClock = c->fadeLength;
            c->finishFade = false;
        }
        if (c->fadeMode == kFadeIn || c->fadeMode == kFadeOut) {
            changed = true;
            const int64_t clock = std::min(c->fadeClock, c->fadeLength);
            const int64_t length = std::max(c->fadeLength, 1);
            // A 1000 ms fade-in with the clock at 250 gives 250*255/1000 = 63; max(…, 1) keeps a
            // zero length from dividing by zero.
            c->level = static_cast<int32_t>(c->fadeMode == kFadeIn ? clock * 255 / length : 255 - clock * 255 / length);
            if (c->fadeClock >= c->fadeLength) {
                if (c->fadeMode == kFadeOut) {
                    c->buffer->Stop();
                    c->playing = false;
                }
                c->fadeMode = kFadeNone;
            } else {
                // The clock advances after the level is computed, so the first Move after Play
                // with a fade-in still sets level 0.
                c->fadeClock = static_cast<int32_t>(std::min<int64_t>(int64_t{c->fadeClock} + frameMs, c->fadeLength));
            }
        }
    }
    // Volumes are pushed to the device only when some fade ran, and then for every allocated
    // channel.
    if (changed) UpdateVolume();
    if (mCleanupClock > kCleanupMs) {
        for (Entry& e : mCache) {
            if (e.buffer && e.refs <= 0) {
                mpDevice->ReleaseSoundBuffer(e.buffer);
                e = Entry{};
            }
        }
        mCleanupClock = 0;
    } else {
        mCleanupClock += frameMs;
    }
}

void CSEBuffer::SetPause(bool pause) {
    PK_TRACE();
    if (pause) {
        // Only the first of nested pauses stops the buffers.
        if (++mPauseCount != 1 || mPaused) return;
        mPaused = true;
        for (Channel& c : mChannels) {
            if (!c.buffer) continue;
            c.savedStatus = c.buffer->GetStatus();
            c.buffer->Stop();
        }
    } else {
        // The count never goes below zero, so an unmatched resume does nothing.
        if (mPauseCount > 0) --mPauseCount;
        if (mPauseCount != 0 || !mPaused) return;
        mPaused = false;
        // Buffers are never lost: each sound goes on from where it stopped.
        for (Channel& c : mChannels) {
            // A channel stopped during the pause has playing cleared and is not restarted.
            if (!c.buffer || !(c.savedStatus & CDSoundBuffer::kStatusPlaying) || !c.playing) continue;
            ApplyVolume(c);
            c.buffer->Play(c.loop);
        }
    }
}

const char* CSEBuffer::GetChannelName(int32_t channel) const {
    const Channel* c = Get(channel);
    // A free channel gives an empty string.
    return c && c->entry >= 0 ? mCache[c->entry].name : "";
}

bool CSEBuffer::IsLoop(int32_t channel) const {
    const Channel* c = Get(channel);
    return c && c->loop;
}

bool CSEBuffer::IsAllocated(int32_t channel) const { return Get(channel) != nullptr; }

int32_t CSEBuffer::GetLevel(int32_t channel) const {
    const Channel* c = Get(channel);
    return c ? c->level : 0;
}

int32_t CSEBuffer::FindCache(const char* name) const {
    for (int32_t i = 0; i < kCacheEntries; ++i) {
        if (mCache[i].buffer && name && platform::SjisCompareNoCase(mCache[i].name, name) == 0 &&
            std::strlen(mCache[i].name) == std::strlen(name)) {
            return i;
        }
    }
    return -1;
}

int32_t CSEBuffer::GetCacheRefs(int32_t entry) const {
    return entry >= 0 && entry < kCacheEntries ? mCache[entry].refs : 0;
}

int32_t CSEBuffer::GetCacheCount() const {
    return static_cast<int32_t>(std::count_if(std::begin(mCache), std::end(mCache), [](const Entry& e) { return e.buffer; }));
}

int32_t CSEBuffer::GetBufferVolume(int32_t channel) const {
    const Channel* c = Get(channel);
    // A free channel reports -10000, the value the table gives for silence.
    return c ? c->buffer->GetVolume() : -10000;
}
