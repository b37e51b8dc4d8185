/*
 * Shared helpers and a fixture for the sound tests: synthetic tones, encoding them to Ogg,
 * decoding Ogg back to PCM, and a headless platform that keeps every mixed sample. A test's SetUp
 * writes its files with AddFile and then calls OpenPlayers. It then drives time with Frame, which
 * moves both players one 30 ms step and mixes one block. BlockRatio measures a captured block
 * against the decoded source. TearDown releases the players before the device and only then
 * unregisters the system.
 */
#include "tests/sound/SoundFixture.h"

#include <cmath>
#include <filesystem>
#include <numbers>

#include "sound/OggDecoder.h"
#include "tools/oggenc/OggEncode.h"

namespace pktest {

// Each channel sums 440 Hz with a half-amplitude partial at 660 + 110 × c Hz, so channel 0 has 660
// Hz and channel 1 has 770 Hz and the two differ. The sum is divided by 1.5, its largest possible
// magnitude, so no sample exceeds `amplitude`.
std::vector<int16_t> Tone(int32_t frames, int32_t channels, int32_t rate, double amplitude) {
    std::vector<int16_t> pcm(static_cast<size_t>(frames) * static_cast<size_t>(channels));
    for (int32_t i = 0; i < frames; ++i) {
        const double t = static_cast<double>(i) / rate;
        for (int32_t c = 0; c < channels; ++c) {
            const double v = std::sin(2 * std::numbers::pi * 440 * t) + 0.5 * std::sin(2 * std::numbers::pi * (660 + 110 * c) * t);
            pcm[static_cast<size_t>(i * channels + c)] = static_cast<int16_t>(std::lround(amplitude * v / 1.5));
        }
    }
    return pcm;
}

// The frame count is the sample count divided by `channels`. A failed encode is recorded as a
// non-fatal expectation, and whatever `out` holds is still returned.
std::vector<uint8_t> OggOf(const std::vector<int16_t>& pcm, int32_t channels, int32_t rate, int32_t serial) {
    oggenc::Options o;
    o.channels = channels;
    o.rate = rate;
    o.serial = serial;
    std::vector<uint8_t> out;
    EXPECT_TRUE(oggenc::Encode(pcm.data(), static_cast<int64_t>(pcm.size()) / channels, o, out));
    return out;
}

// A file that will not open gives an empty vector. Otherwise Fill writes 64 KiB chunks, with
// `written` in bytes, so written / 2 samples are appended. The last partial chunk is kept before
// the loop stops on any result other than Filled.
std::vector<int16_t> DecodeAll(const std::vector<uint8_t>& ogg) {
    COggDecoder d;
    std::vector<int16_t> out;
    if (!d.Open(ogg.data(), ogg.size())) return out;
    std::vector<uint8_t> chunk(1 << 16);
    for (;;) {
        uint32_t written = 0;
        const auto r = d.Fill(chunk.data(), static_cast<uint32_t>(chunk.size()), false, written);
        const auto* s = reinterpret_cast<const int16_t*>(chunk.data());
        out.insert(out.end(), s, s + written / 2);
        if (r != COggDecoder::EResult::Filled) break;
    }
    return out;
}

// Capturing audio makes AudioSamples hold every block mixed from here on, interleaved stereo. The
// kind check proves the device opened on the headless system rather than some other backend.
void SoundFixture::SetUp() {
    system = std::make_unique<platform::HeadlessSystem>(platform::HeadlessOptions{});
    system->CaptureAudio(true);
    platform::SetSystem(system.get());
    ASSERT_TRUE(device.Initialize(44100, 2, 16));
    ASSERT_STREQ(device.GetKind(), "headless");
    std::filesystem::create_directories(dir.File("SE"));
    std::filesystem::create_directories(dir.File("BGM"));
}

void SoundFixture::TearDown() {
    bgm.Release();
    se.Release();
    device.Release();
    platform::SetSystem(nullptr);
}

void SoundFixture::AddFile(const std::string& archive, const std::string& name, const std::vector<uint8_t>& bytes) {
    ASSERT_TRUE(WriteFile(dir.File(archive + "/" + name), bytes));
}

void SoundFixture::OpenPlayers() {
    ASSERT_TRUE(seArchive.Initialize((dir.Path() + "/").c_str(), "SE", ".OGG"));
    ASSERT_TRUE(bgmArchive.Initialize((dir.Path() + "/").c_str(), "BGM", ".OGG"));
    ASSERT_TRUE(se.Initialize(&device, &seArchive));
    ASSERT_TRUE(bgm.Initialize(&device, &bgmArchive));
}

// Actions in `inFrame` run after both Moves but before the mix. For example, a Read and Play
// passed here start the music in block Blocks() as it was before the call, which is what the tests
// take as `start`.
void SoundFixture::Frame(int32_t effectSpeed, const std::function<void()>& inFrame) {
    frame = FrameRecord::Make(30, effectSpeed, false, false);
    se.Move(frame.step);
    bgm.Move(frame);
    if (inFrame) inFrame();
    system->MixAudioBlock();
}

// This is the RMS of output block b divided by the RMS of the source, aligned so that block
// startBlock meets source frame 0. It skips the first kAudioRampFrames of the block to leave out a
// starting ramp. The source index wraps modulo its length, so looping playback still lines up.
// Both buffers are read as two channels.
double SoundFixture::BlockRatio(int64_t b, int64_t startBlock, const std::vector<int16_t>& source) const {
    const auto& out = system->AudioSamples();
    double o = 0, s = 0;
    const size_t srcFrames = source.size() / 2;
    for (int64_t i = platform::kAudioRampFrames; i < kBlock; ++i) {
        const size_t of = static_cast<size_t>(b * kBlock + i);
        const size_t sf = static_cast<size_t>((b - startBlock) * kBlock + i) % srcFrames;
        for (int c = 0; c < 2; ++c) {
            o += std::pow(out[of * 2 + static_cast<size_t>(c)], 2);
            s += std::pow(source[sf * 2 + static_cast<size_t>(c)], 2);
        }
    }
    return std::sqrt(o / s);
}

}  // namespace pktest
