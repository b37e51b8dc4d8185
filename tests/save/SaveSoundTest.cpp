// The music and sound effects a slot carries, on the headless sound device:
// what plays at the save plays again after a load into a fresh save data,
// with its loop flag, and what was only loaded is loaded again, silent.

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/Files.h"
#include "platform/headless/HeadlessSystem.h"
#include "resources/FileJoin.h"
#include "save/SaveData.h"
#include "sound/BGMBuffer.h"
#include "sound/DSound.h"
#include "sound/SEBuffer.h"
#include "tests/sound/SoundFixture.h"
#include "tests/support/FakeMainWindow.h"
#include "tests/support/TestSupport.h"

namespace {

// Fixture that builds a game folder with SE and BGM directories. It writes three identical Ogg
// files into them, wraps each folder in an archive, and binds the sound buffers to the device and
// archives. The buffers are then registered with the window, which is where save and load find
// them.
class SaveSound : public ::testing::Test {
protected:
    void SetUp() override {
        platform::SetSystem(&sys);
        // The window is built over the two temporary folders, each path given with a trailing
        // slash.
        window = std::make_unique<pktest::FakeMainWindow>(
            CStartup{game.Path() + "/", user.Path() + "/", CGameConfig::Defaults(), CAppOptions{}});
        // The device must be initialized before the buffers, which are bound to it below.
        ASSERT_TRUE(device.Initialize(44100, 2, 16));
        std::filesystem::create_directories(game.File("SE"));
        std::filesystem::create_directories(game.File("BGM"));
        const std::vector<uint8_t> ogg = pktest::OggOf(pktest::Tone(4410, 2, 44100), 2, 44100);
        for (const char* name : {"SE/S1.OGG", "SE/S2.OGG", "BGM/M1.OGG"})
            ASSERT_TRUE(pktest::WriteFile(game.File(name), ogg));
        // Each archive is given the game root, its folder name and the ".OGG" extension, so later
        // reads use bare names such as "S1".
        ASSERT_TRUE(seArchive.Initialize((game.Path() + "/").c_str(), "SE", ".OGG"));
        ASSERT_TRUE(bgmArchive.Initialize((game.Path() + "/").c_str(), "BGM", ".OGG"));
        ASSERT_TRUE(se.Initialize(&device, &seArchive));
        ASSERT_TRUE(bgm.Initialize(&device, &bgmArchive));
        window->SetSEBuffer(&se);
        window->SetBGMBuffer(&bgm);
    }
    void TearDown() override {
        // Teardown runs in reverse of setup. The window forgets the buffers first, then buffers,
        // device, window and system are released.
        window->SetSEBuffer(nullptr);
        window->SetBGMBuffer(nullptr);
        bgm.Release();
        se.Release();
        device.Release();
        window.reset();
        platform::SetSystem(nullptr);
    }

    // Members are destroyed in reverse order, so the temporary folders outlive everything that
    // reads from them.
    pktest::TempDir game, user;
    platform::HeadlessSystem sys{platform::HeadlessOptions{}};
    std::unique_ptr<pktest::FakeMainWindow> window;
    CDSound device;
    CFileJoin seArchive, bgmArchive;
    CSEBuffer se;
    CBGMBuffer bgm;
};

TEST_F(SaveSound, MusicAndSoundEffectsComeBackWithTheirLoopFlags) {
    CSaveData data;
    ASSERT_TRUE(data.Initialize());
    // BGM M1 plays without looping, S1 plays looping, and S2 is only loaded. This covers three
    // distinct states to restore.
    ASSERT_TRUE(bgm.Read("M1"));
    ASSERT_TRUE(bgm.Play(0, false));
    const int32_t looped = se.Read("S1");
    const int32_t silent = se.Read("S2");
    ASSERT_TRUE(looped && silent);
    ASSERT_TRUE(se.Play(looped, 0, true));
    // SESlot returns a writable reference. Storing the handles in slots 4 and 9 is what puts these
    // sounds into save 3.
    data.SESlot(4) = looped;
    data.SESlot(9) = silent;
    ASSERT_TRUE(data.SaveGame(3));

    // Everything is stopped and a fresh CSaveData does the load. Whatever plays afterwards can
    // only have come from the slot file.
    bgm.Stop(0);
    bgm.StreamClose();
    se.Stop(looped, 0);
    CSaveData fresh;
    ASSERT_TRUE(fresh.Initialize());
    ASSERT_TRUE(fresh.LoadGame(3));
    EXPECT_TRUE(bgm.IsPlaying());
    EXPECT_FALSE(bgm.IsLoop()) << "the stored loop flag";
    EXPECT_TRUE(CBGMBuffer::CmpFName(bgm.GetName(), "M1"));
    // Handles are read back from the fresh slots, since a reload may hand out different handles
    // from the saved ones.
    const int32_t a = fresh.SESlot(4), b = fresh.SESlot(9);
    ASSERT_NE(a, 0);
    ASSERT_NE(b, 0);
    EXPECT_TRUE(se.IsPlay(a));
    EXPECT_TRUE(se.IsLoop(a));
    EXPECT_FALSE(se.IsPlay(b)) << "a loaded, silent sound stays silent";
    EXPECT_STREQ(se.GetChannelName(b), "S2");
}

TEST_F(SaveSound, AMissingPieceIsNotPlayedAndItsFlagsAreStored) {
    CSaveData data;
    ASSERT_TRUE(data.Initialize());
    ASSERT_TRUE(bgm.Read("M1"));
    ASSERT_TRUE(bgm.Play(0, true));
    ASSERT_TRUE(data.SaveGame(3));
    // The file is removed after saving, so the load's Read of M1 fails and nothing may be played.
    std::filesystem::remove(game.File("BGM/M1.OGG"));
    bgm.Stop(0);
    bgm.StreamClose();
    ASSERT_TRUE(data.LoadGame(3));
    EXPECT_FALSE(bgm.IsPlaying()) << "played only when its Read succeeded";

    std::vector<uint8_t> b;
    ASSERT_TRUE(platform::ReadWholeFile(user.File("SAVE/GAME03.SAV"), b));
    // n is 160 * 120 * 4 = 76800 bytes; the fields read below sit that far past their base
    // offsets.
    const size_t n = 160 * 120 * 4;
    // The name field starts at 53520 + n. The two bytes 64 past its start (53584 + n and 53585 +
    // n) must both hold 1.
    EXPECT_STREQ(reinterpret_cast<const char*>(&b[53520 + n]), "M1");
    EXPECT_EQ(b[53584 + n], 1);
    EXPECT_EQ(b[53585 + n], 1);
}

}  // namespace
