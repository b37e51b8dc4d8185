#pragma once
// The players on a headless sound device with archives of Ogg Vorbis files
// made by the test: frames run the players' Move and then mix one 1323-frame
// block, as the main loop does.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "base/FrameRecord.h"
#include "platform/headless/HeadlessSystem.h"
#include "resources/FileJoin.h"
#include "sound/BGMBuffer.h"
#include "sound/DSound.h"
#include "sound/SEBuffer.h"
#include "tests/support/TestSupport.h"

namespace pktest {

// A sine chord (interleaved 16-bit) of `frames` frames.
std::vector<int16_t> Tone(int32_t frames, int32_t channels, int32_t rate, double amplitude = 9000);
// Ogg Vorbis of that PCM.
std::vector<uint8_t> OggOf(const std::vector<int16_t>& pcm, int32_t channels, int32_t rate, int32_t serial = 1);
// The whole file decoded by the engine's decoder (16-bit, interleaved).
std::vector<int16_t> DecodeAll(const std::vector<uint8_t>& ogg);

class SoundFixture : public ::testing::Test {
protected:
    static constexpr int32_t kBlock = platform::HeadlessSystem::kAudioBlock;

    void SetUp() override;
    void TearDown() override;
    void AddFile(const std::string& archive, const std::string& name, const std::vector<uint8_t>& bytes);
    // Opens the players on the archives "SE" and "BGM".
    void OpenPlayers();
    // One frame: the players' Move, then `inFrame` (a command's work), then the frame's block.
    void Frame(int32_t effectSpeed = 1, const std::function<void()>& inFrame = nullptr);
    int64_t Blocks() const { return static_cast<int64_t>(system->AudioSamples().size() / 2 / kBlock); }
    // The output's RMS in block `b` (after its 64-frame ramp) over the RMS of
    // `source` from source frame `(b - startBlock) × 1323` on, as the same span.
    double BlockRatio(int64_t b, int64_t startBlock, const std::vector<int16_t>& source) const;

    TempDir dir;
    std::unique_ptr<platform::HeadlessSystem> system;
    CDSound device;
    CFileJoin seArchive, bgmArchive;
    CSEBuffer se;
    CBGMBuffer bgm;
    FrameRecord frame;
};

}  // namespace pktest
