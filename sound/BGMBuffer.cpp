/*
 * Plays one piece of background music. Read loads the named piece from the archive, or takes the
 * bytes Cache preloaded when the names match without extension or case, and hands them to the
 * stream. Play then starts the stream. Move, called once per frame, detects the end of the piece
 * and advances the ducking and fades by the frame's effect step. GetPureVolume derives the volume
 * from mute, the base or ducked level and the fade position, and UpdateVolume pushes it to the
 * stream only while music plays. A timed Stop only starts a fade-out, which Move finishes by
 * stopping.
 */
#include "sound/BGMBuffer.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "base/FrameRecord.h"
#include "base/Trace.h"
#include "platform/Sjis.h"
#include "resources/FileJoin.h"
#include "sound/DSound.h"
#include "sound/StreamBuffer.h"

CBGMBuffer::CBGMBuffer() = default;

CBGMBuffer::~CBGMBuffer() { Release(); }

bool CBGMBuffer::Initialize(CDSound* device, CFileJoin* archive) {
    PK_TRACE();
    // Releasing first lets a repeated Initialize drop the old stream and cache.
    Release();
    mpDevice = device;
    mpArchive = archive;
    mLoop = true;
    mLevel = 255;
    mDuckedLevel = 255;
    // Without a device the player stays silent: every Read fails.
    if (!device) return true;
    mpStream = std::make_unique<CStreamBuffer>(kRingMs);
    return mpStream->Initialize(device);
}

void CBGMBuffer::Release() {
    PK_TRACE();
    // The stream is halted before StreamClose frees its data.
    Stop(0);
    StreamClose();
    mpStream.reset();
    mCache.clear();
    mCacheName[0] = 0;
    mpDevice = nullptr;
}

bool CBGMBuffer::Read(const char* name) {
    PK_TRACE();
    if (!mpStream || !name) return false;
    // Stopped at once under the player's lock: no sleep is needed before the decoder changes.
    Stop(0);
    StreamClose();
    // The current name field holds 255 bytes; a longer name cannot be kept.
    if (std::strlen(name) >= sizeof mName) return false;
    std::vector<uint8_t> data;
    // The cache is used only for a matching name, and swap takes its bytes without copying; after
    // a successful archive read an unmatched cache is dropped too.
    if (!mCache.empty() && CmpFName(name, mCacheName)) {
        data.swap(mCache);
    } else if (!mpArchive || !mpArchive->ReadEntry(name, data)) {
        return false;
    }
    mCache.clear();
    mCacheName[0] = 0;
    if (!mpStream->Prepare(data)) return false;
    std::snprintf(mName, sizeof mName, "%s", name);
    return true;
}

bool CBGMBuffer::Play(int32_t fadeInMs, bool loop) {
    PK_TRACE();
    if (!mpStream) return false;
    mFadeClock = 0;
    mFadeMode = fadeInMs > 0 ? kFadeIn : kFadeNone;
    mFadeLength = fadeInMs > 0 ? fadeInMs : 0;
    mFinishFade = false;
    mLoop = loop;
    mPaused = false;
    // Play clears any nested pauses.
    mPauseCount = 0;
    mPlaying = true;
    // With a fade-in the clock is 0, so the piece starts silent.
    if (!mpStream->Start(loop, GetPureVolume())) {
        mPlaying = false;
        mFadeMode = kFadeNone;
        return false;
    }
    return true;
}

void CBGMBuffer::Stop(int32_t fadeOutMs) {
    PK_TRACE();
    if (!mpStream || !mpStream->HasBuffer() || !mPlaying) return;
    // While paused, Move does not advance, so a timed stop acts at once instead.
    if (fadeOutMs > 0 && !mPaused) {
        // From the level reached: a running fade goes on down from where it is.
        int64_t clock = 0;
        if (mFadeMode == kFadeIn && mFadeLength > 0) {
            // For example, a 1000 ms fade-in at clock 250 (25%) stopped with 400 ms gives clock
            // 400*750/1000 = 300, and the fade-out level base-base*300/400 is again 25%.
            clock = int64_t{fadeOutMs} * (mFadeLength - std::min(mFadeClock, mFadeLength)) / mFadeLength;
        } else if (mFadeMode == kFadeOut && mFadeLength > 0) {
            // For example, a 1000 ms fade-out at clock 500 changed to 400 ms gives clock 200, so
            // the level stays at 50%.
            clock = int64_t{fadeOutMs} * std::min(mFadeClock, mFadeLength) / mFadeLength;
        }
        mFadeMode = kFadeOut;
        mFadeLength = fadeOutMs;
        mFadeClock = static_cast<int32_t>(clock);
        return;
    }
    mpStream->StopNow();
    mPlaying = false;
    mFadeMode = kFadeNone;
}

bool CBGMBuffer::CmpFName(const char* a, const char* b) {
    if (!a || !b) return false;
    // The stem is everything before the last dot, so "a.b.ogg" becomes "a.b", and a name without a
    // dot is kept whole.
    auto stem = [](const char* s) {
        std::string t(s);
        const size_t dot = t.rfind('.');
        return dot == std::string::npos ? t : t.substr(0, dot);
    };
    const std::string sa = stem(a), sb = stem(b);
    return sa.size() == sb.size() && platform::SjisCompareNoCase(sa.c_str(), sb.c_str()) == 0;
}

bool CBGMBuffer::CheckPlaying(const char* name) const { return mPlaying && CmpFName(name, mName); }

bool CBGMBuffer::Cache(const char* name) {
    PK_TRACE();
    mCache.clear();
    mCacheName[0] = 0;
    // The old cache is cleared first, so any failure leaves no cache behind.
    if (!name || std::strlen(name) >= sizeof mCacheName) return false;
    if (!mpArchive || !mpArchive->ReadEntry(name, mCache)) {
        mCache.clear();
        return false;
    }
    std::snprintf(mCacheName, sizeof mCacheName, "%s", name);
    return true;
}

void CBGMBuffer::SetVolume(int32_t level) {
    mLevel = std::clamp(level, 0, 255);
    UpdateVolume();
}

void CBGMBuffer::SetMute(bool mute) {
    mMute = mute;
    UpdateVolume();
}

int32_t CBGMBuffer::BaseLevel() const { return mSmallVolume ? mDuckedLevel : mLevel; }

int32_t CBGMBuffer::GetPureVolume() const {
    // Mute gives the level-0 attenuation whatever the fade is.
    if (mMute) return SoundAttenuation(0);
    const int64_t base = BaseLevel();
    int64_t level = base;
    if (mFadeMode == kFadeIn && mFadeLength > 0) {
        // For example, a base of 200 with a 1000 ms fade-in at clock 250 gives level 50.
        level = base * std::min(mFadeClock, mFadeLength) / mFadeLength;
    } else if (mFadeMode == kFadeOut && mFadeLength > 0) {
        level = base - base * std::min(mFadeClock, mFadeLength) / mFadeLength;
    }
    return SoundAttenuation(static_cast<int32_t>(level));
}

void CBGMBuffer::UpdateVolume() {
    if (mpStream && mpStream->HasBuffer() && mPlaying) mpStream->SetVolume(GetPureVolume());
}

void CBGMBuffer::StreamClose() {
    if (mpStream) mpStream->Close();
    mName[0] = 0;
}

void CBGMBuffer::Move(const FrameRecord& frame) {
    PK_TRACE();
    if (!mPlaying) {
        mFadeMode = kFadeNone;
        return;
    }
    // While paused, the fades and ducking stay where they are.
    if (mPaused) return;
    // The effect step: FrameSpeed's multiple, half below 1, everything at once from 3.
    const int64_t step = frame.effectStep;
    // Once the stream stops by itself, later UpdateVolume calls in this Move do nothing.
    if (!mpStream->IsBufferPlaying()) {
        mPlaying = false;
        mpStream->MarkStopped();
    }
    if (mSmallVolume) {
        const int64_t amount = mVoiceFlag ? std::min<int64_t>(mDuckAmount + step, 100)
                                          : std::max<int64_t>(mDuckAmount - step, 0);
        mDuckAmount = static_cast<int32_t>(amount);
        // For example, a level of 200 at amount 50 gives 200-100*50/100 = 150, and full ducking
        // halves the level.
        const int32_t ducked = mLevel - (mLevel / 2) * mDuckAmount / 100;
        if (ducked != mDuckedLevel) {
            mDuckedLevel = ducked;
            UpdateVolume();
        }
    } else if (mDuckedLevel != 0) {
        UpdateVolume();
        mDuckedLevel = 0;
    }
    if (mFinishFade) {
        // The clock jumps to the end, so the block below applies the final level and, for a
        // fade-out, stops.
        mFadeClock = mFadeLength;
        mFinishFade = false;
    }
    if (mFadeMode == kFadeIn || mFadeMode == kFadeOut) {
        UpdateVolume();
        if (mFadeClock >= mFadeLength) {
            if (mFadeMode == kFadeOut) Stop(0);
            mFadeMode = kFadeNone;
        } else {
            // The clock is clamped, so the next Move applies exactly the end level and closes the
            // fade.
            mFadeClock = static_cast<int32_t>(std::min<int64_t>(mFadeClock + step, mFadeLength));
        }
    }
}

void CBGMBuffer::SetPause(bool pause) {
    PK_TRACE();
    if (pause) {
        // Only the first of nested pauses pauses the stream.
        if (++mPauseCount != 1 || mPaused) return;
        mPaused = true;
        if (mpStream) mpStream->Pause();
    } else {
        // The count never drops below 0, so extra resumes are ignored.
        if (mPauseCount > 0) --mPauseCount;
        if (mPauseCount != 0 || !mPaused) return;
        mPaused = false;
        // Buffers are never lost: the piece goes on from where it stopped.
        if (mpStream) mpStream->Resume();
    }
}
