/*
 * A linear congruential generator over one file-wide state, with a seed built from the local
 * clock. Seeding must come before EngineRandom for a run to be reproducible.
 */
#include "base/Random.h"

#include <ctime>

namespace {
uint32_t gRandomState = 0;
}

void SeedEngineRandom(uint32_t seed) { gRandomState = seed; }

int32_t EngineRandom() {
    gRandomState = gRandomState * 214013u + 2531011u;
    return static_cast<int32_t>((gRandomState >> 16) & 0x7FFF);
}

uint32_t EngineRandomSeedFromClock() {
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    tm local{};
    localtime_r(&ts.tv_sec, &local);
    const uint32_t hour = static_cast<uint32_t>(local.tm_hour), day = static_cast<uint32_t>(local.tm_mday);
    const uint32_t month = static_cast<uint32_t>(local.tm_mon + 1);
    const uint32_t ms = static_cast<uint32_t>(ts.tv_nsec / 1000000);
    // Packs the month, day, hour, minute, second and millisecond into one millisecond count; e.g.
    // 1 January 00:00:00.000 gives 2,678,400,000, and later dates wrap modulo 2^32.
    return (((hour + day * 24u + month * 720u) * 60u + static_cast<uint32_t>(local.tm_min)) * 60u +
            static_cast<uint32_t>(local.tm_sec)) * 1000u + ms;
}
