// A pending load that fails, on the fake main window: the screen runs no
// script, its first Move shows the box and changes to the title the main
// window makes in its menu mode, or ends the game when none can be made.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <vector>
#include <memory>
#include <string>

#include "flow/RootFlow.h"
#include "platform/Files.h"
#include "resources/FileJoin.h"
#include "scenario/DIBSnrScreen.h"
#include "tests/message/MesWndRig.h"
#include "tools/pksc/Compiler.h"
#include "ui/DIBBaseScreen.h"

namespace {

// The stand-in title: a screen that says it was made.
class StandInTitle : public CDIBBaseScreen {
public:
    StandInTitle() : CDIBBaseScreen(nullptr) {}
};

class SnrScreenFailedLoad : public ::testing::Test {
protected:
    void SetUp() override {
        // The flow wants the game's first scenario to exist.
        const pksc::CompileResult r = pksc::CompileText("START", "END\n");
        ASSERT_TRUE(r.ok());
        const std::vector<uint8_t> bytes = r.image.Build(nullptr);
        std::filesystem::create_directories(rig.dir + "/MSD");
        ASSERT_TRUE(platform::WriteFileAtomic(rig.dir + "/MSD/START.MSD", bytes.data(), bytes.size()));
        ASSERT_TRUE(msd.Initialize(rig.dir.c_str(), "MSD", ".MSD"));
        rig.face.SetFileJoin(kArcMSD, &msd);
        ASSERT_TRUE(flow.Initialize());
        rig.face.SetRootFlow(&flow);
    }
    void TearDown() override {
        screen.reset();
        flow.Release();
        rig.face.SetRootFlow(nullptr);
        rig.face.SetFileJoin(kArcMSD, nullptr);
    }
    // Enters a scenario screen resuming slot 7, which has no file.
    void Enter() {
        screen = std::make_unique<CDIBSnrScreen>(nullptr);
        SnrStartParam start;
        start.load = 1;
        start.slot = 7;
        std::strcpy(start.returnMusic, "TITLEBGM");
        ASSERT_TRUE(screen->Initialize(start));
        screen->OnChangeScreen1st();
    }
    bool Called(const std::string& call) const {
        const auto& calls = rig.face.Calls();
        return std::find(calls.begin(), calls.end(), call) != calls.end();
    }

    mesrig::Rig rig;
    CFileJoin msd;
    CRootFlow flow;
    std::unique_ptr<CDIBSnrScreen> screen;
};

TEST_F(SnrScreenFailedLoad, TheFirstMoveShowsTheBoxAndChangesToTheTitleMenu) {
    StandInTitle* title = nullptr;
    rig.face.SetTitleMaker([&title](int32_t) {
        title = new StandInTitle;
        title->Initialize();
        return title;
    });
    Enter();
    EXPECT_TRUE(screen->IsHalted()) << "nothing runs without a script";
    EXPECT_TRUE(rig.sys.Boxes().empty()) << "the box waits for the first Move";
    screen->Move();
    ASSERT_EQ(rig.sys.Boxes().size(), 1u);
    EXPECT_NE(rig.sys.Boxes()[0].find("セーブデータの読み込みに失敗しました。"), std::string::npos);
    EXPECT_TRUE(Called("CreateTitleScreen 1")) << "the title in its menu mode";
    ASSERT_NE(title, nullptr);
    EXPECT_TRUE(flow.GetNextScreen() == title || flow.GetCurrentScreen() == title);
    EXPECT_FALSE(rig.face.GetCloseWithoutPrompt()) << "the game goes on";
    screen->Move();
    EXPECT_EQ(rig.sys.Boxes().size(), 1u) << "told once";
}

TEST_F(SnrScreenFailedLoad, WithoutATitleTheGameEnds) {
    Enter();
    screen->Move();
    ASSERT_EQ(rig.sys.Boxes().size(), 1u);
    EXPECT_TRUE(Called("CreateTitleScreen 1"));
    EXPECT_TRUE(rig.face.GetCloseWithoutPrompt());
}

}  // namespace
