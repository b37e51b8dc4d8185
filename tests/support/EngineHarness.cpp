#include "tests/support/EngineHarness.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <array>
#include <cstring>
#include <filesystem>

#include "app/Application.h"
#include "app/MainWindow_local.h"
#include "base/Trace.h"
#include "graphics/sprite/MgdFormat.h"
#include "platform/Png.h"
#include "platform/headless/HeadlessSystem.h"
#include "tools/pksc/Compiler.h"

namespace pktest {

EngineHarness::EngineHarness() {
    for (const char* dir : {"DATA", "MGD", "MSD", "SE", "BGM", "VOICE"}) ::mkdir(mGame.File(dir).c_str(), 0755);
    mSystem = std::make_unique<platform::HeadlessSystem>(platform::HeadlessOptions{});
}

EngineHarness::~EngineHarness() {
    if (mStarted) {
        ExitApplication();
        TraceDump(nullptr);
    }
    platform::SetSystem(nullptr);
}

void EngineHarness::AddFile(const std::string& archive, const std::string& name, const std::string& bytes) {
    ASSERT_TRUE(WriteFile(mGame.File(archive + "/" + Sjis(name)), bytes));
}

void EngineHarness::AddScenario(const std::string& name, const std::string& source) {
    const pksc::CompileResult r = pksc::CompileText(name + ".txt", source);
    std::string errors;
    for (const pksc::Diagnostic& d : r.errors) errors += d.Format() + "\n";
    ASSERT_TRUE(r.ok()) << errors;
    const std::vector<uint8_t> bytes = r.image.Build(nullptr);
    AddFile("MSD", name + ".MSD", std::string(bytes.begin(), bytes.end()));
}

void EngineHarness::AddPicture(const std::string& name, int32_t width, int32_t height,
                               const std::vector<uint32_t>& pixels, const std::vector<std::array<int32_t, 4>>& cells) {
    std::vector<MgdCell> table;
    for (const auto& c : cells) table.push_back(MgdCell{static_cast<int16_t>(c[0]), static_cast<int16_t>(c[1]),
                                                        static_cast<int16_t>(c[2]), static_cast<int16_t>(c[3]), 0, 0});
    if (table.empty()) table.push_back(MgdCell{0, 0, static_cast<int16_t>(width), static_cast<int16_t>(height), 0, 0});
    std::vector<uint8_t> out;
    std::string why;
    ASSERT_TRUE(BuildMgd(0, width, height, pixels.data(), table, 4, out, why)) << why;
    AddFile("MGD", name + ".MGD", std::string(out.begin(), out.end()));
}

void EngineHarness::AddHitMap(const std::string& name, const std::function<uint8_t(int32_t, int32_t)>& value) {
    constexpr uint32_t kOffset = 14 + 40 + 1024;
    std::string f(kOffset + 800u * 600u, '\0');
    auto put32 = [&f](size_t at, uint32_t v) { std::memcpy(&f[at], &v, 4); };
    f[0] = 'B';
    f[1] = 'M';
    put32(2, static_cast<uint32_t>(f.size()));
    put32(10, kOffset);
    put32(14, 40);
    put32(18, 800);
    put32(22, static_cast<uint32_t>(-600));  // top-down
    f[26] = 1;
    f[28] = 8;
    for (int32_t y = 0; y < 600; ++y) {
        for (int32_t x = 0; x < 800; ++x) f[kOffset + static_cast<size_t>(y) * 800 + x] = static_cast<char>(value(x, y));
    }
    AddFile("DATA", name, f);
}

bool EngineHarness::Start(std::function<CDIBBaseScreen*()> firstScreen, CAppOptions options) {
    struct stat st;
    if (::stat(mGame.File("MSD/START.MSD").c_str(), &st) != 0) AddScenario("START", "END\n");
    platform::SetSystem(mSystem.get());
    options.headless = true;
    options.gameDir = mGame.Path();
    if (options.userDir.empty()) options.userDir = mGame.File("user");
    if (!options.haveSeed) {
        options.haveSeed = true;
        options.seed = 1;
    }
    const CStartPaths paths = ResolveStartPaths(options);
    mStarted = true;
    if (!InitApplication(options, paths, std::move(firstScreen))) return false;
    TraceInit();
    return true;
}

void EngineHarness::SetInput(const std::string& script) {
    std::vector<platform::ScriptAction> actions;
    std::string error;
    ASSERT_TRUE(platform::ParseInputScript(script, actions, error)) << error;
    mSystem->SetScript(actions);
}

void EngineHarness::RunFrames(int32_t count) {
    for (int32_t i = 0; i < count && !mQuit && gpMainWindow; ++i) {
        mSystem->BeginLoopPass();
        gpMainWindow->PumpMessages();
        if (gpMainWindow->QuitPosted()) {
            mQuit = true;
            break;
        }
        Window()->OnIdle();
    }
}

// The harness starts only the engine's own main window.
CMainWindowLocal* EngineHarness::Window() const { return static_cast<CMainWindowLocal*>(gpMainWindow); }

std::vector<uint32_t> EngineHarness::Capture() const {
    std::vector<uint32_t> pixels;
    int32_t w = 0, h = 0;
    mSystem->CaptureWindow(pixels, w, h);
    return pixels;
}

void EngineHarness::SaveShot(const std::string& name) const {
    const std::string dir = BinaryDir() + "/test-output";
    std::filesystem::create_directories(dir);
    std::vector<uint32_t> pixels;
    int32_t w = 0, h = 0;
    if (mSystem->CaptureWindow(pixels, w, h)) platform::WritePngRgb(dir + "/" + name + ".png", pixels.data(), w, h);
}

}  // namespace pktest
