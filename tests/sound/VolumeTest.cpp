// The one volume table of every player.

#include <gtest/gtest.h>

#include "sound/DSound.h"

namespace {

// Each level maps to one attenuation: zero and negative levels give -10000, and every level from
// 255 upward gives the same -673 as 255.
TEST(SoundAttenuation, TellingValuesAndClamps) {
    const struct {
        int32_t level, attenuation;
    } cases[] = {{0, -10000}, {1, -6224}, {2, -5526}, {3, -5115}, {10, -3912}, {100, -1609},
                 {128, -1362}, {255, -673}, {-5, -10000}, {256, -673}, {499, -673}, {100000, -673}};
    // Streaming the level into the failure message names which case failed.
    for (const auto& c : cases) EXPECT_EQ(SoundAttenuation(c.level), c.attenuation) << c.level;
}

}  // namespace
