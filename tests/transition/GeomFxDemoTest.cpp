// The demo game's geometric transitions scene run headless from its source
// with its own pictures and a fixed seed: every transition caught at two fifths of
// its time and compared by pinned hashes of the whole frame. The frames are
// saved as test-output/geomfx-demo-N.png in the build tree for a person to
// look at.

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "base/Random.h"
#include "interpreter/DIBSnrBaseScreen.h"
#include "platform/Png.h"
#include "scenario/SnrBuffer.h"
#include "tests/support/SceneGame.h"
#include "tests/tools/ToolRun.h"
#include "tools/pksc/Compiler.h"
#include "transition/DIBOverlap.h"

namespace {

class GeomFxDemo : public pktest::SharedGameTest<> {};

TEST_F(GeomFxDemo, EveryTransitionAtTwoFifthsOfItsTime) {
    pktest::SceneGame& game = Game();
    ASSERT_EQ(pktest::RunTool(PK_GEOM_PICTURES, {game.Dir() + "MGD"}), 0);
    const pksc::CompileResult r = pksc::CompileFile(pktest::SourceDir() + "/demo/scenario/GEOMFX.txt");
    ASSERT_TRUE(r.ok()) << r.errors[0].Format();
    const std::vector<uint8_t> script = r.image.Build(nullptr);

    // Glass's spins come from the engine generator: the seed makes them the same on every run.
    SeedEngineRandom(2026);
    CDIBSnrBaseScreen screen(nullptr);
    ASSERT_TRUE(screen.Initialize(SnrStartParam{}));
    ASSERT_TRUE(screen.GetBuffer()->ReadData("GEOMFX", script.data(), script.size(), nullptr));
    const CDIBImage& back = *game.Screen()->GetBackImage();
    const std::string dir = pktest::BinaryDir() + "/test-output";
    std::filesystem::create_directories(dir);

    // Fade; Rotate 0, 1; LensFlare; Twist 0, 2; Bound 0, 1, 10, 11; Kacchin 0, 1; Glass 0–4;
    // RotDoor Y, X, Z; Blur 0–5, 10–12 and another value.
    const uint64_t want[] = {
        12757255195875463850ull, 15826051378421301550ull, 7810664831690395765ull,
        7673627589468965907ull, 17882893003557614136ull, 9982514116017243160ull,
        16777023057956249305ull, 12111475249258775003ull, 2014959095177773544ull,
        16748777705793183236ull, 6473045023287196876ull, 3087221139309644291ull,
        7242701036218250238ull, 18249455122743286705ull, 2982107891804341487ull,
        17350258877812910265ull, 45505510888801253ull, 9279675027516440903ull,
        16916434838392514394ull, 5160168623391742414ull, 16838982534575477994ull,
        8739880734796018256ull, 10875375081750640431ull, 17004415729125050094ull,
        499419486179882475ull, 1152686618236555699ull, 13842452574046846644ull,
        8545993694627921407ull, 14964051911604067387ull, 5419925343463667333ull,
    };
    constexpr size_t kShots = std::size(want);
    std::vector<uint64_t> got;
    std::set<int32_t> kinds;
    const CDIBOverlap* overlap = screen.GetVVram()->GetOverlap();
    bool shot = false;
    for (int32_t frame = 0; frame < 4000 && got.size() < kShots; ++frame) {
        const bool wasActive = overlap->IsActive();
        game.ScreenFrame(screen);
        if (!overlap->IsActive()) continue;
        if (!wasActive) shot = false;
        if (shot || overlap->GetElapsed() < overlap->GetDuration() * 2 / 5) continue;
        shot = true;
        kinds.insert(overlap->GetKind());
        const size_t n = got.size();
        got.push_back(pktest::FrameHash(back));
        EXPECT_TRUE(platform::WritePngRgb(dir + "/geomfx-demo-" + std::to_string(n) + ".png", back.GetPixels(),
                                          back.GetWidth(), back.GetHeight()));
        EXPECT_EQ(got[n], want[n]) << "shot " << n << " kind " << overlap->GetKind() << ": " << got[n] << "ull";
    }
    EXPECT_EQ(got.size(), kShots);
    const std::set<int32_t> every = {kEffectFade,    kEffectRotate,  kEffectLensFlare, kEffectTwist, kEffectBound,
                                     kEffectKacchin, kEffectGlass,   kEffectRotDoor,   kEffectBlur};
    EXPECT_EQ(kinds, every);
    EXPECT_TRUE(game.Sys().Boxes().empty());
    EXPECT_FALSE(screen.IsHalted());
}

}  // namespace
