// Ogg Vorbis from memory.

#include "sound/OggDecoder.h"

#include <algorithm>
#include <cstring>

#include "platform/Audio.h"

namespace {

size_t ReadMem(void* ptr, size_t size, size_t count, void* src) {
    auto* s = static_cast<OggMemorySource*>(src);
    if (size == 0 || s->pos >= s->size) return 0;
    const size_t want = count > SIZE_MAX / size ? SIZE_MAX : size * count;
    const size_t n = std::min(want, s->size - s->pos);
    std::memcpy(ptr, s->data + s->pos, n);
    s->pos += n;
    return n / size;
}

int SeekMem(void* src, ogg_int64_t offset, int whence) {
    auto* s = static_cast<OggMemorySource*>(src);
    const int64_t base = whence == SEEK_SET   ? 0
                         : whence == SEEK_CUR ? static_cast<int64_t>(s->pos)
                                              : static_cast<int64_t>(s->size);
    if (offset > static_cast<int64_t>(s->size) || offset < -static_cast<int64_t>(s->size)) return -1;
    const int64_t p = base + offset;
    if (p < 0 || p > static_cast<int64_t>(s->size)) return -1;
    s->pos = static_cast<size_t>(p);
    return 0;
}

int CloseMem(void*) { return 0; }

long TellMem(void* src) { return static_cast<long>(static_cast<OggMemorySource*>(src)->pos); }

}  // namespace

ov_callbacks OggMemoryCallbacks() { return ov_callbacks{ReadMem, SeekMem, CloseMem, TellMem}; }

bool COggDecoder::Open(const uint8_t* data, size_t size) {
    Close();
    if (!data || size < 4 || std::memcmp(data, "OggS", 4) != 0) return false;
    mSource = OggMemorySource{data, size, 0};
    if (ov_open_callbacks(&mSource, &mFile, nullptr, 0, OggMemoryCallbacks()) != 0) return false;
    mOpen = true;
    const vorbis_info* info = ov_info(&mFile, -1);
    platform::AudioFormat format;
    if (info) {
        format.channels = info->channels;
        format.rate = info->rate > INT32_MAX ? 0 : static_cast<int32_t>(info->rate);
    }
    if (!info || !format.Valid()) {
        Close();
        return false;
    }
    mChannels = format.channels;
    mRate = format.rate;
    // Opening a chained file leaves the reader past its first link; from
    // the start every link is read in order.
    ov_raw_seek(&mFile, 0);
    mLink = 0;
    mPassBytes = 0;
    return true;
}

void COggDecoder::Close() {
    if (mOpen) ov_clear(&mFile);
    mOpen = false;
}

int64_t COggDecoder::PcmTotal() { return mOpen ? ov_pcm_total(&mFile, -1) : -1; }

bool COggDecoder::Rewind() {
    if (!mOpen || ov_raw_seek(&mFile, 0) != 0) return false;
    mLink = 0;
    mPassBytes = 0;
    return true;
}

long COggDecoder::ReadSome(uint8_t* out, uint32_t bytes) {
    for (;;) {
        int link = 0;
        const long n = ov_read(&mFile, reinterpret_cast<char*>(out), static_cast<int>(std::min<uint32_t>(bytes, 1 << 20)),
                               0, 2, 1, &link);
        if (n == OV_HOLE) continue;  // a gap in the data, not an error
        if (n < 0) return n;
        if (n > 0 && link != mLink) {
            // A later link must keep the format; one that changes it ends the data.
            const vorbis_info* info = ov_info(&mFile, link);
            if (!info || info->channels != mChannels || info->rate != mRate) return 0;
            mLink = link;
        }
        // Whole frames only: ov_read never splits one, but a hostile stream must not misalign the buffer.
        return n - n % BlockAlign();
    }
}

COggDecoder::EResult COggDecoder::Fill(uint8_t* out, uint32_t bytes, bool loop, uint32_t& written) {
    written = 0;
    EResult result = EResult::Filled;
    while (written < bytes) {
        if (!mOpen) {
            result = EResult::Failed;
            break;
        }
        const long n = ReadSome(out + written, bytes - written);
        if (n < 0) {
            result = EResult::Failed;
            break;
        }
        if (n == 0) {
            // The end of the data; a pass that decoded nothing cannot loop.
            if (!loop || mPassBytes == 0 || !Rewind()) {
                result = EResult::Ended;
                break;
            }
            continue;
        }
        written += static_cast<uint32_t>(n);
        mPassBytes += n;
    }
    std::memset(out + written, 0, bytes - written);
    return result;
}
