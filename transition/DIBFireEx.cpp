/*
 * Gives the fire a shaped flame base. Initialize sets the seed centre and width before the base
 * setup runs. Seed replaces the base's even spark chance with one that falls off from the centre.
 * Because AfterMove is empty, the record is built in Draw instead.
 */
#include "transition/DIBFireEx.h"

#include <cstdlib>

#include "base/Random.h"
#include "base/Trace.h"

bool CDIBFireEx::Initialize() {
    PK_TRACE();
    mCentre = kDefaultCentre;
    mSeedWidth = kDefaultWidth;
    return CDIBFire::Initialize();
}

void CDIBFireEx::Seed() {
    int32_t* row = Row(kHeight - 1);
    const int64_t half = mSeedWidth / 2;
    if (half <= 0) {
        for (int32_t x = 0; x < kWidth; ++x) row[x] = 0;
        return;
    }
    for (int32_t x = 0; x < kWidth; ++x) {
        // The chance in percent: 40 at the centre, 0 at half the width and beyond.
        const int64_t e = (half - std::llabs(int64_t{x} - mCentre)) * 40 / half;
        row[x] = e <= 40 && EngineRandom() % 100 < e ? Spark() : 0;
    }
}

void CDIBFireEx::Draw(CDIBImage* target) {
    PK_TRACE();
    BuildRecord();
    CDIBFire::Draw(target);
}
