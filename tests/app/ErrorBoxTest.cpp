// The error boxes show the engine's exact texts with the title as caption.

#include <gtest/gtest.h>

#include "base/MainWindow.h"
#include "tests/support/FakeMainWindow.h"
#include "platform/headless/HeadlessSystem.h"

namespace {

// A headless system is installed as the platform system for each test and removed in TearDown. The
// fake main window gets two paths that do not exist and a config whose title is used as every
// box's caption.
class ErrorBoxes : public ::testing::Test {
protected:
    void SetUp() override {
        platform::SetSystem(&sys);
        CGameConfig config = CGameConfig::Defaults();
        config.title = "\x83\x65\x83X\x83g";  // テスト
        window.SetStartup(CStartup{"/nonexistent/", "/nonexistent/", config, CAppOptions{}});
    }
    void TearDown() override { platform::SetSystem(nullptr); }
    platform::HeadlessSystem sys{platform::HeadlessOptions{}};
    pktest::FakeMainWindow window;
};

// Each recorded box is the caption, a '|' and the text. ErrorMsg formats its arguments
// printf-style, as in "%s:%d" giving "x:5".
TEST_F(ErrorBoxes, TextsAndCaption) {
    window.ErrorRead("CSnrBuffer", "START");
    window.ErrorMemory("CRootFlow", "mpBackImage");
    window.ErrorETC("CDIBSnrScreen", "mpVVram");
    window.ErrorMsg("%s:%d", "x", 5);
    ASSERT_EQ(sys.Boxes().size(), 4u);
    EXPECT_EQ(sys.Boxes()[0], "テスト|読み込みエラー\nOBJECT:CSnrBuffer\nFILE:START");
    EXPECT_EQ(sys.Boxes()[1], "テスト|メモリエラー\nOBJECT:CRootFlow\nNAME:mpBackImage");
    EXPECT_EQ(sys.Boxes()[2], "テスト|エラー\nOBJECT:CDIBSnrScreen\nNAME:mpVVram");
    EXPECT_EQ(sys.Boxes()[3], "テスト|x:5");
    EXPECT_EQ(sys.ErrorBoxCount(), 4);
}

TEST_F(ErrorBoxes, LongTextIsCutAt1023BytesOnACharacterBoundary) {
    // 1022 single bytes, then a double-byte character that would end at byte 1024.
    const std::string text = std::string(1022, 'a') + "\x82\xA0" + "tail";
    // Cutting at 1023 bytes would split the two-byte character, so it and everything after it are
    // dropped, leaving exactly the 1022 single bytes.
    window.ErrorMsg("%s", text.c_str());
    ASSERT_EQ(sys.Boxes().size(), 1u);
    EXPECT_EQ(sys.Boxes()[0], "テスト|" + std::string(1022, 'a'));
}

}  // namespace
