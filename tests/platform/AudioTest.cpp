// The integer mixer: channels, saturation, one-shot ends, stop and resume,
// looping changes, notifications, duplicates, gains and resampling.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <numbers>
#include <vector>

#include "platform/Audio.h"

namespace {

using platform::AudioBuffer;
using platform::AudioEvents;
using platform::AudioFormat;
using platform::AudioMixer;

// Exercises the integer mixer through a fixture that owns one AudioMixer, builds 16-bit buffers
// with Make and pulls interleaved stereo output with Mix, whose left sample for output frame j
// sits at index 2*j. Ramp gives each sample the value 100 plus its index, so an output value names
// the source frame that produced it. Positions are read back in bytes, two per mono frame, which
// is why 100 mixed frames show as 200. A free function measures resampling quality as a
// signal-to-error ratio against an ideal sine.
class MixerTest : public ::testing::Test {
protected:
    AudioBuffer* Make(const std::vector<int16_t>& pcm, int32_t channels = 1, int32_t rate = 44100) {
        AudioFormat f;
        f.channels = channels;
        f.rate = rate;
        AudioBuffer* b = mixer.CreateBuffer(f, static_cast<uint32_t>(pcm.size() * 2));
        EXPECT_NE(b, nullptr);
        b->Write(0, pcm.data(), static_cast<uint32_t>(pcm.size() * 2));
        return b;
    }
    std::vector<int16_t> Mix(int32_t frames) {
        std::vector<int16_t> out(static_cast<size_t>(frames) * 2);
        mixer.Mix(out.data(), frames, false);
        return out;
    }
    static std::vector<int16_t> Ramp(int32_t n, int32_t channels = 1) {
        std::vector<int16_t> v(static_cast<size_t>(n * channels));
        for (size_t i = 0; i < v.size(); ++i) v[i] = static_cast<int16_t>(100 + i);
        return v;
    }
    AudioMixer mixer;
};

TEST_F(MixerTest, MonoGoesToBothSidesUnchanged) {
    AudioBuffer* b = Make({1000, -2000, 32767, -32768});
    b->Play(false);
    const auto out = Mix(4);
    EXPECT_EQ(out, (std::vector<int16_t>{1000, 1000, -2000, -2000, 32767, 32767, -32768, -32768}));
}

TEST_F(MixerTest, StereoKeepsItsSidesAndTheSumSaturates) {
    // The two buffers sum per side: 30000 + 30000 = 60000 clips to 32767 and -60000 to -32768,
    // while 10 + 10 and 20 + 20 pass unclipped as 20 and 40.
    AudioBuffer* a = Make({30000, -30000, 10, 20}, 2);
    AudioBuffer* b = Make({30000, -30000, 10, 20}, 2);
    a->Play(false);
    b->Play(false);
    EXPECT_EQ(Mix(2), (std::vector<int16_t>{32767, -32768, 20, 40}));
}

TEST_F(MixerTest, AOneShotStopsRightAfterItsLastSample) {
    AudioBuffer* b = Make(Ramp(10));
    b->Play(false);
    // Nine of ten frames have played, so frame 9 (value 109) is still due and the buffer must
    // still report playing.
    auto out = Mix(9);
    EXPECT_TRUE(b->GetStatus() & AudioBuffer::kStatusPlaying);
    out = Mix(4);
    EXPECT_EQ(out[0], 109);
    EXPECT_EQ(out[2], 0) << "nothing after the last sample";
    EXPECT_EQ(b->GetStatus(), 0u);
}

TEST_F(MixerTest, StopKeepsTheCursorAndPlayGoesOnFromIt) {
    AudioBuffer* b = Make(Ramp(1000));
    b->Play(true);
    Mix(100);
    b->Stop();
    // The cursor stands after 100 mono frames, 200 bytes, and Stop clears both status bits at once
    // even though the output still fades.
    EXPECT_EQ(b->GetPosition(), 200u);
    EXPECT_EQ(b->GetStatus(), 0u);
    // The stop ramps down over 64 frames, then silence.
    auto tail = Mix(100);
    EXPECT_EQ(tail[0], (200 * 63 + 32) / 64);  // frame 100 at 63/64 of its gain, rounded
    EXPECT_EQ(tail[2 * 63], 0);
    EXPECT_EQ(tail[2 * 99], 0);
    // The fade reads frames 100 onward yet leaves the cursor at 200 bytes, so the next Play
    // resumes exactly where Stop was called.
    EXPECT_EQ(b->GetPosition(), 200u);
    b->Play(true);
    auto again = Mix(2);
    EXPECT_EQ(again[0], 200) << "resumes at frame 100, at full gain from its first sample";
    EXPECT_EQ(again[2], 201);
}

TEST_F(MixerTest, TheLoopingFlagChangesWhilePlaying) {
    AudioBuffer* b = Make(Ramp(10));
    b->Play(true);
    // Fifteen frames over a ten-frame loop: output frame 10 is source frame 0, and the cursor ends
    // at frame 5.
    auto out = Mix(15);
    EXPECT_EQ(out[2 * 10], 100) << "wrapped to the start";
    EXPECT_EQ(b->GetStatus(), AudioBuffer::kStatusPlaying | AudioBuffer::kStatusLooping);
    // Play(false) on a playing buffer drops only the looping flag: it continues from frame 5, so
    // its last frame, 9, lands at output frame 4 and silence follows.
    b->Play(false);
    out = Mix(10);
    EXPECT_EQ(out[2 * 4], 109);
    EXPECT_EQ(out[2 * 5], 0);
    EXPECT_EQ(b->GetStatus(), 0u);
}

TEST_F(MixerTest, NotificationsArePostedWhenTheirFrameHasPlayed) {
    AudioBuffer* b = Make(Ramp(400), 1);
    AudioEvents events;
    // Offsets are the byte positions of frames 99, 199, 299 and 399; Wait returns the index of a
    // posted event and Done marks it serviced.
    const uint32_t offsets[4] = {2 * 99, 2 * 199, 2 * 299, 2 * 399};
    b->SetNotifications(offsets, 4, &events);
    b->Play(true);
    Mix(99);
    Mix(1);  // frame 99 played
    EXPECT_EQ(events.Wait(), 0);
    events.Done(0);
    Mix(200);  // frames 100..299: events 1 and 2
    EXPECT_EQ(events.Wait(), 1);
    events.Done(1);
    EXPECT_EQ(events.Wait(), 2);
    events.Done(2);
    EXPECT_EQ(mixer.Underruns(), 0);
    Mix(200);  // frames 300..99 after the wrap: 3, then 0 again
    EXPECT_EQ(events.Wait(), 0);
    // Event 0 comes round again while an earlier posting of it has not been marked Done, which the
    // mixer must count as an underrun.
    Mix(400);  // 0 posted again before it was serviced
    EXPECT_GE(mixer.Underruns(), 1);
}

TEST_F(MixerTest, ADuplicateHasItsOwnCursorGainAndStatus) {
    AudioBuffer* a = Make(Ramp(100));
    a->Play(false);
    Mix(50);
    // The duplicate is made after the original has played 50 frames, yet it starts from frame 0
    // and keeps its own volume.
    AudioBuffer* d = mixer.DuplicateBuffer(a);
    ASSERT_NE(d, nullptr);
    a->SetVolume(-10000);
    d->Play(false);
    auto out = Mix(70);
    // 140 bytes is frame 70 of the duplicate; 198 bytes is frame 99, the original having run out
    // its remaining 50 frames.
    EXPECT_EQ(d->GetPosition(), 140u);
    EXPECT_EQ(a->GetPosition(), 198u) << "the original ended at its last frame";
    EXPECT_EQ(out[2 * 69], 169) << "the duplicate from frame 0; the original ramped to silence over 64 frames";
    mixer.DestroyBuffer(d);
}

TEST_F(MixerTest, GainIsTenToTheAttenuationOverTwoThousand) {
    // Gains are 16.16 fixed point with 65536 as unity: -2000 is one tenth, 6553.6 rounded to 6554,
    // and -673 gives 0.46078 × 65536 = 30197.7, rounded to 30198; yet -10000, whose 0.655 would
    // round to 1, must give 0.
    EXPECT_EQ(platform::AudioGain(-10000), 0);
    EXPECT_EQ(platform::AudioGain(-20000), 0);
    EXPECT_EQ(platform::AudioGain(0), 65536);
    EXPECT_EQ(platform::AudioGain(-673), 30198);  // 0.46078
    EXPECT_EQ(platform::AudioGain(-2000), 6554);
}

TEST_F(MixerTest, AGainChangeRampsOverTheFirst64FramesOfTheNextBlock) {
    std::vector<int16_t> dc(1000, 10000);
    AudioBuffer* b = Make(dc);
    b->Play(true);
    EXPECT_EQ(Mix(10)[0], 10000);
    b->SetVolume(-10000);
    const auto out = Mix(100);
    // The gain steps by 1/64 per frame from the block's first frame: frame 0 is 10000 × 63/64 =
    // 9843.75, expected as 9844; frame 31 is at 32/64, 5000; frame 63 reaches 0 and stays there.
    EXPECT_EQ(out[0], 10000 * 63 / 64 + 1);
    EXPECT_EQ(out[2 * 31], 5000);
    EXPECT_EQ(out[2 * 63], 0);
    EXPECT_EQ(out[2 * 99], 0);
}

// RMS of the error against the ideal sine over the output, in dB below the signal.
double SineErrorDb(int32_t rate) {
    AudioMixer mixer;
    AudioFormat f{1, rate};
    // A 1 kHz tone of amplitude 16000 is written for one second at the source rate and looped,
    // while the mixer always renders 44100 output frames.
    const int32_t frames = rate;  // one second
    AudioBuffer* b = mixer.CreateBuffer(f, static_cast<uint32_t>(frames * 2));
    std::vector<int16_t> pcm(static_cast<size_t>(frames));
    const double amp = 16000;
    for (int32_t i = 0; i < frames; ++i) {
        pcm[static_cast<size_t>(i)] = static_cast<int16_t>(std::lround(amp * std::sin(2 * std::numbers::pi * 1000 * i / rate)));
    }
    b->Write(0, pcm.data(), static_cast<uint32_t>(frames * 2));
    b->Play(true);
    std::vector<int16_t> out(44100 * 2);
    mixer.Mix(out.data(), 44100, false);
    double err = 0, sig = 0;
    // The step is 32.32 fixed point: the ideal time of output frame j is the cursor's.
    const uint64_t step = (static_cast<uint64_t>(rate) << 32) / 44100;
    for (int32_t j = 100; j < 44000; ++j) {
        const double t = static_cast<double>(step * static_cast<uint64_t>(j)) / 4294967296.0 / rate;
        const double ideal = amp * std::sin(2 * std::numbers::pi * 1000 * t);
        const double e = out[static_cast<size_t>(2 * j)] - ideal;
        err += e * e;
        sig += ideal * ideal;
    }
    // Ideal-signal energy over error energy in dB; a higher figure means a cleaner result.
    return 10 * std::log10(sig / err);
}

TEST(MixerResampling, ASineComesOutClean) {
    const double low = SineErrorDb(11025);
    // Upsampling from 11025 must reach 45 dB, the other rates, both up and down, 70 dB;
    // RecordProperty writes each figure into the test report.
    EXPECT_GE(low, 45.0);
    RecordProperty("snr_11025", std::to_string(low));
    for (int32_t rate : {22050, 32000, 48000, 96000}) {
        const double db = SineErrorDb(rate);
        EXPECT_GE(db, 70.0) << rate;
        RecordProperty("snr_" + std::to_string(rate), std::to_string(db));
    }
}

}  // namespace
