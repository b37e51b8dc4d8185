// The demo's fire and water scene, run headless from its source with the
// demo's pictures and a fixed seed: the Fire transition's flames and its
// white-hot end, the Water transition's ripples, the campfire behind the
// character and in front of the lantern, and Film's cut, pinned by hashes
// of the whole frame (saved as test-output/firefx-demo-NAME.png in the
// build tree for a person to look at). The pelkora program plays the built
// scene twice with the same --seed and takes the same pictures.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "base/Random.h"
#include "interpreter/DIBSnrBaseScreen.h"
#include "platform/Png.h"
#include "scenario/SnrBuffer.h"
#include "scene/DIBSnrLayer.h"
#include "scene/DIBSnrVVram.h"
#include "tests/support/SceneGame.h"
#include "tests/support/TestSupport.h"
#include "tests/tools/ToolRun.h"
#include "tools/pksc/Compiler.h"
#include "transition/DIBOverlap.h"

namespace {

class FireFxDemo : public pktest::SharedGameTest<> {};

TEST_F(FireFxDemo, BothTransitionsTheCampfireAndTheCut) {
    pktest::SceneGame& game = Game();
    ASSERT_EQ(pktest::RunTool(PK_DEMO_PICTURES, {game.Dir() + "MGD"}), 0);
    ASSERT_EQ(pktest::RunTool(PK_FIRE_PICTURES, {game.Dir() + "MGD"}), 0);
    // The scene leads to the story's choice; here it ends with a mark instead.
    const std::string path = pktest::SourceDir() + "/demo/scenario/FIREFX.txt";
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    std::string source = text.str();
    const size_t ls = source.rfind("LS \"CHOICE\"");
    ASSERT_NE(ls, std::string::npos);
    source.replace(ls, 11, "LYPOS 15, 77, 0, 0\nEND");
    const pksc::CompileResult r = pksc::CompileText(path, source);
    ASSERT_TRUE(r.ok()) << r.errors[0].Format();
    const std::vector<uint8_t> script = r.image.Build(nullptr);

    SeedEngineRandom(7);
    CDIBSnrBaseScreen screen(nullptr);
    ASSERT_TRUE(screen.Initialize(SnrStartParam{}));
    ASSERT_TRUE(screen.GetBuffer()->ReadData("FIREFX", script.data(), script.size(), nullptr));
    const CDIBImage& back = *game.Screen()->GetBackImage();
    const CDIBOverlap* overlap = screen.GetVVram()->GetOverlap();
    const std::string dir = pktest::BinaryDir() + "/test-output";
    std::filesystem::create_directories(dir);

    struct Shot {
        const char* name;
        std::function<bool()> when;
        uint64_t hash;
        bool taken = false;
    };
    const auto at = [&](int32_t kind, int32_t per1000) {
        return [=] {
            return overlap->IsActive() && overlap->GetKind() == kind &&
                   int64_t{overlap->GetElapsed()} * 1000 >= int64_t{overlap->GetDuration()} * per1000;
        };
    };
    int frame = 0, campfireFrom = -1;
    Shot shots[] = {
        {"fire-flames", at(kEffectFire, 400), 17650925260902652726ull},
        {"fire-white-hot", at(kEffectFire, 930), 5106825854056553604ull},
        {"water-ripples", at(kEffectWater, 500), 14758322697961151926ull},
        {"campfire", [&] { return campfireFrom >= 0 && frame >= campfireFrom + 60; }, 17068803579164020783ull},
        // OVERLAP 12 after the campfire's 3 s: the day, cut in at once.
        {"film-cut", [&] { return campfireFrom >= 0 && frame >= campfireFrom + 130; }, 14190808351005478955ull},
    };
    for (; frame < 700; ++frame) {
        game.ScreenFrame(screen);
        // The campfire's scene is the fade after the water.
        if (campfireFrom < 0 && shots[2].taken && overlap->IsActive() && overlap->GetKind() == kEffectFade)
            campfireFrom = frame;
        EXPECT_FALSE(overlap->IsActive() && overlap->GetKind() == kEffectFilm) << "Film runs as a cut";
        for (Shot& s : shots) {
            if (s.taken || !s.when()) continue;
            s.taken = true;
            EXPECT_TRUE(platform::WritePngRgb(dir + "/firefx-demo-" + s.name + ".png", back.GetPixels(),
                                              back.GetWidth(), back.GetHeight()));
            EXPECT_EQ(pktest::FrameHash(back), s.hash) << s.name << " (frame " << frame << "): " << pktest::FrameHash(back) << "ull";
        }
    }
    for (const Shot& s : shots) EXPECT_TRUE(s.taken) << s.name;
    EXPECT_EQ(screen.GetVVram()->GetPrepLayer(15)->GetProp().x, 77) << "the scene ran to its end";
    EXPECT_TRUE(game.Sys().Boxes().empty());
}

TEST(FireFxDemoProgram, TheSameSeedGivesTheSamePictures) {
    pktest::TempDir dir;
    const auto run = [&](const std::string& name) {
        return pktest::RunTool(PK_PELKORA, {"--headless", "--seed", "1234", "--scenario", "FIREFX", "--frames", "300",
                                            "--user-dir", dir.File("user-" + name), "--shot",
                                            "80:" + dir.File(name + "-fire.png"), "--shot",
                                            "200:" + dir.File(name + "-water.png"), PK_GAME_DIR});
    };
    ASSERT_EQ(run("a"), 0);
    ASSERT_EQ(run("b"), 0);
    for (const char* shot : {"-fire.png", "-water.png"}) {
        const std::string a = pktest::ReadFile(dir.File(std::string("a") + shot));
        EXPECT_FALSE(a.empty()) << shot;
        EXPECT_EQ(a, pktest::ReadFile(dir.File(std::string("b") + shot))) << shot;
    }
}

}  // namespace
