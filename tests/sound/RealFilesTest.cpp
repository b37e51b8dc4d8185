// Files no one here made, against oggdec's PCM (the same library).

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>

#include "sound/StreamBuffer.h"
#include "tests/sound/SoundFixture.h"

namespace pktest {
namespace {

// ReadFile returns a string, and its bytes are copied into a vector for byte comparison.
std::vector<uint8_t> Bytes(const std::string& path) {
    const std::string s = ReadFile(path);
    return std::vector<uint8_t>(s.begin(), s.end());
}

// oggdec's raw 16-bit little-endian PCM of a file.
std::vector<uint8_t> Oggdec(const TempDir& dir, const std::string& path) {
    // -R writes headerless samples, so the output compares byte for byte with OggDecode's PCM, and
    // -Q silences progress output. Paths are single-quoted for the shell. A failing command gives
    // an empty vector.
    const std::string out = dir.File("ref.raw");
    const std::string cmd = "oggdec -Q -R -o '" + out + "' '" + path + "'";
    if (std::system(cmd.c_str()) != 0) return {};
    return Bytes(out);
}

// The test skips when the sound theme or oggdec is absent. Every file in the directory must decode
// and match oggdec exactly. Requiring more than ten files keeps a nearly empty directory from
// passing.
TEST(RealFiles, EveryFreedesktopSoundDecodesAsOggdecDoes) {
    const std::string dirPath = "/usr/share/sounds/freedesktop/stereo";
    PK_SKIP_WITHOUT_PACKAGE(dirPath, "sound-theme-freedesktop");
    if (std::system("oggdec --version > /dev/null 2>&1") != 0) GTEST_SKIP() << "vorbis-tools is not installed";
    TempDir tmp;
    int32_t files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dirPath)) {
        const std::string path = entry.path().string();
        const std::vector<uint8_t> data = Bytes(path);
        int32_t channels = 0, rate = 0;
        std::vector<uint8_t> pcm;
        ASSERT_TRUE(CSEBuffer::OggDecode(data.data(), data.size(), channels, rate, pcm)) << path;
        EXPECT_EQ(pcm, Oggdec(tmp, path)) << path;
        ++files;
    }
    EXPECT_GT(files, 10);
}

class HannahTest : public SoundFixture {};

// The observer is set after Read and before Play, so it sees every byte written into the ring. The
// 8000-frame cap at 30 ms is 240 s, enough for a three-minute piece. The whole unlooped stream
// must equal oggdec's output with no underrun.
TEST_F(HannahTest, AThreeMinutePieceStreamsAsOggdecDecodesIt) {
    const std::string path = "/usr/share/games/hannah/bgm1.ogg";
    PK_SKIP_WITHOUT_PACKAGE(path, "hannah-data");
    if (std::system("oggdec --version > /dev/null 2>&1") != 0) GTEST_SKIP() << "vorbis-tools is not installed";
    AddFile("BGM", "BGM1.OGG", Bytes(path));
    OpenPlayers();
    std::mutex mutex;
    std::vector<uint8_t> written;
    ASSERT_TRUE(bgm.Read("BGM1"));
    bgm.GetStream()->SetPcmObserver([&](const uint8_t* p, uint32_t n) {
        std::lock_guard<std::mutex> lock(mutex);
        written.insert(written.end(), p, p + n);
    });
    ASSERT_TRUE(bgm.Play(0, false));
    int32_t frames = 0;
    while (bgm.IsPlaying() && frames < 8000) {
        Frame();
        ++frames;
    }
    EXPECT_FALSE(bgm.IsPlaying());
    EXPECT_EQ(device.GetUnderruns(), 0);
    const std::vector<uint8_t> reference = Oggdec(dir, path);
    std::lock_guard<std::mutex> lock(mutex);
    ASSERT_EQ(written.size(), reference.size());
    // A plain bool check reports a mismatch without gtest printing both megabyte-sized buffers.
    EXPECT_TRUE(written == reference);
}

}  // namespace
}  // namespace pktest
