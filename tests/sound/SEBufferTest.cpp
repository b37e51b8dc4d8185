// Sound effects on the headless device: the cache, channels, levels, fades,
// pause and the worked output levels.

#include <gtest/gtest.h>

#include <cmath>

#include "tests/sound/SoundFixture.h"

namespace pktest {
namespace {

// TONE is one second of stereo at 44.1 kHz. MONO is 4410 mono frames at 48 kHz, so it plays at a
// different rate from the device's 44.1 kHz.
class SEBufferTest : public SoundFixture {
protected:
    void SetUp() override {
        SoundFixture::SetUp();
        pcm = Tone(44100, 2, 44100);
        ogg = OggOf(pcm, 2, 44100);
        source = DecodeAll(ogg);
        AddFile("SE", "TONE.OGG", ogg);
        AddFile("SE", "MONO.OGG", OggOf(Tone(4410, 1, 48000), 1, 48000));
        OpenPlayers();
    }
    std::vector<int16_t> pcm, source;
    std::vector<uint8_t> ogg;
};

// Channels are numbered from 1 in the order they are read. The second, lower-case read shares the
// same cache entry. Freeing both channels drops the entry's refs to 0, but the entry stays until
// 340 moves of 30 ms, 10.2 s, have passed.
TEST_F(SEBufferTest, TheSameSoundReadTwiceSharesOneCacheEntry) {
    const int32_t a = se.Read("TONE"), b = se.Read("tone");
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 2);
    const int32_t entry = se.FindCache("TONE");
    ASSERT_GE(entry, 0);
    EXPECT_EQ(se.GetCacheRefs(entry), 2);
    EXPECT_EQ(se.GetCacheCount(), 1);
    EXPECT_STREQ(se.GetChannelName(b), "TONE");
    se.Free(a);
    se.Free(b);
    EXPECT_EQ(se.GetCacheRefs(entry), 0);
    // Unused decoded sounds live about ten seconds.
    for (int i = 0; i < 340; ++i) se.Move(30);
    EXPECT_EQ(se.GetCacheCount(), 0);
}

// The list covers negative numbers, 0, channel 1 before any read, and numbers past 255. Every
// query gives false or 0, and Stop and Free do nothing.
TEST_F(SEBufferTest, ChannelsOutsideTheTableOrFreeAreNotPlaying) {
    for (int32_t ch : {-1, 0, 1, 256, 257, 100000}) {
        EXPECT_FALSE(se.IsPlay(ch)) << ch;
        EXPECT_FALSE(se.Play(ch, 0, false)) << ch;
        EXPECT_EQ(se.GetFadeMode(ch), 0) << ch;
        se.Stop(ch, 0);
        se.Stop(ch, 100);
        se.Free(ch);
    }
}

// Read reports failure as channel 0.
TEST_F(SEBufferTest, NamesOf32BytesOrMoreAreRefused) {
    EXPECT_EQ(se.Read(std::string(32, 'A').c_str()), 0);
    EXPECT_EQ(se.Read("NOWHERE"), 0);
}

// 4410 × 44100 / 48000 ≈ 4052. The channel is released by a later Move, with no call to Free.
TEST_F(SEBufferTest, AnAutoFreeChannelFreesItselfAfterItsEnd) {
    const int32_t ch = se.PlayAutoFree("MONO", 0);
    ASSERT_GT(ch, 0);
    // 4410 frames at 48 kHz: about 4052 output frames, four blocks.
    for (int i = 0; i < 3; ++i) Frame();
    EXPECT_TRUE(se.IsAllocated(ch));
    Frame();
    Frame();
    EXPECT_FALSE(se.IsAllocated(ch));
}

// Each case reads a fresh channel, starts it inside the frame and measures the next block. With
// mute on, everything from `start` onward must be exactly zero. Afterwards, level 128 gives the
// stream volume −1362, the same value the music player gives.
TEST_F(SEBufferTest, WorkedLevelsOfMasterChannelAndMute) {
    const struct {
        int32_t master;
        bool mute;
        double ratio;
    } cases[] = {{255, false, 0.4608}, {128, false, 0.2084}, {10, false, 0.01107}, {255, true, 0.0}};
    for (const auto& c : cases) {
        se.SetVolume(c.master);
        se.SetMute(c.mute);
        const int32_t ch = se.Read("TONE");
        const int64_t start = Blocks();
        // Playing inside Frame puts the sound's first frame at block `start`.
        Frame(1, [&] { se.Play(ch, 0, true); });
        Frame();
        const double r = BlockRatio(start + 1, start, source);
        EXPECT_NEAR(r, c.ratio, c.ratio * 0.003 + 1e-9) << c.master;
        if (c.mute) {
            const auto& out = system->AudioSamples();
            for (size_t i = static_cast<size_t>(start * kBlock * 2); i < out.size(); ++i) ASSERT_EQ(out[i], 0);
        }
        se.Stop(ch, 0);
        se.Free(ch);
        Frame();
    }
    se.SetMute(false);
    se.SetVolume(128);
    const int32_t ch = se.Read("TONE");
    se.Play(ch, 0, false);
    EXPECT_EQ(se.GetBufferVolume(ch), -1362);
}

// Stop(500) sets fade mode 2. Two more blocks stay at full gain, and then the gain drops about
// 0.031 per block: 0.4608, 0.4300, 0.3990. It reaches 0.0124 at f + 17 and silence at f + 18. The
// channel stops playing but stays allocated.
TEST_F(SEBufferTest, AStopWithFadeFollowsTheWorkedGains) {
    const int32_t ch = se.Read("TONE");
    const int64_t start = Blocks();
    Frame(1, [&] { se.Play(ch, 0, true); });
    Frame();
    const int64_t f = Blocks();
    Frame(1, [&] { se.Stop(ch, 500); });
    EXPECT_EQ(se.GetFadeMode(ch), 2);
    for (int i = 0; i < 20; ++i) Frame();
    EXPECT_NEAR(BlockRatio(f, start, source), 0.4608, 0.002);
    EXPECT_NEAR(BlockRatio(f + 1, start, source), 0.4608, 0.002);
    EXPECT_NEAR(BlockRatio(f + 2, start, source), 0.4300, 0.002);
    EXPECT_NEAR(BlockRatio(f + 3, start, source), 0.3990, 0.002);
    EXPECT_NEAR(BlockRatio(f + 17, start, source), 0.0124, 0.0002);
    EXPECT_EQ(BlockRatio(f + 18, start, source), 0.0);
    EXPECT_FALSE(se.IsPlay(ch));
    EXPECT_TRUE(se.IsAllocated(ch)) << "the channel stays allocated";
}

// Move is called directly, so levels change with no mixing. After Stop(300) and one Move, the
// level is 128, near the fade-in's 127, not back at full.
TEST_F(SEBufferTest, AFadeInStartsFromSilenceAndAFadeOutFromTheLevelReached) {
    const int32_t ch = se.Read("TONE");
    se.Play(ch, 300, true);
    EXPECT_EQ(se.GetLevel(ch), 0);
    for (int i = 0; i < 6; ++i) se.Move(30);  // clock 150 after the sixth: level 127 set from clock 150
    EXPECT_EQ(se.GetLevel(ch), 127);
    se.Stop(ch, 300);
    se.Move(30);
    EXPECT_EQ(se.GetLevel(ch), 128) << "the fade-out goes down from where the fade-in was";
}

// The two pauses need two resumes. No underrun is counted while the sound is paused.
TEST_F(SEBufferTest, PauseNestsAndResumesFromWhereTheSoundStopped) {
    const int32_t ch = se.Read("TONE");
    se.Play(ch, 0, true);
    Frame();
    se.SetPause(true);
    se.SetPause(true);
    se.SetPause(false);
    Frame();
    EXPECT_FALSE(system->Audio().Mixer().Underruns());
    se.SetPause(false);
    EXPECT_TRUE(se.IsPlay(ch));
    const auto before = system->AudioSamples().size();
    Frame();
    // Playing again, from the cursor where it stopped (the frames after block 0).
    const auto& out = system->AudioSamples();
    // Sample 200 after `before` is frame 100's left channel. A nonzero value there means the sound
    // is playing again in the first block after the resume.
    EXPECT_NE(out[before + 2 * 100], 0);
}

}  // namespace
}  // namespace pktest
