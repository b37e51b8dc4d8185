// The movie screen without a movie player: playing fails, and the screen
// returns to its opener at once with 1000 ms fades and the return music.

#include <gtest/gtest.h>

#include <cstring>

#include "base/MainWindow.h"
#include "flow/RootFlow.h"
#include "tests/screens/ScreenRig.h"
#include "transition/EffectParam.h"
#include "video/DIBMovieScreen.h"

namespace {

// The parameter is the return music name: empty, or "M01".
class MovieScreen : public ::testing::TestWithParam<const char*> {};

TEST_P(MovieScreen, AMovieThatCannotPlayReturnsAtOnceWithItsFades) {
    pktest::ScreenRig rig;
    rig.Start();
    MovieStartParam start;
    std::strcpy(start.name, "OP.MPG");
    start.skippable = 1;
    std::strcpy(start.returnMusic, GetParam());
    auto* movie = new CDIBMovieScreen(rig.opener);
    ASSERT_TRUE(movie->Initialize(start));
    rig.Flow()->ChangeScreen(EffectParam::Make(kEffectFade, 1), nullptr, nullptr, movie, true);
    // Settle must finish the change into the movie screen within 4 frames.
    ASSERT_LE(rig.Settle(), 4);
    ASSERT_EQ(rig.Flow()->GetCurrentScreen(), movie);
    EXPECT_EQ(rig.Shown(400, 300), 0u) << "the movie screen's own picture is black";
    // One frame runs the movie screen's first Move, which must already start the change back to
    // the opener.
    rig.engine.RunFrames(1);
    ASSERT_TRUE(rig.Flow()->IsChanging()) << "the first Move returns";
    EXPECT_EQ(rig.Flow()->IsMusicPending(), GetParam()[0] != 0) << "music changes only with a name";
    const int32_t frames = rig.Settle(200);
    // The two 1000 ms fades of the return must together take between 66 and 72 frames.
    EXPECT_GE(frames, 66) << "out over 1000 ms, in over 1000 ms";
    EXPECT_LE(frames, 72);
    EXPECT_EQ(rig.Flow()->GetCurrentScreen(), rig.opener);
    EXPECT_TRUE(rig.Boxes().empty());
}
// Test names come from the parameter's first character: Empty for "", Named for "M01".
INSTANTIATE_TEST_SUITE_P(ReturnMusic, MovieScreen, ::testing::Values("", "M01"),
                         [](const ::testing::TestParamInfo<const char*>& p) {
                             return p.param[0] ? std::string("Named") : std::string("Empty");
                         });

}  // namespace
