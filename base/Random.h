#pragma once
// The engine's random generator, shared by the scenario's RANDOM command and
// the effects, so that a seed (--seed) reproduces a whole run.

#include <cstdint>

void SeedEngineRandom(uint32_t seed);
// The next value, 0..32767: bits 16..30 of state = state * 214013 + 2531011.
int32_t EngineRandom();
// The seed made from the local time, as the engine uses without --seed.
uint32_t EngineRandomSeedFromClock();
