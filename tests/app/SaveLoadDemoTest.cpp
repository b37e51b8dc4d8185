// A save made in the demo and loaded by a second process: the in-process
// headless game plays the SAVEPOINT scene to its load point (pictures shown,
// music playing), draws the thumbnail from the screen and saves slot 1; then
// `pelkora --load 1` shows the same picture with the music playing again
// and the debug monitor sees the saved variables; a slot whose scenario has
// gone ends at the title's menu.
// Each run writes into the test's own user directory.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "base/MainWindow.h"
#include "flow/RootFlow.h"
#include "graphics/image/DIBImage.h"
#include "platform/Files.h"
#include "platform/Png.h"
#include "save/SaveData.h"
#include "sound/BGMBuffer.h"
#include "tests/support/EngineHarness.h"
#include "ui/DIBBaseScreen.h"

namespace {

int RunProgram(const std::string& cmd) {
    const int raw = std::system((cmd + " > /dev/null 2>&1").c_str());
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}

std::vector<int16_t> Samples(const std::string& wav) {
    std::vector<uint8_t> bytes;
    std::vector<int16_t> s;
    if (!platform::ReadWholeFile(wav, bytes) || bytes.size() < 44) return s;
    s.resize((bytes.size() - 44) / 2);
    std::memcpy(s.data(), bytes.data() + 44, s.size() * 2);
    return s;
}

TEST(SaveLoadDemo, ASaveAtTheLoadPointIsLoadedByASecondProcess) {
    pktest::TempDir dir;
    const std::string user = dir.File("user");
    {
        pktest::EngineHarness engine;
        std::filesystem::copy(PK_GAME_DIR, engine.GameDir(),
                              std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
        CAppOptions options;
        options.scenario = "SAVEPOINT";
        options.userDir = user;
        ASSERT_TRUE(engine.Start({}, options));
        CSaveData* save = gpMainWindow->GetSaveData();
        for (int i = 0; i < 200 && save->StateSize() == 0; ++i) engine.RunFrames(1);
        ASSERT_GT(save->StateSize(), 0) << "the load point was never reached";
        engine.RunFrames(5);
        ASSERT_TRUE(gpMainWindow->GetBGMBuffer()->IsPlaying());
        ASSERT_EQ(save->GetVar(1), 41);
        const std::vector<uint32_t> shown = engine.Capture();
        ASSERT_TRUE(platform::WritePngRgb(dir.File("saved.png"), shown.data(), 800, 600));
        CDIBImage picture;
        ASSERT_TRUE(picture.Create(800, 600));
        gpMainWindow->GetRootFlow()->GetCurrentScreen()->CopyImage(&picture);
        ASSERT_TRUE(save->CreateSaveSum(&picture));
        ASSERT_TRUE(save->SaveGame(1));

        // Slot 2: the same game whose scenario has gone (after an update of the game).
        std::vector<uint8_t> state(save->StateBuffer(), save->StateBuffer() + save->StateSize());
        const std::string name = "SAVEPOINT";
        auto at = std::search(state.begin(), state.end(), name.begin(), name.end());
        ASSERT_NE(at, state.end());
        std::memcpy(&*at, "NOSUCHSCN", 9);
        std::memcpy(save->StateBuffer(), state.data(), state.size());
        ASSERT_TRUE(save->SaveGame(2));
    }
    ASSERT_TRUE(std::filesystem::exists(user + "/SAVE/GAME01.SAV"));
    ASSERT_TRUE(std::filesystem::exists(user + "/SAVE/CONFIG.SAV")) << "written at shutdown";
    // Without an "OPTION" set-up file: the six switches and all 256 character sections.
    const std::string ini = pktest::ReadFile(user + "/Novel.ini");
    for (const char* key : {"NoneEffect=", "FrameSpeed=", "AltAndEnter=", "SystemSE=", "NonePause=", "BGMSmallVolume="})
        EXPECT_NE(ini.find(key), std::string::npos) << key;
    EXPECT_NE(ini.find("[char000]"), std::string::npos);
    EXPECT_NE(ini.find("[char255]\nvoice=1\ncolor=255,255,255,255"), std::string::npos);
    EXPECT_EQ(ini.find("[MainWindow]"), std::string::npos) << "a headless run has no window place to keep";

    const std::string pelkora = std::string("'") + PK_PELKORA + "' --headless --user-dir '" + user + "' ";
    const std::string log = dir.File("monitor.txt");
    EXPECT_EQ(RunProgram("PK_TEST_MONITOR_LOG='" + log + "' " + pelkora + "--load 1 --frames 20 --shot 20:'" +
                         dir.File("loaded.png") + "' --audio-out '" + dir.File("loaded.wav") + "' --monitor '" +
                         PK_TEST_MONITOR + "' '" + PK_GAME_DIR + "'"),
              0);
    const std::string monitor = pktest::ReadFile(log);
    EXPECT_NE(monitor.find("SnrFileChange SAVEPOINT\n"), std::string::npos) << monitor.substr(0, 200);
    EXPECT_NE(monitor.find("UpdateValue 1 41\n"), std::string::npos) << "the monitor sees the saved variables";
    std::vector<uint8_t> saved, loaded;
    ASSERT_TRUE(platform::ReadWholeFile(dir.File("saved.png"), saved));
    ASSERT_TRUE(platform::ReadWholeFile(dir.File("loaded.png"), loaded));
    EXPECT_TRUE(saved == loaded) << "the loaded game shows the saved picture";
    const std::vector<int16_t> sound = Samples(dir.File("loaded.wav"));
    ASSERT_GT(sound.size(), 1323u * 2 * 10);
    bool music = false;
    for (size_t i = sound.size() / 2; i < sound.size() && !music; ++i) music = sound[i] != 0;
    EXPECT_TRUE(music) << "the music plays again from the load";

    // A slot whose scenario is missing: the box, then the title's menu, the
    // same picture as the menu after the opening.
    const int status = RunProgram(pelkora + "--load 2 --frames 100 --shot 100:'" + dir.File("failed.png") + "' '" +
                                  std::string(PK_GAME_DIR) + "'");
    EXPECT_EQ(status, 2) << "a run that showed a box";
    ASSERT_EQ(RunProgram(std::string("'") + PK_PELKORA + "' --headless --user-dir '" + dir.File("fresh") +
                         "' --frames 200 --shot 195:'" + dir.File("menu.png") + "' '" + PK_GAME_DIR + "'"),
              0);
    const std::string menu = pktest::ReadFile(dir.File("menu.png"));
    ASSERT_FALSE(menu.empty());
    EXPECT_TRUE(pktest::ReadFile(dir.File("failed.png")) == menu) << "a failed load ends at the title's menu";
    std::vector<uint8_t> after;
    ASSERT_TRUE(platform::ReadWholeFile(user + "/SAVE/GAME02.SAV", after));
    EXPECT_GT(after.size(), 78678u) << "the slot file is untouched";
}

}  // namespace
