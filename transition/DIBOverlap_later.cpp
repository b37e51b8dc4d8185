// The geometric kinds. Until each is built they run as a cut that lasts the
// record's duration, so that scripts keep their timing.

#include "transition/DIBOverlap.h"

// Each of these eight kinds hands its init, draw and release straight to the cut's InitBlt,
// DrawBlt and ReleaseBlt, so all three calls of a kind go to the one Blt set, and a kind's Init
// result is InitBlt's result unchanged.
bool CDIBOverlap::InitRotate(const EffectParam& param) { return InitBlt(param); }
bool CDIBOverlap::InitLensFlare(const EffectParam& param) { return InitBlt(param); }
bool CDIBOverlap::InitTwist(const EffectParam& param) { return InitBlt(param); }
bool CDIBOverlap::InitBound(const EffectParam& param) { return InitBlt(param); }
bool CDIBOverlap::InitKacchin(const EffectParam& param) { return InitBlt(param); }
bool CDIBOverlap::InitGlass(const EffectParam& param) { return InitBlt(param); }
bool CDIBOverlap::InitRotDoor(const EffectParam& param) { return InitBlt(param); }
bool CDIBOverlap::InitBlur(const EffectParam& param) { return InitBlt(param); }

// Each Draw passes the target unchanged to DrawBlt and draws nothing of its own.
void CDIBOverlap::DrawRotate(CDIBImage* target) { DrawBlt(target); }
void CDIBOverlap::DrawLensFlare(CDIBImage* target) { DrawBlt(target); }
void CDIBOverlap::DrawTwist(CDIBImage* target) { DrawBlt(target); }
void CDIBOverlap::DrawBound(CDIBImage* target) { DrawBlt(target); }
void CDIBOverlap::DrawKacchin(CDIBImage* target) { DrawBlt(target); }
void CDIBOverlap::DrawGlass(CDIBImage* target) { DrawBlt(target); }
void CDIBOverlap::DrawRotDoor(CDIBImage* target) { DrawBlt(target); }
void CDIBOverlap::DrawBlur(CDIBImage* target) { DrawBlt(target); }

// Release goes to ReleaseBlt, not ReleaseGeometric, matching the InitBlt that ran, so geometric
// data such as mpClipped is not freed here.
void CDIBOverlap::ReleaseRotate() { ReleaseBlt(); }
void CDIBOverlap::ReleaseLensFlare() { ReleaseBlt(); }
void CDIBOverlap::ReleaseTwist() { ReleaseBlt(); }
void CDIBOverlap::ReleaseBound() { ReleaseBlt(); }
void CDIBOverlap::ReleaseKacchin() { ReleaseBlt(); }
void CDIBOverlap::ReleaseGlass() { ReleaseBlt(); }
void CDIBOverlap::ReleaseRotDoor() { ReleaseBlt(); }
void CDIBOverlap::ReleaseBlur() { ReleaseBlt(); }
