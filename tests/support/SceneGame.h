#pragma once
// A headless game for the scene and layer-command tests: the whole engine
// started on a temporary game directory, with pictures written as MGD files
// and optionally the recording debug monitor. It also runs main-loop frames
// with a compositor of the test's own in place of the engine's screens.

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/MainWindow_local.h"
#include "graphics/image/DIBImage.h"
#include "graphics/sprite/DIBSprite.h"
#include "graphics/sprite/SpriteCache.h"
#include "harness/GameHarness.h"
#include "platform/headless/HeadlessSystem.h"
#include "present/DIBScreenBuffer.h"
#include "scene/DIBSnrVVram.h"
#include "tests/support/EngineHarness.h"
#include "ui/DIBBaseScreen.h"
#include "tests/support/TestSupport.h"

namespace pktest {

class SceneGame {
public:
    // With `monitor`, the recording debug monitor (PK_TEST_MONITOR) is loaded.
    explicit SceneGame(bool monitor = false) {
        CAppOptions options = CGameHarness::ScenarioStart();
#ifdef PK_TEST_MONITOR
        if (monitor) {
            options.monitor = PK_TEST_MONITOR;
            mMonitorLib = dlopen(PK_TEST_MONITOR, RTLD_NOW);
        }
#else
        (void)monitor;
#endif
        mCreated = mEngine.Start({}, options);
    }
    ~SceneGame() {
        if (mMonitorLib) dlclose(mMonitorLib);
    }
    SceneGame(const SceneGame&) = delete;
    SceneGame& operator=(const SceneGame&) = delete;

    bool Created() const { return mCreated && gpMainWindow; }
    platform::HeadlessSystem& Sys() { return mEngine.System(); }
    CSpriteCache* Cache() { return gpMainWindow->GetSpriteCache(); }
    CDIBScreenBuffer* Screen() { return gpMainWindow->GetScreenBuffer(); }
    CMainWindowLocal* Window() { return mEngine.Window(); }
    // The game directory, ending in '/'.
    std::string Dir() const { return mEngine.GameDir(); }

    // Writes picture `name` (stored as MGD/name.MGD), each pixel from `pixel(x, y)`.
    void Picture(const std::string& name, int32_t width, int32_t height,
                 const std::function<uint32_t(int32_t, int32_t)>& pixel) {
        std::vector<uint32_t> pixels(static_cast<size_t>(width) * height);
        for (int32_t y = 0; y < height; ++y) {
            for (int32_t x = 0; x < width; ++x) pixels[static_cast<size_t>(y) * width + x] = pixel(x, y);
        }
        mEngine.AddPicture(name, width, height, pixels);
    }
    void Solid(const std::string& name, int32_t width, int32_t height, uint32_t color) {
        Picture(name, width, height, [color](int32_t, int32_t) { return color; });
    }

    // One 30 ms frame of the main loop with `vvram` in place of the screens.
    void Frame(CDIBSnrVVram& vvram, bool skip = false) {
        const CMainWindowLocal::FrameStage stage{
            [&vvram, skip] { vvram.Move(skip); },
            [this, &vvram](CDIBImage* back) { vvram.Draw(back, Screen()->GetUpdateList()); }};
        Window()->RunFrame(30, &stage);
    }
    // `n` frames of the main loop with `screen` in place of the root flow.
    void Frames(CDIBBaseScreen& screen, int n) {
        const CMainWindowLocal::FrameStage stage{[&screen] { screen.Move(); },
                                                 [&screen](CDIBImage* back) { screen.Draw(back); }};
        for (int i = 0; i < n; ++i) Window()->RunFrame(30, &stage);
    }
    // One frame of `screen` alone, outside the main loop, as the demo scenes
    // pin their pictures: the frame's dirty list, the move, the draw.
    void ScreenFrame(CDIBBaseScreen& screen) {
        Screen()->BeginFrame(30);
        screen.Move();
        Screen()->MakeUpdateList();
        screen.Draw(Screen()->GetBackImage());
    }
    // The texts (after the caption) of the boxes shown after the first `from`.
    std::vector<std::string> BoxesSince(size_t from) {
        std::vector<std::string> out;
        const auto& all = Sys().Boxes();
        for (size_t i = from; i < all.size(); ++i) out.push_back(all[i].substr(all[i].find('|') + 1));
        return out;
    }
    // Whether anything was marked dirty since the frame began.
    bool ScreenDirtied() { return !Screen()->DirtyUnion().IsEmpty(); }

    // The recording monitor's log, one line per call.
    std::string MonitorLog() const {
        auto fn = mMonitorLib ? reinterpret_cast<const char* (*)()>(dlsym(mMonitorLib, "TestMonitorLog")) : nullptr;
        return fn ? fn() : "";
    }
    void ClearMonitorLog() {
        auto fn = mMonitorLib ? reinterpret_cast<void (*)()>(dlsym(mMonitorLib, "TestMonitorClear")) : nullptr;
        if (fn) fn();
    }

private:
    // Opened first and closed last, so that the log outlives the engine's own handle.
    void* mMonitorLib = nullptr;
    EngineHarness mEngine;
    bool mCreated = false;
};

// A test whose game lives for the whole suite: making and closing a game
// costs far more than a test. Each test makes its own scene objects.
template <bool Monitor = false>
class SharedGameTest : public ::testing::Test {
public:
    static void SetUpTestSuite() { sGame = new SceneGame(Monitor); }
    static void TearDownTestSuite() {
        delete sGame;
        sGame = nullptr;
    }

protected:
    void SetUp() override { ASSERT_TRUE(sGame && sGame->Created()); }
    static SceneGame& Game() { return *sGame; }

private:
    static inline SceneGame* sGame = nullptr;
};

// A 64-bit FNV-1a hash of an image's pixels, for comparing whole frames.
inline uint64_t FrameHash(const CDIBImage& image) {
    uint64_t h = 1469598103934665603ull;
    const uint32_t* p = image.GetPixels();
    for (size_t i = 0; p && i < static_cast<size_t>(image.GetWidth()) * image.GetHeight(); ++i) {
        for (int b = 0; b < 32; b += 8) {
            h ^= (p[i] >> b) & 0xFF;
            h *= 1099511628211ull;
        }
    }
    return h;
}

}  // namespace pktest
