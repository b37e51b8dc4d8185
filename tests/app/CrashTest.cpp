// A frame that fails ends the game with the trace ring written to PKLog.txt
// and a box that says where it is.

#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>
#include <stdexcept>

#include "app/Application.h"
#include "base/MainWindow.h"
#include "platform/headless/HeadlessSystem.h"
#include "tests/support/EngineHarness.h"
#include "ui/DIBBaseScreen.h"

namespace {

// A screen that fails in its tenth frame: `how` is called then.
class FailingScreen : public CDIBBaseScreen {
public:
    explicit FailingScreen(std::function<void()> how) : CDIBBaseScreen(nullptr), mHow(std::move(how)) {
        CDIBBaseScreen::Initialize();
    }
    void Move() override {
        if (++mFrames == 10) mHow();
        CDIBBaseScreen::Move();
    }

private:
    std::function<void()> mHow;
    int mFrames = 0;
};

class Crash : public ::testing::Test {
protected:
    int Run(std::function<void()> how, std::string userDir = "") {
        platform::SetSystem(&engine.System());
        CAppOptions options;
        options.headless = true;
        options.gameDir = engine.GameDir();
        options.userDir = userDir.empty() ? user.Path() : userDir;
        options.frames = 100;
        engine.AddScenario("START", "END\n");
        const int status = RunApplication(options, CExitPolicy{true, true}, [how] { return new FailingScreen(how); });
        platform::SetSystem(nullptr);
        return status;
    }
    pktest::EngineHarness engine;
    pktest::TempDir user;
};

const std::string kHeader = "\x81y\x8E\xC0\x8Ds\x83\x8D\x83O\x81z\n";  // 【実行ログ】

TEST_F(Crash, AnExceptionInAFrameWritesTheLogAndSaysWhere) {
    const int status = Run([] { throw std::runtime_error("broken"); });
    EXPECT_EQ(status, 255);
    const std::string log = pktest::ReadFile(user.File("PKLog.txt"));
    ASSERT_EQ(log.rfind(kHeader + "Old\n0001:", 0), 0u) << log;
    EXPECT_NE(log.find("CMainWindowLocal::OnIdle\n"), std::string::npos);
    EXPECT_NE(log.find("CRootFlow::Move\n"), std::string::npos);
    EXPECT_EQ(log.substr(log.size() - 4), "New\n");
    ASSERT_EQ(engine.System().Boxes().size(), 1u);
    EXPECT_EQ(engine.System().Boxes()[0],
              "Pelkora|予期せぬエラーが発生しました。\nエラーログを出力しました。\n" + user.Path() + "/PKLog.txt");
}

TEST_F(Crash, ALogThatCannotBeWrittenIsSaidSo) {
    const std::string dir = user.Path();
    const int status = Run([dir] {
        std::filesystem::remove_all(dir);
        throw std::runtime_error("broken");
    });
    EXPECT_EQ(status, 255);
    ASSERT_EQ(engine.System().Boxes().size(), 1u);
    EXPECT_EQ(engine.System().Boxes()[0], "Pelkora|予期せぬエラーが発生しました。\nエラーログを出力できませんでした。");
}

#ifndef PK_SANITIZE
// The sanitizers report processor faults themselves; the engine's handler is
// installed only without them.
TEST_F(Crash, AProcessorFaultWritesTheLogFromTheSignalHandler) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The dying child is a new run of this test: give it a place both can find.
    const std::string dir = pktest::BinaryDir() + "/test-output/crash-signal";
    std::filesystem::remove_all(dir);
    EXPECT_EXIT(Run([] { ::raise(SIGSEGV); }, dir), ::testing::ExitedWithCode(255), "trace was written to PKLog.txt");
    const std::string log = pktest::ReadFile(dir + "/PKLog.txt");
    EXPECT_EQ(log.rfind(kHeader + "Old\n", 0), 0u);
    EXPECT_NE(log.find("CMainWindowLocal::OnIdle\n"), std::string::npos);
}
#endif

}  // namespace
