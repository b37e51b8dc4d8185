// The sound benchmarks, side by side in one run: decoding 60 s of 44.1 kHz
// stereo through our memory callbacks against a plain ov_read loop and
// FFmpeg's Vorbis decoder; mixing music and 16 sound effects (resampled, at
// mixed gains) against SDL_MixAudioFormat over the same streams already at
// 44.1 kHz; the share of one core that decoding and mixing take; and the
// music player's first fill at Play.

#include <SDL.h>
#include <benchmark/benchmark.h>
#include <vorbis/vorbisfile.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/RatioCollector.h"
#include "platform/Audio.h"
#include "platform/System.h"
#include "platform/headless/HeadlessSystem.h"
#include "resources/FileJoin.h"
#include "sound/BGMBuffer.h"
#include "sound/DSound.h"
#include "sound/OggDecoder.h"
#include "tools/oggenc/OggEncode.h"

namespace {

// The length of the encoded piece; PrintTable also divides the decode time by it to get the cost
// of one second of audio.
constexpr int32_t kSeconds = 60;

// Builds interleaved 16-bit PCM of frames × channels samples. Each channel gets a 440 Hz sine, a
// second sine at 554 + 100 × channel Hz so that the channels differ, and a 1320 Hz tone swelling
// at 3 Hz. The peak is 0.5 + 0.3 + 0.1 = 0.9, which scales to 14 400, inside the int16 range.
std::vector<int16_t> Tone(int32_t frames, int32_t channels, int32_t rate) {
    std::vector<int16_t> pcm(static_cast<size_t>(frames) * static_cast<size_t>(channels));
    for (int32_t i = 0; i < frames; ++i) {
        const double t = static_cast<double>(i) / rate;
        for (int32_t c = 0; c < channels; ++c) {
            const double v = std::sin(6.2831853 * 440 * t) * 0.5 + std::sin(6.2831853 * (554 + 100 * c) * t) * 0.3 +
                             std::sin(6.2831853 * 3 * t) * std::sin(6.2831853 * 1320 * t) * 0.1;
            // Indexing uses int32: 60 s of stereo is 2 646 000 × 2 = 5 292 000 samples, which
            // fits.
            pcm[static_cast<size_t>(i * channels + c)] = static_cast<int16_t>(v * 16000);
        }
    }
    return pcm;
}

// Encodes the 60 s stereo tone to Ogg once, keeps the bytes in memory for the engine's decoder,
// and writes the same bytes to a file for ov_fopen, FFmpeg and the BGM archive, so every rival
// decodes identical data.
struct Data {
    std::vector<uint8_t> ogg;
    std::string dir, path;
    Data() {
        const std::vector<int16_t> pcm = Tone(44100 * kSeconds, 2, 44100);
        oggenc::Options o;
        oggenc::Encode(pcm.data(), 44100 * kSeconds, o, ogg);
        dir = std::filesystem::temp_directory_path().string() + "/pk-sound-bench";
        // The BGM folder and the .OGG name match the archive that BGMPlay_FirstFill opens on dir.
        std::filesystem::create_directories(dir + "/BGM");
        path = dir + "/BGM/PIECE.OGG";
        FILE* f = std::fopen(path.c_str(), "wb");
        std::fwrite(ogg.data(), 1, ogg.size(), f);
        std::fclose(f);
    }
};

const Data& TheData() {
    // Built on first use and never deleted, so it stays valid for every benchmark and has no
    // destructor running at exit.
    static const Data* data = new Data;
    return *data;
}

void Decode_Ours(benchmark::State& state) {
    const Data& d = TheData();
    std::vector<uint8_t> out(65536);
    for (auto _ : state) {
        // A fresh decoder each iteration, so each iteration times Open plus the full 60 s decode
        // from the start.
        COggDecoder dec;
        dec.Open(d.ogg.data(), d.ogg.size());
        uint32_t written = 0;
        // Fill is called until it returns anything other than Filled; the same 64 KiB buffer is
        // overwritten by each call.
        while (dec.Fill(out.data(), static_cast<uint32_t>(out.size()), false, written) == COggDecoder::EResult::Filled) {
        }
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(Decode_Ours)->Unit(benchmark::kMillisecond);

void Decode_PlainOvRead(benchmark::State& state) {
    const Data& d = TheData();
    std::vector<char> out(65536);
    for (auto _ : state) {
        OggVorbis_File vf;
        // This rival reads the file from disk rather than memory, and the open is inside the timed
        // loop.
        ov_fopen(d.path.c_str(), &vf);
        int link = 0;
        // The arguments ask for little-endian, 2-byte, signed samples. ov_read returns 0 at the
        // end and a negative value on error, and either one ends the loop.
        while (ov_read(&vf, out.data(), static_cast<int>(out.size()), 0, 2, 1, &link) > 0) {
        }
        ov_clear(&vf);
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(Decode_PlainOvRead)->Unit(benchmark::kMillisecond);

void Decode_FFmpeg(benchmark::State& state) {
    const Data& d = TheData();
    for (auto _ : state) {
        AVFormatContext* fmt = nullptr;
        // Opening, probing and setting up the codec are all timed in each iteration, like the Open
        // in Decode_Ours.
        if (avformat_open_input(&fmt, d.path.c_str(), nullptr, nullptr) != 0) {
            state.SkipWithError("FFmpeg cannot open the file");
            return;
        }
        avformat_find_stream_info(fmt, nullptr);
        // Stream 0 is taken as the audio stream.
        const AVCodec* codec = avcodec_find_decoder(fmt->streams[0]->codecpar->codec_id);
        AVCodecContext* ctx = avcodec_alloc_context3(codec);
        avcodec_parameters_to_context(ctx, fmt->streams[0]->codecpar);
        avcodec_open2(ctx, codec, nullptr);
        AVPacket* pkt = av_packet_alloc();
        AVFrame* frame = av_frame_alloc();
        // Each packet is sent, and then every frame it yields is received before the next packet
        // is read.
        while (av_read_frame(fmt, pkt) == 0) {
            avcodec_send_packet(ctx, pkt);
            while (avcodec_receive_frame(ctx, frame) == 0) benchmark::DoNotOptimize(frame->data[0]);
            av_packet_unref(pkt);
        }
        av_frame_free(&frame);
        av_packet_free(&pkt);
        avcodec_free_context(&ctx);
        avformat_close_input(&fmt);
    }
}
BENCHMARK(Decode_FFmpeg)->Unit(benchmark::kMillisecond);

// One second of output (44 100 frames in blocks of 1024): music and 16 sound
// effects, eight mono at 48 kHz and eight stereo at 22.05 kHz, at mixed gains.
void Mix_Ours(benchmark::State& state) {
    platform::AudioMixer mixer;
    // Adds one buffer of `seconds` of tone at the given layout. The byte size is samples × 2
    // because the samples are int16. Each buffer is started before timing, so every Mix call sees
    // all 17 buffers.
    auto add = [&](int32_t channels, int32_t rate, double seconds, int32_t att) {
        const auto frames = static_cast<int32_t>(seconds * rate);
        const std::vector<int16_t> pcm = Tone(frames, channels, rate);
        platform::AudioBuffer* b = mixer.CreateBuffer(platform::AudioFormat{channels, rate},
                                                      static_cast<uint32_t>(pcm.size() * 2));
        b->Write(0, pcm.data(), static_cast<uint32_t>(pcm.size() * 2));
        b->SetVolume(att);
        b->Play(true);
    };
    add(2, 44100, 8, -673);
    // The effects' gains step down by 150, from -600 to -1650; the stereo ones step down by 120,
    // from -700 to -1540.
    for (int i = 0; i < 8; ++i) add(1, 48000, 2, -600 - 150 * i);
    for (int i = 0; i < 8; ++i) add(2, 22050, 2, -700 - 120 * i);
    std::vector<int16_t> out(1024 * 2);
    for (auto _ : state) {
        // 44 100 / 1024 = 43.07, so the loop makes 44 calls of 1024 frames each, 45 056 frames in
        // all.
        for (int32_t done = 0; done < 44100; done += 1024) mixer.Mix(out.data(), 1024, false);
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(Mix_Ours)->Unit(benchmark::kMicrosecond);

void Mix_SdlMixAudioFormat(benchmark::State& state) {
    // The SDL rival gets 17 streams, each one second long and already at 44.1 kHz stereo, so it
    // does no resampling. Its volumes (59, then 40 to 85 in steps of 3) are on SDL's 0 to 128
    // scale.
    std::vector<std::vector<int16_t>> streams;
    std::vector<int> volumes;
    streams.push_back(Tone(44100, 2, 44100));
    volumes.push_back(59);
    for (int i = 0; i < 16; ++i) {
        streams.push_back(Tone(44100, 2, 44100));
        volumes.push_back(40 + i * 3);
    }
    std::vector<int16_t> out(1024 * 2);
    for (auto _ : state) {
        for (int32_t done = 0; done < 44100; done += 1024) {
            // SDL_MixAudioFormat adds into the destination, so each block starts from silence.
            std::fill(out.begin(), out.end(), 0);
            // The last block is short: 44 100 − 43 × 1024 = 68 frames, so the reads never run past
            // the end of the one-second streams.
            const int32_t n = std::min(1024, 44100 - done);
            for (size_t s = 0; s < streams.size(); ++s) {
                // The source offset is done × 2 samples, which is `done` stereo frames. The length
                // n × 4 bytes counts 2 channels × 2 bytes per frame.
                SDL_MixAudioFormat(reinterpret_cast<Uint8*>(out.data()),
                                   reinterpret_cast<const Uint8*>(streams[s].data() + done * 2), AUDIO_S16SYS,
                                   static_cast<Uint32>(n * 4), volumes[s]);
            }
        }
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(Mix_SdlMixAudioFormat)->Unit(benchmark::kMicrosecond);

// The music player's Play: the first half of the ring (4 s) decoded on the calling thread.
void BGMPlay_FirstFill(benchmark::State& state) {
    const Data& d = TheData();
    platform::HeadlessSystem system{platform::HeadlessOptions{}};
    // The headless system is installed globally for the sound device and is removed at the end.
    platform::SetSystem(&system);
    CDSound device;
    device.Initialize(44100, 2, 16);
    CFileJoin archive;
    // The directory, the archive name and the extension match the file that Data writes.
    archive.Initialize((d.dir + "/").c_str(), "BGM", ".OGG");
    CBGMBuffer bgm;
    bgm.Initialize(&device, &archive);
    for (auto _ : state) {
        // Read is kept out of the measurement, so each timed iteration covers only Play.
        state.PauseTiming();
        bgm.Read("PIECE");
        state.ResumeTiming();
        bgm.Play(0, true);
    }
    bgm.Release();
    device.Release();
    platform::SetSystem(nullptr);
}
BENCHMARK(BGMPlay_FirstFill)->Unit(benchmark::kMillisecond);

void PrintTable(const RatioCollector& t) {
    auto get = [&t](const char* n) { return t.Time(n); };
    // Each value is CPU seconds per iteration. A ratio above 1 means the engine is slower than its
    // rival.
    const double ours = get("Decode_Ours"), plain = get("Decode_PlainOvRead"), ff = get("Decode_FFmpeg");
    const double mix = get("Mix_Ours"), sdl = get("Mix_SdlMixAudioFormat");
    std::printf("\nSound (CPU time):\n");
    // A row is printed only when all of its times are positive.
    if (ours > 0 && plain > 0) std::printf("  decode 60 s, ours / plain ov_read loop      %6.3fx   (goal: within 1.1x)\n", ours / plain);
    if (ours > 0 && ff > 0) std::printf("  decode 60 s, ours / FFmpeg's Vorbis decoder %6.3fx\n", ours / ff);
    if (mix > 0 && sdl > 0) std::printf("  mix 1 s of music + 16 effects, ours / SDL    %6.3fx   (SDL's streams already at 44.1 kHz)\n", mix / sdl);
    // mix is the CPU time to mix about one second of audio, so × 100 gives a percentage of one
    // core; for example, 2 ms gives 0.2 %.
    if (mix > 0) std::printf("  mixing alone, share of one core              %6.3f %%  (goal: under 1 %%)\n", mix * 100);
    if (mix > 0 && ours > 0) {
        // ours covers 60 s of audio, so ours / kSeconds is the cost per second. For example, 300
        // ms / 60 = 5 ms, plus a 2 ms mix, gives 0.7 %.
        std::printf("  decode + mix, share of one core              %6.3f %%  (goal: under 2 %%)\n",
                    (ours / kSeconds + mix) * 100);
    }
    // Seconds per Play are converted to milliseconds.
    if (get("BGMPlay_FirstFill") > 0) std::printf("  CBGMBuffer::Play first fill (4 s decoded)    %6.2f ms\n", get("BGMPlay_FirstFill") * 1e3);
}

}  // namespace

int main(int argc, char** argv) {
    return RunWithRatios(argc, argv, PrintTable);
}
