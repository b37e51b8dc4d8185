// The demo game's transitions scene run headless from its source with the
// demo's own pictures: each transition caught at a third and at two thirds
// of its time, compared by pinned hashes of the whole frame. The frames are
// saved as test-output/effects-demo-N.png in the build tree for a person to
// look at.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "interpreter/DIBSnrBaseScreen.h"
#include "platform/Png.h"
#include "scenario/SnrBuffer.h"
#include "tests/support/SceneGame.h"
#include "tests/tools/ToolRun.h"
#include "tools/pksc/Compiler.h"
#include "transition/DIBOverlap.h"

namespace {

class EffectsDemo : public pktest::SharedGameTest<> {};

TEST_F(EffectsDemo, EachTransitionAtAThirdAndTwoThirds) {
    pktest::SceneGame& game = Game();
    ASSERT_EQ(pktest::RunTool(PK_DEMO_PICTURES, {game.Dir() + "MGD"}), 0);
    ASSERT_EQ(pktest::RunTool(PK_TRANSITION_PICTURES, {game.Dir() + "MGD"}), 0);
    const pksc::CompileResult r = pksc::CompileFile(pktest::SourceDir() + "/demo/scenario/EFFECTS.txt");
    ASSERT_TRUE(r.ok()) << r.errors[0].Format();
    const std::vector<uint8_t> script = r.image.Build(nullptr);

    CDIBSnrBaseScreen screen(nullptr);
    ASSERT_TRUE(screen.Initialize(SnrStartParam{}));
    ASSERT_TRUE(screen.GetBuffer()->ReadData("EFFECTS", script.data(), script.size(), nullptr));
    const CDIBImage& back = *game.Screen()->GetBackImage();
    const std::string dir = pktest::BinaryDir() + "/test-output";
    std::filesystem::create_directories(dir);

    // Fade; dissolves 0, 1, 2; wipes 0, 1: two frames each.
    const uint64_t want[12] = {
        4942648228913480273ull,  10809580117807878148ull, 15282774301894383492ull, 18313426622832690238ull,
        5308080347542569857ull,  6363643670697391581ull,  11615713136983819592ull, 3322214103311210476ull,
        1930966195699697656ull,  11255057208430771402ull, 17152800779081612086ull, 5698367348076873381ull,
    };
    std::vector<uint64_t> got;
    const CDIBOverlap* overlap = screen.GetVVram()->GetOverlap();
    int32_t shotsOfThis = 0;
    for (int32_t frame = 0; frame < 2000 && got.size() < 12; ++frame) {
        const bool wasActive = overlap->IsActive();
        game.ScreenFrame(screen);
        if (!overlap->IsActive()) continue;
        if (!wasActive) shotsOfThis = 0;
        const int64_t third = static_cast<int64_t>(overlap->GetDuration()) * (shotsOfThis + 1) / 3;
        if (shotsOfThis >= 2 || overlap->GetElapsed() < third) continue;
        ++shotsOfThis;
        const size_t n = got.size();
        got.push_back(pktest::FrameHash(back));
        EXPECT_TRUE(platform::WritePngRgb(dir + "/effects-demo-" + std::to_string(n) + ".png", back.GetPixels(),
                                          back.GetWidth(), back.GetHeight()));
        EXPECT_EQ(got[n], want[n]) << "shot " << n << " kind " << overlap->GetKind() << ": " << got[n] << "ull";
    }
    EXPECT_EQ(got.size(), 12u);
    EXPECT_TRUE(game.Sys().Boxes().empty());
    EXPECT_FALSE(screen.IsHalted());
}

}  // namespace
