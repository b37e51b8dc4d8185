#include "sound/BGMBuffer.h"

#include <vorbis/vorbisfile.h>

#include <cstring>

#include "base/FrameRecord.h"
#include "base/Trace.h"
#include "platform/Sjis.h"
#include "resources/FileJoin.h"

namespace {

struct MemorySource {
    const uint8_t* data;
    size_t size;
    size_t pos;
};

size_t ReadMem(void* ptr, size_t size, size_t count, void* src) {
    auto* m = static_cast<MemorySource*>(src);
    if (size == 0) return 0;
    const size_t want = size * count;
    const size_t n = std::min(want, m->size - m->pos);
    std::memcpy(ptr, m->data + m->pos, n);
    m->pos += n;
    return n / size;
}

int SeekMem(void* src, ogg_int64_t offset, int whence) {
    auto* m = static_cast<MemorySource*>(src);
    int64_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? static_cast<int64_t>(m->pos)
                                                               : static_cast<int64_t>(m->size);
    const int64_t p = base + offset;
    if (p < 0 || p > static_cast<int64_t>(m->size)) return -1;
    m->pos = static_cast<size_t>(p);
    return 0;
}

long TellMem(void* src) { return static_cast<long>(static_cast<MemorySource*>(src)->pos); }

}  // namespace

bool CBGMBuffer::Initialize(CFileJoin* archive) {
    PK_TRACE();
    Release();
    mpArchive = archive;
    mLoop = true;
    mLevel = 255;
    return true;
}

void CBGMBuffer::Release() {
    PK_TRACE();
    Stop(0);
    mPrepared = false;
    mName[0] = 0;
    mCache.clear();
    mCacheName[0] = 0;
}

int64_t CBGMBuffer::LengthOf(const std::vector<uint8_t>& data) {
    if (data.size() < 4 || std::memcmp(data.data(), "OggS", 4) != 0) return -1;
    MemorySource src{data.data(), data.size(), 0};
    OggVorbis_File vf;
    const ov_callbacks cb{ReadMem, SeekMem, nullptr, TellMem};
    if (ov_open_callbacks(&src, &vf, nullptr, 0, cb) != 0) return -1;
    const vorbis_info* info = ov_info(&vf, -1);
    const ogg_int64_t samples = ov_pcm_total(&vf, -1);
    const int64_t ms = info && info->rate > 0 && samples > 0 ? samples * 1000 / info->rate : 0;
    ov_clear(&vf);
    return ms;
}

bool CBGMBuffer::Read(const char* name) {
    PK_TRACE();
    Stop(0);
    mPrepared = false;
    std::vector<uint8_t> data;
    if (!mCache.empty() && CmpFName(name, mCacheName)) {
        data.swap(mCache);
    } else if (!mpArchive || !mpArchive->ReadEntry(name, data)) {
        return false;
    }
    mCache.clear();
    mCacheName[0] = 0;
    const int64_t length = LengthOf(data);
    if (length < 0) return false;
    mLength = length;
    platform::SjisCopyCut(mName, sizeof mName, name);
    mPrepared = true;
    return true;
}

bool CBGMBuffer::Play(int32_t fadeInMs, bool loop) {
    PK_TRACE();
    if (!mPrepared) return false;
    mPosition = 0;
    mFadeClock = 0;
    mFadeMode = fadeInMs > 0 ? kFadeIn : kFadeNone;
    mFadeLength = fadeInMs;
    mPlaying = true;
    mLoop = loop;
    mPauseCount = 0;
    return true;
}

void CBGMBuffer::Stop(int32_t fadeOutMs) {
    PK_TRACE();
    if (!mPlaying) return;
    if (fadeOutMs > 0 && mPauseCount <= 0) {
        mFadeMode = kFadeOut;
        mFadeLength = fadeOutMs;
        mFadeClock = 0;
        return;
    }
    mPlaying = false;
    mFadeMode = kFadeNone;
}

bool CBGMBuffer::CmpFName(const char* a, const char* b) {
    if (!a || !b) return false;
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
    if (!mpArchive || !mpArchive->ReadEntry(name, mCache)) {
        mCache.clear();
        return false;
    }
    platform::SjisCopyCut(mCacheName, sizeof mCacheName, name);
    return true;
}

void CBGMBuffer::Move(const FrameRecord& frame) {
    PK_TRACE();
    if (!mPlaying) {
        mFadeMode = kFadeNone;
        return;
    }
    if (mPauseCount > 0) return;
    // The piece plays in real time whatever the effect speed.
    mPosition += frame.step;
    if (!mLoop && mPosition >= mLength) {
        mPlaying = false;
        mFadeMode = kFadeNone;
        return;
    }
    if (mFinishFade) {
        mFadeClock = mFadeLength;
        mFinishFade = false;
    }
    if (mFadeMode == kFadeIn || mFadeMode == kFadeOut) {
        if (mFadeClock >= mFadeLength) {
            if (mFadeMode == kFadeOut) Stop(0);
            mFadeMode = kFadeNone;
        } else {
            mFadeClock = static_cast<int32_t>(
                std::min<int64_t>(static_cast<int64_t>(mFadeClock) + frame.effectStep, mFadeLength));
        }
    }
}

void CBGMBuffer::SetPause(bool pause) {
    if (pause) ++mPauseCount;
    else if (mPauseCount > 0) --mPauseCount;
}
