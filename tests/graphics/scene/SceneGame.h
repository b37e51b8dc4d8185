#pragma once
// A headless game for the scene and layer-command tests: a main window made
// with Create on a temporary game directory (six empty archive folders and
// pictures written as MGD files), optionally with the recording debug monitor.
// It also runs compositor frames the way the main loop does.

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/MainWindow.h"
#include "graphics/image/DIBImage.h"
#include "graphics/scene/DIBSnrVVram.h"
#include "graphics/sprite/DIBSprite.h"
#include "graphics/sprite/MgdFormat.h"
#include "graphics/sprite/SpriteCache.h"
#include "platform/headless/HeadlessSystem.h"
#include "present/DIBScreenBuffer.h"
#include "tests/support/TestSupport.h"
#include "tools/pksc/Compiler.h"

namespace pktest {

class SceneGame {
public:
    // With `monitor`, the recording debug monitor (PK_TEST_MONITOR) is loaded.
    explicit SceneGame(bool monitor = false) {
        platform::SetSystem(&mSys);
        for (const char* a : {"DATA", "MGD", "MSD", "SE", "BGM", "VOICE"}) {
            std::filesystem::create_directories(mDir.File(a));
        }
        // The root flow starts only with a first scenario in the game.
        WriteScenario("START", "END\n");
        CAppOptions options;
#ifdef PK_TEST_MONITOR
        if (monitor) {
            options.monitor = PK_TEST_MONITOR;
            mMonitorLib = dlopen(PK_TEST_MONITOR, RTLD_NOW);
        }
#else
        (void)monitor;
#endif
        mWindow = new CMainWindow;
        gpMainWindow = mWindow;
        mWindow->SetPaths(mDir.Path() + "/", mDir.Path() + "/", CGameConfig::Defaults(), options);
        mCreated = mWindow->Create();
    }
    ~SceneGame() {
        delete mWindow;
        gpMainWindow = nullptr;
        if (mMonitorLib) dlclose(mMonitorLib);
        platform::SetSystem(nullptr);
    }
    SceneGame(const SceneGame&) = delete;
    SceneGame& operator=(const SceneGame&) = delete;

    bool Created() const { return mCreated; }
    platform::HeadlessSystem& Sys() { return mSys; }
    CSpriteCache* Cache() { return mWindow->GetSpriteCache(); }
    CDIBScreenBuffer* Screen() { return mWindow->GetScreenBuffer(); }
    const TempDir& Dir() const { return mDir; }

    // Writes picture `name` (stored as MGD/name.MGD), each pixel from `pixel(x, y)`.
    void Picture(const std::string& name, int32_t width, int32_t height,
                 const std::function<uint32_t(int32_t, int32_t)>& pixel) {
        std::vector<uint32_t> pixels(static_cast<size_t>(width) * height);
        for (int32_t y = 0; y < height; ++y) {
            for (int32_t x = 0; x < width; ++x) pixels[static_cast<size_t>(y) * width + x] = pixel(x, y);
        }
        MgdCell cell;
        cell.width = static_cast<int16_t>(width);
        cell.height = static_cast<int16_t>(height);
        std::vector<uint8_t> bytes;
        std::string why;
        ASSERT_TRUE(BuildMgd(kMgdStored, width, height, pixels.data(), {cell}, 4, bytes, why)) << why;
        ASSERT_TRUE(WriteFile(mDir.File("MGD/" + name + ".MGD"), bytes));
    }
    // Compiles scenario source `text` and stores it as MSD/name.MSD.
    void WriteScenario(const std::string& name, const std::string& text) {
        const pksc::CompileResult r = pksc::CompileText(name, text);
        ASSERT_TRUE(r.ok()) << (r.errors.empty() ? "" : r.errors[0].Format());
        ASSERT_TRUE(WriteFile(mDir.File("MSD/" + name + ".MSD"), r.image.Build(nullptr)));
    }
    void Solid(const std::string& name, int32_t width, int32_t height, uint32_t color) {
        Picture(name, width, height, [color](int32_t, int32_t) { return color; });
    }

    // One frame of the compositor as the main loop runs it: a new dirty
    // frame, the compositor's Move, the update list, the Draw into the back image.
    void Frame(CDIBSnrVVram& vvram, bool skip = false) {
        Screen()->BeginFrame(30);
        vvram.Move(skip);
        Screen()->MakeUpdateList();
        vvram.Draw(Screen()->GetBackImage());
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
    platform::HeadlessSystem mSys{platform::HeadlessOptions{}};
    TempDir mDir;
    CMainWindow* mWindow = nullptr;
    bool mCreated = false;
    void* mMonitorLib = nullptr;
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
