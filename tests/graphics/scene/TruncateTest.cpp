// The scene's one float-to-integer conversion over the values that a plain
// cast gets wrong or leaves undefined.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "graphics/scene/Truncate.h"

namespace {

// Each case fixes one rule of TruncateToInt: fractions drop toward zero (-2.9 gives -2, -0.5 gives
// 0), NaN gives 0, and anything beyond the int32 range clamps to INT32_MAX or INT32_MIN. This
// includes infinities, 3e9 and the largest float.
TEST(Truncate, TowardZeroWithNaNAsZeroAndSaturatedEnds) {
    struct Case {
        double in;
        int32_t out;
    };
    const double inf = std::numeric_limits<double>::infinity();
    const Case cases[] = {
        {2.9, 2},           {-2.9, -2},          {-0.5, 0},
        {799.5, 799},       {-9.5, -9},          {std::nan(""), 0},
        {inf, INT32_MAX},   {-inf, INT32_MIN},   {3e9, INT32_MAX},
        {-3e9, INT32_MIN},  {2147483646.9, 2147483646},
        {static_cast<double>(std::numeric_limits<float>::max()), INT32_MAX},
    };
    // The input is streamed after a failed expectation, so the failing case is named in the
    // output.
    for (const Case& c : cases) EXPECT_EQ(TruncateToInt(c.in), c.out) << c.in;
}

// SaturateToInt takes a 64-bit value. Sums just past either int32 end clamp to that end, and
// values in range such as -7 come back unchanged.
TEST(Truncate, SaturateKeepsSumsInThirtyTwoBits) {
    EXPECT_EQ(SaturateToInt(int64_t{INT32_MAX} + 5), INT32_MAX);
    EXPECT_EQ(SaturateToInt(int64_t{INT32_MIN} - 5), INT32_MIN);
    EXPECT_EQ(SaturateToInt(-7), -7);
}

}  // namespace
