// Ogg Vorbis encoding through libvorbisenc.

#include "tools/oggenc/OggEncode.h"

#include <vorbis/vorbisenc.h>

#include <algorithm>

namespace oggenc {

namespace {

// Copies one finished page into out: the header bytes first, then the body. This is the order in
// which an Ogg page is stored.
void Append(const ogg_page& page, std::vector<uint8_t>& out) {
    out.insert(out.end(), page.header, page.header + page.header_len);
    out.insert(out.end(), page.body, page.body + page.body_len);
}

// One libvorbis session. Begin sets up the state and writes the header pages, Feed may run any
// number of times, and End flushes the tail. The destructor releases whatever Begin managed to set
// up.
class Encoder {
public:
    bool Begin(const Options& o, std::vector<uint8_t>& out) {
        vorbis_info_init(&mInfo);
        if (vorbis_encode_init_vbr(&mInfo, o.channels, o.rate, o.quality) != 0) return false;
        vorbis_comment_init(&mComment);
        vorbis_comment_add_tag(&mComment, "ENCODER", "pelkora oggenc");
        vorbis_analysis_init(&mDsp, &mInfo);
        vorbis_block_init(&mDsp, &mBlock);
        ogg_stream_init(&mStream, o.serial);
        // This flag is set only after every init call above has run, so the destructor clears
        // those states only when they exist. mInfo is cleared in every case because
        // vorbis_info_init runs first in Begin.
        mOpen = true;
        ogg_packet id, comment, code;
        vorbis_analysis_headerout(&mDsp, &mComment, &id, &comment, &code);
        ogg_stream_packetin(&mStream, &id);
        ogg_stream_packetin(&mStream, &comment);
        ogg_stream_packetin(&mStream, &code);
        ogg_page page;
        while (ogg_stream_flush(&mStream, &page) != 0) Append(page, out);
        mChannels = o.channels;
        return true;
    }
    void Feed(const int16_t* pcm, int64_t frames, std::vector<uint8_t>& out) {
        constexpr int64_t kChunk = 4096;
        // At most 4096 frames go into each analysis buffer. For example, 10000 frames are fed as
        // 4096, 4096 and 1808.
        for (int64_t done = 0; done < frames;) {
            const int64_t n = std::min(kChunk, frames - done);
            float** buf = vorbis_analysis_buffer(&mDsp, static_cast<int>(n));
            for (int64_t i = 0; i < n; ++i) {
                for (int32_t c = 0; c < mChannels; ++c) {
                    // This deinterleaves the samples: sample c of frame f sits at f*channels + c.
                    // Dividing by 32768 maps -32768..32767 onto -1 up to just under 1.
                    buf[c][i] = static_cast<float>(pcm[(done + i) * mChannels + c]) / 32768.0f;
                }
            }
            vorbis_analysis_wrote(&mDsp, static_cast<int>(n));
            Drain(out);
            done += n;
        }
    }
    void End(std::vector<uint8_t>& out) {
        // Writing zero frames marks the end of the stream, so the Drain that follows emits the
        // last blocks.
        vorbis_analysis_wrote(&mDsp, 0);
        Drain(out);
        ogg_page page;
        while (ogg_stream_flush(&mStream, &page) != 0) Append(page, out);
    }
    ~Encoder() {
        if (mOpen) {
            ogg_stream_clear(&mStream);
            vorbis_block_clear(&mBlock);
            vorbis_dsp_clear(&mDsp);
            vorbis_comment_clear(&mComment);
        }
        vorbis_info_clear(&mInfo);
    }

private:
    void Drain(std::vector<uint8_t>& out) {
        // Each ready block is analysed and passed through bitrate management. pageout emits a page
        // only once enough data has gathered, and End's flush writes whatever is left.
        while (vorbis_analysis_blockout(&mDsp, &mBlock) == 1) {
            vorbis_analysis(&mBlock, nullptr);
            vorbis_bitrate_addblock(&mBlock);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&mDsp, &packet) != 0) {
                ogg_stream_packetin(&mStream, &packet);
                ogg_page page;
                while (ogg_stream_pageout(&mStream, &page) != 0) Append(page, out);
            }
        }
    }
    vorbis_info mInfo{};
    vorbis_comment mComment{};
    vorbis_dsp_state mDsp{};
    vorbis_block mBlock{};
    ogg_stream_state mStream{};
    bool mOpen = false;
    int32_t mChannels = 0;
};

}  // namespace

bool Encode(const int16_t* pcm, int64_t frames, const Options& options, std::vector<uint8_t>& out) {
    Encoder e;
    // Begin fails when vorbis_encode_init_vbr refuses the channel count, rate or quality. In that
    // case nothing has been appended to out.
    if (!e.Begin(options, out)) return false;
    e.Feed(pcm, frames, out);
    e.End(out);
    return true;
}

bool EncodeHeadersOnly(const Options& options, std::vector<uint8_t>& out) {
    Encoder e;
    return e.Begin(options, out);
}

}  // namespace oggenc
