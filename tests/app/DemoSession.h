#pragma once
// The demo game on the headless engine, for the tests that play it: a copy
// of the built game directory (PK_GAME_DIR of the test's target), the
// player's frames, keys and clicks, and frames pinned by their hashes and
// kept as PNGs in test-output to look at.

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "base/MainWindow.h"
#include "graphics/image/DIBImage.h"
#include "platform/Png.h"
#include "platform/headless/HeadlessSystem.h"
#include "present/DIBScreenBuffer.h"
#include "scenario/DIBSnrScreen.h"
#include "tests/support/EngineHarness.h"
#include "tests/support/SceneGame.h"
#include "tests/support/TestSupport.h"

namespace pktest {

class DemoSession {
public:
    // Copies the built demo over the harness's game directory; a non-empty
    // `novelIni` then becomes the game's settings file.
    void CopyGame(const std::string& novelIni = "") {
        using std::filesystem::copy_options;
        std::filesystem::copy(std::string(PK_GAME_DIR) + "/", engine.GameDir(),
                              copy_options::recursive | copy_options::overwrite_existing);
        if (!novelIni.empty()) {
            ASSERT_TRUE(WriteFile(engine.GameDir() + "Novel.ini", novelIni));
        }
    }
    // Starts the engine on the scenario `name` instead of the title, with the
    // pointer in the middle of the window; `screen` is the scenario's screen.
    void StartScenario(const char* name, CAppOptions options = {}) {
        ASSERT_TRUE(engine.Start(
            [this, name]() -> CDIBBaseScreen* {
                auto* s = new CDIBSnrScreen(nullptr);
                SnrStartParam start;
                std::strncpy(start.name, name, sizeof start.name - 1);
                if (!s->Initialize(start)) {
                    delete s;
                    return nullptr;
                }
                screen = s;
                return s;
            },
            options));
        ASSERT_NE(screen, nullptr);
        engine.System().SetMouse(400, 300);
        boxes = engine.System().Boxes().size();
    }
    // Starts the engine as a player does, at the title.
    void StartGame(CAppOptions options = {}) {
        ASSERT_TRUE(engine.Start({}, options));
        boxes = engine.System().Boxes().size();
    }

    // One frame; with `quitFails`, a game that has quit fails the test.
    void Frame() {
        engine.RunFrames(1);
        ++frame;
        if (quitFails) {
            ASSERT_FALSE(engine.Quit()) << "frame " << frame;
        }
    }
    // Runs frames until `done` holds, the game quits or `limit` frames have run.
    bool RunUntil(const std::function<bool()>& done, int limit) {
        for (int i = 0; i < limit && !done(); ++i) {
            Frame();
            if (::testing::Test::HasFatalFailure() || engine.Quit()) break;
        }
        return done();
    }
    void Tap(platform::Key key) {
        engine.System().SetKey(key, true);
        Frame();
        engine.System().SetKey(key, false);
        Frame();
    }
    // A button takes the pointer over it first; its release is decided in
    // the frame after and dispatched in the one after that.
    void ClickAt(int32_t x, int32_t y) {
        engine.System().SetMouse(x, y);
        Frame();
        Frame();
        Tap(platform::Key::LButton);
        Frame();
        Frame();
    }

    const CDIBImage& Back() { return *gpMainWindow->GetScreenBuffer()->GetBackImage(); }
    // Keeps the frame as test-output/<pinPrefix><what>.png and expects its hash.
    uint64_t Pin(const std::string& what, uint64_t expected) {
        const std::string dir = BinaryDir() + "/test-output";
        std::filesystem::create_directories(dir);
        platform::WritePngRgb(dir + "/" + pinPrefix + what + ".png", Back().GetPixels(), Back().GetWidth(),
                              Back().GetHeight());
        const uint64_t hash = FrameHash(Back());
        EXPECT_EQ(hash, expected) << what << " (frame " << frame << "): " << hash;
        return hash;
    }
    // No box has been shown since the start.
    void ExpectNoNewBox() {
        const std::vector<std::string>& shown = engine.System().Boxes();
        EXPECT_EQ(shown.size(), boxes) << (shown.empty() ? "" : shown.back());
    }

    EngineHarness engine;
    CDIBSnrScreen* screen = nullptr;
    int frame = 0;
    size_t boxes = 0;
    bool quitFails = false;
    std::string pinPrefix;
};

}  // namespace pktest
