// The music and sound-effect commands on the whole headless engine: their
// waits, hurry, empty slots, parameter errors and read errors.

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>

#include "app/MainWindow_local.h"
#include "platform/headless/HeadlessSystem.h"
#include "save/SaveData.h"
#include "sound/BGMBuffer.h"
#include "sound/SEBuffer.h"
#include "tests/support/EngineHarness.h"
#include "tools/oggenc/OggEncode.h"

namespace {

// Each Run call adds its own frame count to this base, so the counts in the tests are measured
// from this point.
constexpr int32_t kFirstCommandFrame = 3;
// Appended after the commands under test: Var(1) turns 1 only once the script reaches this tail,
// which the tests read as "every command before it has finished".
constexpr char kIdle[] = "MOV 1, 1\nATIMES -1\nAWAIT 0, 900, 901, 902, 903, 904\n";

// Builds an in-memory Ogg of a sine tone at 22050 Hz with two interleaved channels; for example,
// Ogg(3) makes 66150 frames and 132300 samples. The bytes are returned as a string for AddFile.
std::string Ogg(double seconds) {
    const auto frames = static_cast<int64_t>(seconds * 22050);
    std::vector<int16_t> pcm(static_cast<size_t>(frames) * 2);
    for (int64_t i = 0; i < frames; ++i) {
        // Both channels get the same sample, so each frame fills two slots of pcm.
        pcm[static_cast<size_t>(2 * i)] = pcm[static_cast<size_t>(2 * i + 1)] =
            static_cast<int16_t>(6000 * std::sin(static_cast<double>(i) * 0.06));
    }
    oggenc::Options o;
    o.rate = 22050;
    std::vector<uint8_t> out;
    oggenc::Encode(pcm.data(), frames, o, out);
    return std::string(out.begin(), out.end());
}

class SoundCommands : public ::testing::Test {
protected:
    void SetUp() override {
        // The music runs three seconds and the sound effect one second. The scripts name them
        // without extension.
        engine.AddFile("BGM", "M01.OGG", Ogg(3));
        engine.AddFile("SE", "LOOP.OGG", Ogg(1));
    }
    // Adds the scenario as START, so each test calls this once and then moves on with
    // engine.RunFrames.
    void Run(const std::string& source, int32_t frames) {
        engine.AddScenario("START", source);
        ASSERT_TRUE(engine.Start({}, CGameHarness::ScenarioStart()));
        engine.RunFrames(frames);
    }
    int32_t Var(int32_t n) const { return engine.Window()->GetSaveData()->GetVar(n); }
    CBGMBuffer* Bgm() const { return engine.Window()->GetBGMBuffer(); }
    CSEBuffer* Se() const { return engine.Window()->GetSEBuffer(); }
    const std::vector<std::string>& Boxes() { return engine.System().Boxes(); }
    pktest::EngineHarness engine;
};

TEST_F(SoundCommands, BgmplayWaitsForItsFadeIn) {
    Run(std::string("BGMPLAY \"M01\", 1, 1, 300\n") + kIdle, kFirstCommandFrame + 5);
    // The script says "M01", but the buffer is checked against the lowercase name with .ogg added.
    EXPECT_TRUE(Bgm()->CheckPlaying("m01.ogg"));
    EXPECT_EQ(Var(1), 0) << "fading in";
    // The 300 ms fade is still running 5 frames in; 8 more frames let BGMPLAY's wait end.
    engine.RunFrames(8);
    EXPECT_EQ(Var(1), 1);
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(SoundCommands, BgmplayByListIndexAndBgmstopWithItsFade) {
    // BGMLIST stores the name at index 7 in the save data, and BGMPLAY 7 plays it by that index.
    // BGMSTOP 1, 300 then waits for its fade-out, so Var(1) stays 0 until the music stops.
    Run("BGMLIST 7, \"M01\"\nBGMPLAY 7, 0, 1, 0\nBGMSTOP 1, 300\nMOV 1, 1\n"
        "ATIMES -1\nAWAIT 0, 900, 901, 902, 903, 904\n",
        kFirstCommandFrame + 4);
    EXPECT_STREQ(engine.Window()->GetSaveData()->BGMList(7), "M01");
    EXPECT_EQ(Bgm()->GetFadeMode(), CBGMBuffer::kFadeOut);
    EXPECT_EQ(Var(1), 0);
    engine.RunFrames(12);
    EXPECT_FALSE(Bgm()->IsPlaying());
    EXPECT_EQ(Var(1), 1);
}

TEST_F(SoundCommands, AMissingPieceShowsItsBoxAndTheScriptGoesOn) {
    // All three commands name a file that is absent, yet the script goes on to the tail. Only
    // BGMPLAY and SEREAD show a box.
    Run(std::string("BGMPLAY \"NOWHERE\", 1, 1, 0\nSEREAD 2, \"NOWHERE\"\nSEPLAY \"NOWHERE\", 0, 1\n") + kIdle,
        kFirstCommandFrame + 6);
    ASSERT_EQ(Boxes().size(), 2u);
    EXPECT_EQ(Boxes()[0], "Pelkora|【BGMPLAY】読み込みエラー(ファイル名：NOWHERE)");
    EXPECT_EQ(Boxes()[1], "Pelkora|【SEREAD】読み込みエラー(ファイル名：NOWHERE)");
    EXPECT_EQ(Var(1), 1) << "SEPLAY of a name that cannot be read shows no box and waits for nothing";
    EXPECT_EQ(engine.Window()->GetSaveData()->SESlot(2), 0);
}

TEST_F(SoundCommands, SlotsReadPlayStopAndFree) {
    // Var(2) is already set, so SEPLAY with these values does not hold the script, while SESTOP 4,
    // 200, 1 waits for its fade. SEFREE then clears slot 4 and frees its channel.
    Run("SEREAD 4, \"LOOP\"\nSEPLAY 4, 0, 0, 1\nMOV 2, 1\nSESTOP 4, 200, 1\nMOV 3, 1\nSEFREE 4\n" + std::string(kIdle),
        kFirstCommandFrame + 4);
    const int32_t channel = engine.Window()->GetSaveData()->SESlot(4);
    ASSERT_GT(channel, 0);
    EXPECT_EQ(Var(2), 1);
    EXPECT_EQ(Se()->GetFadeMode(channel), CSEBuffer::kFadeOut);
    EXPECT_EQ(Var(3), 0) << "waiting for the fade-out";
    engine.RunFrames(12);
    EXPECT_EQ(Var(3), 1);
    EXPECT_EQ(Var(1), 1);
    EXPECT_EQ(engine.Window()->GetSaveData()->SESlot(4), 0);
    EXPECT_FALSE(Se()->IsAllocated(channel));
}

TEST_F(SoundCommands, EmptySlotsFinishAtOnce) {
    // Slot 9 is never read, so every stop, wait and play on it must end at once without a box.
    Run("SESTOP 9, 500, 1\nSEWAIT 9, 0\nSEWAIT 9, 1\nSEWAIT 9, 2\nSEPLAY 9, 500, 1, 0\n" + std::string(kIdle),
        kFirstCommandFrame + 5);
    EXPECT_EQ(Var(1), 1);
    EXPECT_TRUE(Boxes().empty());
}

// Every wait gives way when the player hurries (here: Ctrl held); the voice
// commands add their rows to this table.
struct HurryCase {
    const char* name;
    const char* source;
};
// Cases print as their names, not as raw bytes that change from build to build.
void PrintTo(const HurryCase& c, std::ostream* os) { *os << c.name; }
// The fixture's engine and helpers, fed one HurryCase per test.
class SoundHurry : public SoundCommands, public ::testing::WithParamInterface<HurryCase> {};

TEST_P(SoundHurry, WaitsGiveWay) {
    // Input counts from frame 17: the script waits 600 ms before its commands.
    engine.SetInput("1 key Ctrl down\n");
    // The 600 ms wait comes first so that the held Ctrl, counted from frame 17, is in effect when
    // the commands start. Slot 1 and list index 0 are filled here for the cases to use.
    Run(std::string("ATIMES 600\nAWAIT 0, 900, 901, 902, 903, 904\nSEREAD 1, \"LOOP\"\nBGMLIST 0, \"M01\"\n") +
            GetParam().source + kIdle,
        kFirstCommandFrame + 21);
    // A 60000 ms fade or wait would hold the script far past these frames, so Var(1) turning 1
    // within 6 more frames shows the hurry cut it short.
    EXPECT_EQ(Var(1), 0);
    engine.RunFrames(6);
    EXPECT_EQ(Var(1), 1) << GetParam().name;
    EXPECT_TRUE(Boxes().empty());
}

// Each case's name becomes its test name.
INSTANTIATE_TEST_SUITE_P(
    Cases, SoundHurry,
    ::testing::Values(HurryCase{"BgmplayFade", "BGMPLAY 0, 1, 1, 60000\n"},
                      HurryCase{"BgmstopFade", "BGMPLAY 0, 0, 1, 0\nBGMSTOP 1, 60000\n"},
                      HurryCase{"BgmwaitIn", "BGMPLAY 0, 0, 1, 60000\nBGMWAIT 0\n"},
                      HurryCase{"SeplayFade", "SEPLAY 1, 60000, 1, 1\n"},
                      HurryCase{"SestopFade", "SEPLAY 1, 0, 0, 1\nSESTOP 1, 60000, 1\n"},
                      HurryCase{"SewaitPlaying", "SEPLAY 1, 0, 0, 1\nSEWAIT 1, 2\n"},
                      HurryCase{"SewaitFadeOut", "SEPLAY 1, 0, 0, 1\nSESTOP 1, 60000, 0\nSEWAIT 1, 1\n"}),
    [](const ::testing::TestParamInfo<HurryCase>& tested) { return std::string(tested.param.name); });

struct SoundError {
    const char* name;
    const char* source;
    const char* box;
};
void PrintTo(const SoundError& c, std::ostream* os) { *os << c.name; }
class SoundErrors : public SoundCommands, public ::testing::WithParamInterface<SoundError> {};

// A single box is expected, and the engine quits afterwards, so the error stops the script.
TEST_P(SoundErrors, AreFatalAndNameTheParameter) {
    Run(GetParam().source, kFirstCommandFrame + 3);
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0], "Pelkora|" + std::string(GetParam().box));
    EXPECT_TRUE(engine.Quit());
}

// Out-of-range list indexes and slots (256, -1) and unaccepted modes (BGMWAIT 2, SEWAIT 3) each
// give a box naming the command and the position of the bad parameter, counting from 1.
INSTANTIATE_TEST_SUITE_P(
    Cases, SoundErrors,
    ::testing::Values(SoundError{"BgmlistIndex", "BGMLIST 256, \"M01\"\n", "【BGMLIST】パラメータが不正エラー(パラメータ：1番)"},
                      SoundError{"BgmplayIndex", "BGMPLAY -1, 0, 1, 0\n", "【BGMPLAY】パラメータが不正エラー(パラメータ：1番)"},
                      SoundError{"BgmwaitMode", "BGMWAIT 2\n", "【BGMWAIT】パラメータが不正エラー(パラメータ：1番)"},
                      SoundError{"SereadSlot", "SEREAD 256, \"LOOP\"\n", "【SEREAD】パラメータが不正エラー(パラメータ：1番)"},
                      SoundError{"SewaitMode", "SEWAIT 0, 3\n", "【SEWAIT】パラメータが不正エラー(パラメータ：2番)"},
                      SoundError{"SefreeSlot", "SEFREE -1\n", "【SEFREE】パラメータが不正エラー(パラメータ：1番)"}),
    [](const ::testing::TestParamInfo<SoundError>& tested) { return std::string(tested.param.name); });

}  // namespace
