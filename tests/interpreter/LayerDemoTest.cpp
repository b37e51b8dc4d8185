// The demo game's layer scene, run headless from its source with the demo's
// own pictures: frames at fixed points of the scene, compared by pinned
// hashes of the whole frame. The frames are saved as test-output/layer-demo-N.png in the build
// tree for a person to look at.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "scene/DIBSnrVVram.h"
#include "platform/Png.h"
#include "interpreter/DIBSnrBaseScreen.h"
#include "scenario/SnrBuffer.h"
#include "tests/support/SceneGame.h"
#include "tests/tools/ToolRun.h"
#include "tools/pksc/Compiler.h"

namespace {

class LayerDemo : public pktest::SharedGameTest<> {};

TEST_F(LayerDemo, SceneFrames) {
    pktest::SceneGame& game = Game();
    ASSERT_EQ(pktest::RunTool(PK_DEMO_PICTURES, {game.Dir() + "MGD"}), 0);
    const pksc::CompileResult r = pksc::CompileFile(pktest::SourceDir() + "/demo/scenario/LAYERS.txt");
    ASSERT_TRUE(r.ok()) << r.errors[0].Format();
    const std::vector<uint8_t> script = r.image.Build(nullptr);

    CDIBSnrBaseScreen screen(nullptr);
    ASSERT_TRUE(screen.Initialize(SnrStartParam{}));
    ASSERT_TRUE(screen.GetBuffer()->ReadData("LAYERS", script.data(), script.size(), nullptr));
    const CDIBImage& back = *game.Screen()->GetBackImage();
    const std::string dir = pktest::BinaryDir() + "/test-output";
    std::filesystem::create_directories(dir);

    struct Shot {
        int frame;
        uint64_t hash;
    };
    // The first character sliding in, then at its place; both characters;
    // the tinted evening on its way to the night. Through the camera a
    // negative corner rounds one pixel right, so the slide-in frames show
    // the character one pixel further in than a flat draw.
    const Shot shots[] = {
        {32, 14190808351005478955ull}, {36, 13945195540466496323ull}, {50, 9884266352472761959ull},
        {130, 7627771085344605606ull}, {230, 9762553244617235437ull},
    };
    int frame = 0;
    for (const Shot& shot : shots) {
        for (; frame < shot.frame; ++frame) game.ScreenFrame(screen);
        SCOPED_TRACE(frame);
        EXPECT_TRUE(platform::WritePngRgb(dir + "/layer-demo-" + std::to_string(frame) + ".png", back.GetPixels(),
                                          back.GetWidth(), back.GetHeight()));
        EXPECT_EQ(pktest::FrameHash(back), shot.hash) << std::hex << pktest::FrameHash(back);
    }
    EXPECT_TRUE(game.Sys().Boxes().empty());
    EXPECT_FALSE(screen.IsHalted());
}

}  // namespace
