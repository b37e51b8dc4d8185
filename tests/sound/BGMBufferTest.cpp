// Streamed music on the headless device: the ring's contents, loops and
// ends, fades under every effect speed, ducking, names, the cache and pause.

#include <gtest/gtest.h>

#include <cstring>
#include <mutex>

#include "sound/StreamBuffer.h"
#include "tests/sound/SoundFixture.h"

namespace pktest {
namespace {

// M01 is three seconds of stereo 44.1 kHz tone. SHORT is 33075 frames at amplitude 6000 with
// stream serial 7. `source` is decoded from the same Ogg bytes the player reads, so comparisons
// measure the player's gain and timing, not encoder loss.
class BGMBufferTest : public SoundFixture {
protected:
    void SetUp() override {
        SoundFixture::SetUp();
        ogg = OggOf(Tone(3 * 44100, 2, 44100), 2, 44100);
        source = DecodeAll(ogg);
        AddFile("BGM", "M01.OGG", ogg);
        shortOgg = OggOf(Tone(33075, 2, 44100, 6000), 2, 44100, 7);  // 0.75 s
        AddFile("BGM", "SHORT.OGG", shortOgg);
        OpenPlayers();
    }
    // Everything the stream writes into its ring, in order.
    void Watch() {
        // `n` is in bytes, so n / 2 samples are appended. The append happens under mMutex, which
        // the tests also take before reading `written`.
        bgm.GetStream()->SetPcmObserver([this](const uint8_t* p, uint32_t n) {
            std::lock_guard<std::mutex> lock(mMutex);
            const auto* s = reinterpret_cast<const int16_t*>(p);
            written.insert(written.end(), s, s + n / 2);
        });
    }
    std::vector<uint8_t> ogg, shortOgg;
    std::vector<int16_t> source, written;
    // This guards `written` between the PCM observer and the test body.
    std::mutex mMutex;
};

// Case and extension are ignored, but the base names must match in full: "M0" and "M011" both
// differ from "M01". CheckPlaying becomes true only after Play, not after Read alone.
TEST_F(BGMBufferTest, NamesCompareWithoutCaseOrExtension) {
    EXPECT_TRUE(CBGMBuffer::CmpFName("m01.ogg", "M01"));
    EXPECT_TRUE(CBGMBuffer::CmpFName("M01.OGG", "m01.wav"));
    EXPECT_FALSE(CBGMBuffer::CmpFName("M01", "M011"));
    EXPECT_FALSE(CBGMBuffer::CmpFName("M0", "M01"));
    EXPECT_FALSE(bgm.CheckPlaying("M01"));
    ASSERT_TRUE(bgm.Read("M01"));
    EXPECT_FALSE(bgm.CheckPlaying("M01")) << "prepared, not playing";
    ASSERT_TRUE(bgm.Play(0, true));
    EXPECT_TRUE(bgm.CheckPlaying("m01.ogg"));
    EXPECT_FALSE(bgm.CheckPlaying("SHORT"));
}

// A failed Read leaves nothing prepared, so Play still fails. A 256-character name is refused.
TEST_F(BGMBufferTest, PlayRefusesWhenNothingIsPrepared) {
    EXPECT_FALSE(bgm.Play(0, true));
    EXPECT_FALSE(bgm.Read("NOWHERE"));
    EXPECT_FALSE(bgm.Play(0, true));
    EXPECT_FALSE(bgm.Read(std::string(256, 'A').c_str()));
}

// A cache entry serves one Read. After SHORT is read from the cache with its file deleted,
// HasCache is false and the next Read fails. Reading the cached name itself also empties the
// cache.
TEST_F(BGMBufferTest, TheCacheIsUsedAndEmptied) {
    ASSERT_TRUE(bgm.Cache("SHORT"));
    EXPECT_TRUE(bgm.HasCache());
    std::filesystem::remove(dir.File("BGM/SHORT.OGG"));
    EXPECT_TRUE(bgm.Read("short.ogg")) << "read from the cached bytes";
    EXPECT_FALSE(bgm.HasCache());
    EXPECT_FALSE(bgm.Read("SHORT"));
    ASSERT_TRUE(bgm.Cache("M01"));
    ASSERT_TRUE(bgm.Read("M01"));
    EXPECT_FALSE(bgm.HasCache());
}

// Two idle frames first make the music start after block 0, so the silence check before `start`
// covers real blocks.
TEST_F(BGMBufferTest, TheMusicStartsAtItsFramesBlockWithThePcmOfTheFile) {
    Frame();
    Frame();
    const int64_t start = Blocks();
    Frame(1, [&] {
        ASSERT_TRUE(bgm.Read("M01"));
        ASSERT_TRUE(bgm.Play(0, true));
    });
    for (int i = 0; i < 80; ++i) Frame();  // 2.4 s: across the first refill
    EXPECT_EQ(system->Audio().Mixer().Underruns(), 0);
    const auto& out = system->AudioSamples();
    // Samples are interleaved stereo, so block b begins at sample b × kBlock × 2.
    for (size_t i = 0; i < static_cast<size_t>(start * kBlock * 2); ++i) ASSERT_EQ(out[i], 0);
    // At level 255 the output is the file's PCM at a gain of 0.4608.
    for (int64_t b = start; b < start + 80; b += 7) EXPECT_NEAR(BlockRatio(b, start, source), 0.4608, 0.002) << b;
}

// Play(1000) fades in. The first two blocks are silent, the gain then rises, and it reaches full
// level, 0.4608, at block f + 35, after which the fade mode returns to none.
TEST_F(BGMBufferTest, AFadeInFollowsTheWorkedGains) {
    const int64_t f = Blocks();
    Frame(1, [&] {
        ASSERT_TRUE(bgm.Read("M01"));
        ASSERT_TRUE(bgm.Play(1000, true));
    });
    for (int i = 0; i < 40; ++i) Frame();
    EXPECT_EQ(BlockRatio(f, f, source), 0.0);
    EXPECT_EQ(BlockRatio(f + 1, f, source), 0.0);
    EXPECT_NEAR(BlockRatio(f + 2, f, source), 0.0073, 0.0002);
    EXPECT_NEAR(BlockRatio(f + 3, f, source), 0.0177, 0.0002);
    EXPECT_NEAR(BlockRatio(f + 34, f, source), 0.4545, 0.002);
    EXPECT_NEAR(BlockRatio(f + 35, f, source), 0.4608, 0.002);
    EXPECT_EQ(bgm.GetFadeMode(), CBGMBuffer::kFadeNone);
}

// While a voice is flagged, the ducked level falls from 255 to 128 over about three blocks and
// then holds at 0.2084. That is the same gain the effects player gives at master level 128. Four
// frames after the flag clears, the level is back at 255.
TEST_F(BGMBufferTest, DuckingFollowsTheWorkedGains) {
    bgm.SetSmallVolume(true);
    const int64_t start = Blocks();
    Frame(1, [&] {
        ASSERT_TRUE(bgm.Read("M01"));
        ASSERT_TRUE(bgm.Play(0, true));
    });
    Frame();
    bgm.SetVoiceFlag(true);
    const int64_t f = Blocks();
    for (int i = 0; i < 5; ++i) Frame();
    const double expected[] = {0.3828, 0.3065, 0.2331, 0.2084, 0.2084};
    for (int i = 0; i < 5; ++i) EXPECT_NEAR(BlockRatio(f + i, start, source), expected[i], 0.002) << i;
    EXPECT_EQ(bgm.GetDuckedLevel(), 128);
    bgm.SetVoiceFlag(false);
    for (int i = 0; i < 4; ++i) Frame();
    EXPECT_EQ(bgm.GetDuckedLevel(), 255);
}

// Speeds 0 and −3 both take 68 moves, speed 1 takes 35, speed 2 takes 18, and speeds 3 and 7 both
// take 2. Speeds at or below 0 therefore act like 0. The cap of 200 moves keeps a fade that never
// ends from hanging the test.
TEST_F(BGMBufferTest, AFadeOutTakesItsTimeAtEveryEffectSpeed) {
    // Moves from Stop(1000) until the music has stopped.
    const struct {
        int32_t speed, moves;
    } cases[] = {{0, 68}, {-3, 68}, {1, 35}, {2, 18}, {3, 2}, {7, 2}};
    for (const auto& c : cases) {
        ASSERT_TRUE(bgm.Read("M01"));
        ASSERT_TRUE(bgm.Play(0, true));
        bgm.Stop(1000);
        int32_t moves = 0;
        while (bgm.IsPlaying() && moves < 200) {
            Frame(c.speed);
            ++moves;
        }
        EXPECT_EQ(moves, c.moves) << c.speed;
    }
}

// Eleven frames leave the fade-in part-way. Stop(1000) must then start its fade-out from the level
// already reached.
TEST_F(BGMBufferTest, AFadeOutDuringAFadeInStartsFromTheLevelReached) {
    ASSERT_TRUE(bgm.Read("M01"));
    ASSERT_TRUE(bgm.Play(1000, true));
    for (int i = 0; i < 11; ++i) Frame();  // fade-in clock 300
    const int32_t before = bgm.GetPureVolume();
    bgm.Stop(1000);
    // The same level within the truncation of one step, not a jump back to full level.
    EXPECT_NEAR(bgm.GetPureVolume(), before, 30);
    EXPECT_EQ(bgm.GetFadeMode(), CBGMBuffer::kFadeOut);
}

// Every written sample is compared with the piece at index i modulo its length. A gap or overlap
// at any seam would shift all later samples and fail.
TEST_F(BGMBufferTest, ALoopIsGaplessAcrossItsSeam) {
    Watch();
    ASSERT_TRUE(bgm.Read("SHORT"));
    ASSERT_TRUE(bgm.Play(0, true));
    for (int i = 0; i < 150; ++i) Frame();  // 4.5 s: six passes over the piece
    const std::vector<int16_t> piece = DecodeAll(shortOgg);
    std::lock_guard<std::mutex> lock(mMutex);
    // More than three full passes must have been written, so several seams are checked.
    ASSERT_GT(written.size(), piece.size() * 3);
    for (size_t i = 0; i < written.size(); ++i) ASSERT_EQ(written[i], piece[i % piece.size()]) << i;
}

// With looping off, the ring holds the piece once, followed by silence. `written` must equal one
// decoded copy, and the output must be zero from the piece's last frame onward.
TEST_F(BGMBufferTest, APieceWithoutLoopStopsAtTheEndOfQuarterThree) {
    Watch();
    const int64_t start = Blocks();
    Frame(1, [&] {
        ASSERT_TRUE(bgm.Read("SHORT"));
        ASSERT_TRUE(bgm.Play(0, false));
    });
    // The 8-second ring (352 800 frames) plays to its end once more: the
    // last frame is mixed in block start + 266, and the Move after sees it.
    for (int i = 0; i < 266; ++i) Frame();
    EXPECT_TRUE(bgm.IsPlaying());
    EXPECT_TRUE(bgm.GetStream()->IsDataEnded());
    Frame();
    EXPECT_FALSE(bgm.IsPlaying());
    const auto& out = system->AudioSamples();
    // The music's first frame is at start × kBlock. Adding the piece's 33075 frames and doubling
    // for the two channels gives the first sample that must be silent.
    const size_t end = static_cast<size_t>(start * kBlock + 33075) * 2;
    for (size_t i = end; i < out.size(); ++i) ASSERT_EQ(out[i], 0) << "silence after the data";
    EXPECT_EQ(written, DecodeAll(shortOgg));
}

// Two SetPause(true) calls need two SetPause(false) calls. After only one, the music stays paused
// through two frames.
TEST_F(BGMBufferTest, PauseNestsAndTheMusicGoesOnFromWhereItStopped) {
    const int64_t start = Blocks();
    Frame(1, [&] {
        ASSERT_TRUE(bgm.Read("M01"));
        ASSERT_TRUE(bgm.Play(0, true));
    });
    Frame();
    bgm.SetPause(true);
    bgm.SetPause(true);
    bgm.SetPause(false);
    const int64_t paused = Blocks();
    Frame();
    Frame();
    bgm.SetPause(false);
    Frame();
    const auto& out = system->AudioSamples();
    // Block `paused` is the stop's ramp and then silence; the next one silent.
    for (size_t i = static_cast<size_t>((paused + 1) * kBlock * 2); i < static_cast<size_t>((paused + 2) * kBlock * 2); ++i) {
        ASSERT_EQ(out[i], 0);
    }
    // The block after the resume continues the source from block start + 2.
    double o = 0, s = 0;
    // Two blocks were mixed before the pause, so the resumed block should match source frames from
    // 2 × kBlock at gain 0.4608. The summed error must stay under 1% of the summed source
    // magnitude.
    for (int64_t i = 0; i < kBlock; ++i) {
        const size_t of = static_cast<size_t>((paused + 2) * kBlock + i) * 2;
        const size_t sf = static_cast<size_t>(2 * kBlock + i) * 2;
        o += std::abs(out[of] - 0.4608 * source[sf]);
        s += std::abs(source[sf]);
    }
    EXPECT_LT(o / s, 0.01);
    (void)start;
}

// Mute and volume reach the stream's volume at once, with no Frame between. Muting gives −10000,
// level 128 gives −1362, and 1000 is clamped to 255, which gives −673.
TEST_F(BGMBufferTest, MuteAndVolumeAreEffectiveAtOnce) {
    ASSERT_TRUE(bgm.Read("M01"));
    ASSERT_TRUE(bgm.Play(0, true));
    bgm.SetMute(true);
    EXPECT_EQ(bgm.GetStream()->GetVolume(), -10000);
    bgm.SetMute(false);
    bgm.SetVolume(128);
    EXPECT_EQ(bgm.GetStream()->GetVolume(), -1362);
    bgm.SetVolume(1000);
    EXPECT_EQ(bgm.GetStream()->GetVolume(), -673) << "clamped to 255";
}

}  // namespace
}  // namespace pktest
