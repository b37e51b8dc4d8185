// The demo game's camera scene, run headless from its source with the
// demo's pictures: frames of the pan, the zoom and each action compared by
// pinned hashes, and the scene run to its end. The frames are saved as
// test-output/camera-demo-N.png in the build tree for a person to look at.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "interpreter/DIBSnrBaseScreen.h"
#include "platform/Png.h"
#include "scenario/SnrBuffer.h"
#include "scene/DIBSnrLayer.h"
#include "scene/DIBSnrVVram.h"
#include "tests/support/SceneGame.h"
#include "tests/tools/ToolRun.h"
#include "tools/pksc/Compiler.h"

namespace {

class CameraDemo : public pktest::SharedGameTest<> {};

TEST_F(CameraDemo, SceneFramesAndItsEnd) {
    pktest::SceneGame& game = Game();
    ASSERT_EQ(pktest::RunTool(PK_DEMO_PICTURES, {game.Dir() + "MGD"}), 0);
    ASSERT_EQ(pktest::RunTool(PK_CAMERA_PICTURES, {game.Dir() + "MGD"}), 0);
    // The scene chains on to the next one; here it ends with a mark instead.
    const std::string path = pktest::SourceDir() + "/demo/scenario/CAMERA.txt";
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    std::string source = text.str();
    const size_t ls = source.rfind("LS \"EFFECTS\"");
    ASSERT_NE(ls, std::string::npos);
    source.replace(ls, 12, "LYPOS 15, 77, 0, 0\nEND");
    const pksc::CompileResult r = pksc::CompileText(path, source);
    ASSERT_TRUE(r.ok()) << r.errors[0].Format();
    const std::vector<uint8_t> script = r.image.Build(nullptr);

    CDIBSnrBaseScreen screen(nullptr);
    ASSERT_TRUE(screen.Initialize(SnrStartParam{}));
    ASSERT_TRUE(screen.GetBuffer()->ReadData("CAMERA", script.data(), script.size(), nullptr));
    const CDIBImage& back = *game.Screen()->GetBackImage();
    const std::string dir = pktest::BinaryDir() + "/test-output";
    std::filesystem::create_directories(dir);

    struct Shot {
        int frame;
        uint64_t hash;
    };
    // The pan, the zoom, the turning emblem with the clouds, the haze, the
    // rain and the dream.
    const Shot shots[] = {
        {70, 0x631a9d38742cc1d6ull},  {160, 0x3fa7716bf6848571ull}, {230, 0xe69b9980e4b373d9ull},
        {320, 0xb13872dc6452b55bull}, {420, 0x6ff88c165e95a8bbull}, {500, 0xbd19325de8a0d935ull},
    };
    int frame = 0;
    const auto run = [&](int until) {
        for (; frame < until; ++frame) game.ScreenFrame(screen);
    };
    for (const Shot& shot : shots) {
        run(shot.frame);
        SCOPED_TRACE(frame);
        EXPECT_TRUE(platform::WritePngRgb(dir + "/camera-demo-" + std::to_string(frame) + ".png", back.GetPixels(),
                                          back.GetWidth(), back.GetHeight()));
        EXPECT_EQ(pktest::FrameHash(back), shot.hash) << std::hex << pktest::FrameHash(back);
    }
    run(800);
    EXPECT_EQ(screen.GetVVram()->GetPrepLayer(15)->GetProp().x, 77) << game.Sys().Boxes().size();
    EXPECT_TRUE(game.Sys().Boxes().empty());
}

}  // namespace
