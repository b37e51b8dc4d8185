// The particle and film kinds. Until each is built they run as a cut that
// lasts the record's duration, so that scripts keep their timing.

#include "transition/DIBOverlap.h"

bool CDIBOverlap::InitFire(const EffectParam& param) { return InitBlt(param); }
bool CDIBOverlap::InitWater(const EffectParam& param) { return InitBlt(param); }
bool CDIBOverlap::InitFilm(const EffectParam& param) { return InitBlt(param); }

void CDIBOverlap::DrawFire(CDIBImage* target) { DrawBlt(target); }
void CDIBOverlap::DrawWater(CDIBImage* target) { DrawBlt(target); }
void CDIBOverlap::DrawFilm(CDIBImage* target) { DrawBlt(target); }

void CDIBOverlap::ReleaseFire() { ReleaseBlt(); }
void CDIBOverlap::ReleaseWater() { ReleaseBlt(); }
void CDIBOverlap::ReleaseFilm() { ReleaseBlt(); }
