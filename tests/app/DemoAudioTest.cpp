// The demo's sound scene run headless with --audio-out, as a player's script
// would run it: the WAV holds every mixed block, the same run gives the same
// bytes, and the scene's music, rain and silences are where they belong.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <sys/wait.h>
#include <string>
#include <vector>

#include "platform/Audio.h"
#include "sound/DSound.h"
#include "sound/OggDecoder.h"
#include "tests/support/TestSupport.h"

namespace {

constexpr int64_t kBlock = 1323;
constexpr int64_t kFrames = 1200;

std::vector<int16_t> Wav(const std::string& path) {
    const std::string bytes = pktest::ReadFile(path);
    std::vector<int16_t> samples;
    if (bytes.size() < 44) return samples;
    samples.resize((bytes.size() - 44) / 2);
    std::memcpy(samples.data(), bytes.data() + 44, samples.size() * 2);
    return samples;
}

std::vector<int16_t> RunScene(const pktest::TempDir& dir, const std::string& name, int& status) {
    // Clicks every 20 frames, inside the window, carry the message window on when it waits.
    std::string input = "39 move 300 200\n";
    for (int f = 40; f < kFrames; f += 20) input += std::to_string(f) + " key LButton down\n" + std::to_string(f + 1) + " key LButton up\n";
    pktest::WriteFile(dir.File("input.txt"), input);
    const std::string wav = dir.File(name);
    const std::string cmd = std::string("'") + PK_PELKORA + "' --headless --scenario SOUND --frames " + std::to_string(kFrames) +
                            " --input '" + dir.File("input.txt") + "' --user-dir '" + dir.File("user-" + name) +
                            "' --audio-out '" + wav + "' '" + PK_GAME_DIR + "' > /dev/null 2>&1";
    const int raw = std::system(cmd.c_str());
    status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return Wav(wav);
}

bool SilentBlock(const std::vector<int16_t>& s, int64_t b) {
    for (int64_t i = b * kBlock * 2; i < (b + 1) * kBlock * 2; ++i) {
        if (s[static_cast<size_t>(i)] != 0) return false;
    }
    return true;
}

TEST(DemoAudio, TheSoundSceneIsRecordedWholeAndTheSameEveryRun) {
    pktest::TempDir dir;
    int status = -1;
    const std::vector<int16_t> a = RunScene(dir, "a.wav", status);
    EXPECT_EQ(status, 0);
    ASSERT_EQ(static_cast<int64_t>(a.size()), kBlock * (kFrames + 1) * 2) << "1323 × (N + 1) sample frames";
    const std::vector<int16_t> b = RunScene(dir, "b.wav", status);
    EXPECT_TRUE(a == b) << "the same run twice gives the same samples";
    EXPECT_EQ(pktest::ReadFile(dir.File("a.wav")), pktest::ReadFile(dir.File("b.wav")));

    // Nothing sounds before the first commands; then the rain and the music.
    EXPECT_TRUE(SilentBlock(a, 0));
    EXPECT_TRUE(SilentBlock(a, 1));
    int64_t firstSound = -1;
    for (int64_t blk = 0; blk < kFrames && firstSound < 0; ++blk) {
        if (!SilentBlock(a, blk)) firstSound = blk;
    }
    ASSERT_GT(firstSound, 2);
    // After the rain has gone and the music has faded out (BGMSTOP), silence
    // comes before the first piece fades in again.
    int64_t gap = -1;
    for (int64_t blk = firstSound + 60; blk + 1 < kFrames && gap < 0; ++blk) {
        if (SilentBlock(a, blk) && SilentBlock(a, blk + 1)) gap = blk;
    }
    EXPECT_GT(gap, firstSound + 60) << "a silence follows the fade-out";
    int64_t after = -1;
    for (int64_t blk = gap; gap > 0 && blk < kFrames && after < 0; ++blk) {
        if (!SilentBlock(a, blk)) after = blk;
    }
    EXPECT_GT(after, gap) << "the first music comes back";
}

// The first scenario's music: M01 fades in over 1000 ms from the block of
// the frame whose command started it, following the volume table at the
// default level 128, measured against the piece itself mixed at full gain.
TEST(DemoAudio, TheFirstMusicStartsOnItsBlockAndFadesInByTheTable) {
    pktest::TempDir dir;
    constexpr int64_t kRun = 60;
    const std::string cmd = std::string("'") + PK_PELKORA + "' --headless --scenario START --frames " +
                            std::to_string(kRun) + " --user-dir '" + dir.File("user") + "' --audio-out '" +
                            dir.File("start.wav") + "' '" + PK_GAME_DIR + "' > /dev/null 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    const std::vector<int16_t> out = Wav(dir.File("start.wav"));
    ASSERT_EQ(static_cast<int64_t>(out.size()), kBlock * (kRun + 1) * 2);

    // The piece at full gain, as the mixer makes it from its first sample.
    const std::string ogg = pktest::ReadFile(std::string(PK_GAME_DIR) + "/BGM/M01.OGG");
    COggDecoder decoder;
    ASSERT_TRUE(decoder.Open(reinterpret_cast<const uint8_t*>(ogg.data()), ogg.size()));
    std::vector<uint8_t> pcm(static_cast<size_t>(decoder.Rate()) * 4 * 4);
    uint32_t written = 0;
    decoder.Fill(pcm.data(), static_cast<uint32_t>(pcm.size()), false, written);
    platform::AudioMixer mixer;
    platform::AudioBuffer* b = mixer.CreateBuffer(platform::AudioFormat{decoder.Channels(), decoder.Rate()},
                                                  static_cast<uint32_t>(pcm.size()));
    b->Write(0, pcm.data(), static_cast<uint32_t>(pcm.size()));
    b->Play(false);
    std::vector<int16_t> ref(static_cast<size_t>(kBlock * kRun * 2));
    mixer.Mix(ref.data(), static_cast<int32_t>(kBlock * kRun), false);

    // The first command runs in frame 3; the fade-in starts from silence there.
    constexpr int64_t kStart = 3;
    for (int64_t blk = 0; blk <= kStart + 1; ++blk) EXPECT_TRUE(SilentBlock(out, blk)) << blk;
    // The first dozen blocks: the story may move on to its next music change after them.
    for (int64_t k = 2; k <= 12; ++k) {
        double o = 0, r = 0;
        for (int64_t i = platform::kAudioRampFrames; i < kBlock; ++i) {
            for (int c = 0; c < 2; ++c) {
                const double ov = out[static_cast<size_t>(((kStart + k) * kBlock + i) * 2 + c)];
                const double rv = ref[static_cast<size_t>((k * kBlock + i) * 2 + c)];
                o += ov * ov;
                r += rv * rv;
            }
        }
        const int64_t clock = std::min<int64_t>(30 * (k - 1), 1000);
        const double gain = platform::AudioGain(SoundAttenuation(static_cast<int32_t>(128 * clock / 1000))) / 65536.0;
        EXPECT_NEAR(std::sqrt(o / r), gain, gain * 0.01 + 2e-4) << "block " << kStart + k;
    }
}

}  // namespace
