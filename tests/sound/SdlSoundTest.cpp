// The players on SDL's audio alone (no display): the disk driver's file holds
// the mixer's samples unchanged, the dummy driver streams music across its
// refills without an underrun, and a driver that does not exist gives the
// null device, on which the players behave as with sound.

#include <gtest/gtest.h>

#include <SDL.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "platform/sdl/SdlAudio.h"
#include "platform/System.h"
#include "sound/StreamBuffer.h"
#include "tests/sound/SoundFixture.h"

namespace pktest {
namespace {

// This fixture runs the real SDL system with the dummy video driver and whichever audio driver a
// test names. The disk driver writes its samples to disk.raw in the temporary directory.
class SdlSound : public ::testing::Test {
protected:
    // SDL reads these variables when it initializes, so they must be set before CreateSdlSystem.
    void Start(const char* driver) {
        ::setenv("SDL_VIDEODRIVER", "dummy", 1);
        ::setenv("SDL_AUDIODRIVER", driver, 1);
        ::setenv("SDL_DISKAUDIOFILE", dir.File("disk.raw").c_str(), 1);
        std::string error;
        sys = platform::CreateSdlSystem(error);
        ASSERT_TRUE(sys) << error;
        platform::SetSystem(sys.get());
        ASSERT_TRUE(device.Initialize(44100, 2, 16));
        std::filesystem::create_directories(dir.File("SE"));
        std::filesystem::create_directories(dir.File("BGM"));
        ASSERT_TRUE(seArchive.Initialize((dir.Path() + "/").c_str(), "SE", ".OGG"));
        ASSERT_TRUE(bgmArchive.Initialize((dir.Path() + "/").c_str(), "BGM", ".OGG"));
    }
    // Release runs in the reverse order of creation: players, device, then the system.
    void TearDown() override {
        bgm.Release();
        se.Release();
        device.Release();
        sys.reset();
        platform::SetSystem(nullptr);
        ::unsetenv("SDL_AUDIODRIVER");
    }
    static void Sleep(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }
    TempDir dir;
    std::unique_ptr<platform::System> sys;
    CDSound device;
    CFileJoin seArchive, bgmArchive;
    CSEBuffer se;
    CBGMBuffer bgm;
};

// A 0.2 s beep is played while Move advances in step with real sleeps. The extra 200 ms and the
// full release let the driver finish its file before it is read.
TEST_F(SdlSound, TheDiskDriverHoldsTheMixersSamplesUnchanged) {
    Start("disk");
    ASSERT_STREQ(device.GetKind(), "sdl");
    const std::vector<int16_t> pcm = Tone(8820, 2, 44100);
    const std::vector<uint8_t> ogg = OggOf(pcm, 2, 44100);
    ASSERT_TRUE(WriteFile(dir.File("SE/BEEP.OGG"), ogg));
    ASSERT_TRUE(se.Initialize(&device, &seArchive));
    const int32_t ch = se.Read("BEEP");
    ASSERT_GT(ch, 0);
    se.Play(ch, 0, false);
    for (int i = 0; i < 100 && se.IsPlay(ch); ++i) {
        Sleep(30);
        se.Move(30);
    }
    Sleep(200);
    se.Release();
    device.Release();
    sys.reset();
    const std::string raw = ReadFile(dir.File("disk.raw"));
    // What the mixer makes of the sound at level 255: the decoded PCM at a gain of 30198 / 65536.
    const std::vector<int16_t> decoded = DecodeAll(ogg);
    std::vector<int16_t> expected(decoded.size());
    for (size_t i = 0; i < decoded.size(); ++i) {
        // The gain 30198/65536 is applied in 32-bit fixed point with rounding. For example, a
        // decoded sample of 10000 gives 10000 × 30198 / 65536 ≈ 4607.85, which rounds to 4608.
        expected[i] = static_cast<int16_t>((int64_t{decoded[i]} * 65536 * 30198 + (int64_t{1} << 31)) >> 32);
    }
    const auto* samples = reinterpret_cast<const int16_t*>(raw.data());
    const size_t count = raw.size() / 2;
    size_t first = 0;
    while (first < count && samples[first] == 0) ++first;
    // Leading zeros are skipped to find where the beep begins in the file. The whole expected run
    // must fit after that point.
    ASSERT_LT(first + expected.size(), count) << "the sound is in the driver's file";
    for (size_t i = 0; i < expected.size(); ++i) ASSERT_EQ(samples[first + i], expected[i]) << i;
}

TEST_F(SdlSound, TheDummyDriverStreamsAcrossRefillsWithoutUnderrun) {
    Start("dummy");
    ASSERT_STREQ(device.GetKind(), "sdl");
    ASSERT_TRUE(WriteFile(dir.File("BGM/M01.OGG"), OggOf(Tone(44100 * 3, 2, 44100), 2, 44100)));
    ASSERT_TRUE(bgm.Initialize(&device, &bgmArchive));
    std::atomic<int32_t> refills{0};
    ASSERT_TRUE(bgm.Read("M01"));
    // The observer counts each write into the ring. The first fill and three refills make four
    // calls, and the loop waits up to 400 × 20 ms = 8 s for them.
    bgm.GetStream()->SetPcmObserver([&](const uint8_t*, uint32_t) { ++refills; });
    ASSERT_TRUE(bgm.Play(0, true));
    // Quarters of two seconds: three refills take a little over six seconds.
    for (int i = 0; i < 400 && refills < 4; ++i) Sleep(20);
    EXPECT_GE(refills.load(), 4) << "the first fill and three refills";
    EXPECT_EQ(device.GetUnderruns(), 0);
    EXPECT_TRUE(bgm.IsPlaying());
}

TEST_F(SdlSound, ADriverThatDoesNotExistGivesTheNullDevice) {
    // An unknown driver makes the device report "null", yet reads succeed. The 0.1 s beep, 2205
    // frames at 22050 Hz, must end within the 2 s loop.
    Start("no-such-driver");
    EXPECT_STREQ(device.GetKind(), "null");
    ASSERT_TRUE(WriteFile(dir.File("SE/BEEP.OGG"), OggOf(Tone(2205, 1, 22050), 1, 22050)));
    ASSERT_TRUE(se.Initialize(&device, &seArchive));
    const int32_t ch = se.Read("BEEP");
    ASSERT_GT(ch, 0) << "reads succeed";
    se.Play(ch, 0, false);
    for (int i = 0; i < 100 && se.IsPlay(ch); ++i) {
        Sleep(20);
        se.Move(20);
    }
    EXPECT_FALSE(se.IsPlay(ch)) << "a one-shot ends at real-time pace";
}

TEST_F(SdlSound, ADeviceThatDisappearsGivesWayToTheNullDevice) {
    Start("dummy");
    ASSERT_STREQ(device.GetKind(), "sdl");
    // The cast must succeed for the test to take the SDL device id that the removal event refers
    // to.
    auto* sdl = dynamic_cast<platform::SdlAudioDevice*>(sys->OpenAudio("x"));
    ASSERT_NE(sdl, nullptr);
    ASSERT_TRUE(WriteFile(dir.File("SE/BEEP.OGG"), OggOf(Tone(4410, 1, 22050), 1, 22050)));
    ASSERT_TRUE(se.Initialize(&device, &seArchive));
    const int32_t ch = se.Read("BEEP");
    se.Play(ch, 0, false);
    // The desktop says the output went away, as SDL reports it among the window's events.
    SDL_Event e{};
    e.type = SDL_AUDIODEVICEREMOVED;
    e.adevice.which = sdl->Id();
    e.adevice.iscapture = 0;
    ASSERT_EQ(SDL_PushEvent(&e), 1);
    platform::Event ev;
    // The empty loop drains the event queue. The removal is handled while the events are polled,
    // and the device then reports "null".
    while (sys->PollEvent(ev)) {
    }
    EXPECT_STREQ(device.GetKind(), "null");
    for (int i = 0; i < 100 && se.IsPlay(ch); ++i) {
        Sleep(20);
        se.Move(20);
    }
    // The channel keeps running on the null device until its data ends.
    EXPECT_FALSE(se.IsPlay(ch)) << "the sound plays on to its end, unheard";
}

}  // namespace
}  // namespace pktest
