#pragma once
// The game the snapshot fuzzer resumes into, shared with the program that
// writes its seeds: a scenario whose load points a snapshot names, and the
// picture its layers show.

#include <string>

#include "harness/GameHarness.h"

namespace snapshot_game {

inline constexpr const char kScenario[] = "SNAP";
inline constexpr const char kSource[] = R"(MESFTSIZE 20
MESFTCOLOR 0, 200, 100, 50
IMREAD 0, "PIC"
LYIMAGE 1, "PIC"
LYPOS 1, 10, 20, 0
LPT +first
+first
MWO
MSG -1, 0, "", "first"
MESTXKINSOKU 1
LYPOS 1, 30, 40, 0
LPT +second
+second
MSG 3, 1, "", "second"
MWC
END
)";

// Adds the scenario and its picture to a harness game.
inline bool AddTo(CGameHarness& game) {
    if (!game.AddScenario(kScenario, kSource)) return false;
    std::vector<uint32_t> pixels(32 * 16, 0xFF4080C0u);
    return game.AddPicture("PIC", 32, 16, pixels);
}

}  // namespace snapshot_game
