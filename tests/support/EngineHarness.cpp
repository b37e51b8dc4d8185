/*
 * Wraps a CGameHarness so that each setup step that returns false becomes a GoogleTest failure
 * carrying the harness's LastError text. ASSERT in these void helpers returns only from the
 * helper, so the calling test keeps running unless it checks for a fatal failure. Start is the one
 * step that returns its result instead of failing. Window reinterprets the global main window, and
 * SaveShot writes PNG files into the build tree.
 */
#include "tests/support/EngineHarness.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "app/MainWindow_local.h"

namespace pktest {

// EXPECT rather than ASSERT, since ASSERT cannot be used in a constructor; the harness still
// exists after a failed Initialize, and the test goes on with it.
EngineHarness::EngineHarness() { EXPECT_TRUE(mGame.Initialize()) << mGame.LastError(); }

void EngineHarness::AddFile(const std::string& archive, const std::string& name, const std::string& bytes) {
    ASSERT_TRUE(mGame.AddFile(archive, name, bytes)) << mGame.LastError();
}

void EngineHarness::AddScenario(const std::string& name, const std::string& source) {
    ASSERT_TRUE(mGame.AddScenario(name, source)) << mGame.LastError();
}

void EngineHarness::AddPicture(const std::string& name, int32_t width, int32_t height,
                               const std::vector<uint32_t>& pixels, const std::vector<std::array<int32_t, 4>>& cells) {
    ASSERT_TRUE(mGame.AddPicture(name, width, height, pixels, cells)) << mGame.LastError();
}

void EngineHarness::AddHitMap(const std::string& name, const std::function<uint8_t(int32_t, int32_t)>& value) {
    ASSERT_TRUE(mGame.AddHitMap(name, value)) << mGame.LastError();
}

bool EngineHarness::Start(std::function<CDIBBaseScreen*()> firstScreen, CAppOptions options) {
    return mGame.Start(std::move(firstScreen), std::move(options));
}

void EngineHarness::SetInput(const std::string& script) {
    ASSERT_TRUE(mGame.SetInput(script)) << mGame.LastError();
}

// The harness starts only the engine's own main window.
CMainWindowLocal* EngineHarness::Window() const { return static_cast<CMainWindowLocal*>(gpMainWindow); }

std::vector<uint32_t> EngineHarness::Capture() const {
    std::vector<uint32_t> pixels;
    int32_t w = 0, h = 0;
    // Capture needs the width and height as out-parameters, but they are dropped here, so callers
    // must already know the window's size to index the pixels.
    mGame.Capture(pixels, w, h);
    return pixels;
}

void EngineHarness::SaveShot(const std::string& name) const {
    const std::string dir = BinaryDir() + "/test-output";
    // Creates the folder on first use and does nothing when it already exists; this overload
    // throws filesystem_error when it cannot create it.
    std::filesystem::create_directories(dir);
    mGame.SaveShot(dir + "/" + name + ".png");
}

}  // namespace pktest
