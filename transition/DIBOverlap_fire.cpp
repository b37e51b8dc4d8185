// The particle, ripple and film kinds: Fire burns the old screen up until it
// is white-hot and fades the new one in over the last tenth; Water ripples
// the old screen under random drops while the new one fades in; Film holds
// nothing (the scenario starts it without a duration, so it is refused as a cut).

#include <algorithm>

#include "base/MainWindow.h"
#include "base/Random.h"
#include "graphics/image/DIBImage.h"
#include "transition/DIBFire.h"
#include "transition/DIBOverlap.h"
#include "transition/DIBWater.h"

namespace {

// Fire: where the flames have done their work and the new screen fades in.
constexpr double kFireSwitch = 0.9;
// Water: where the new screen starts to fade in.
constexpr double kWaterSwitch = 0.4;
constexpr int32_t kDropStrength = 500;

int32_t Truncate(double v) { return static_cast<int32_t>(std::clamp(v, -2147483648.0, 2147483647.0)); }

}  // namespace

double CDIBOverlap::Fraction() const {
    return mDuration > 0 ? static_cast<double>(mElapsed) / static_cast<double>(mDuration) : 1.0;
}

void CDIBOverlap::DrawNew(CDIBImage* target) {
    // At alpha 0 the blend would only darken by its rounding.
    if (mNewShown && (mNewVertex.color >> 24) != 0) mpTo->BltBlend(target, mNewVertex);
}

// --- Fire ------------------------------------------------------------------------------

bool CDIBOverlap::InitFire(const EffectParam&) {
    mpFire = new CDIBFire;
    if (!mpFire->Initialize()) {
        gpMainWindow->ErrorMemory("CDIBOverlap", "mpFire");
        return false;
    }
    mpFire->SetMove(true, true);
    // The first frame is drawn before the first Move: its parameters now.
    MoveFire(0);
    return true;
}

void CDIBOverlap::MoveFire(int32_t effectStep) {
    if (!mpFire) return;
    const double p = Fraction();
    const int32_t w = mpTo->GetWidth(), h = mpTo->GetHeight();
    if (p >= kFireSwitch) {
        const int32_t alpha = std::clamp(Truncate((p - kFireSwitch) / (1.0 - kFireSwitch) * 255), 0, 255);
        mpTo->SetVertex(&mNewVertex, 0, 0, 0, 0, w, h, static_cast<uint32_t>(alpha) << 24 | 0xFFFFFFu);
        mNewShown = true;
    }
    const double f = std::min(p / kFireSwitch, 1.0);
    const uint32_t hot = mpFire->GetPalette(Truncate(f * (CDIBFire::kPaletteSize - 1)));
    const int32_t red = static_cast<int32_t>(hot >> 16 & 0xFF), green = static_cast<int32_t>(hot >> 8 & 0xFF);
    const uint32_t alpha = static_cast<uint32_t>(std::clamp(Truncate(f * 127 + 128), 0, 255));
    mpFire->SetDrawParam(0, 0, w, h, alpha << 24 | 0xFFFFFFu, red, green, green);
    mpFire->SetIntensity(Truncate(f * 10000 + 5000));
    mpFire->Move(effectStep);
}

void CDIBOverlap::DrawFire(CDIBImage* target) {
    if (!mpFire) return;
    const double p = Fraction();
    if (p >= 1.0) {
        CopyTo(target);
        return;
    }
    // Past the switch point the flames go on over what the target shows.
    if (p < kFireSwitch) mpFrom->Copy(target, 0, 0, 0, 0, ClipWidth(target), ClipHeight(target));
    mpFire->Draw(target);
    DrawNew(target);
}

void CDIBOverlap::ReleaseFire() {
    delete mpFire;
    mpFire = nullptr;
    mNewVertex = {};
    mNewShown = false;
}

// --- Water -----------------------------------------------------------------------------

bool CDIBOverlap::InitWater(const EffectParam&) {
    mpWater = new CDIBWater;
    const int32_t w = mpFrom->GetWidth(), h = mpFrom->GetHeight();
    // Images too narrow for a grid of two points a side are refused as a cut.
    if (!mpWater->Initialize(w, h)) return false;
    mpWater->SetMove(true, true);
    mpFrom->Copy(mpWater, 0, 0, 0, 0, w, h);
    mpWater->SetDrawParam(0, 0, w, h, 0xFFFFFFFFu);
    return true;
}

void CDIBOverlap::MoveWater(int32_t effectStep) {
    if (!mpWater) return;
    const int32_t w = mpTo->GetWidth(), h = mpTo->GetHeight();
    // Half of the moves let a drop fall somewhere on the screen.
    if (EngineRandom() % 100 < 50) {
        const int32_t x = EngineRandom() % w;
        const int32_t y = EngineRandom() % h;
        mpWater->Drop(x, y, 1, 1, kDropStrength);
    }
    mpWater->SetDrawParam(0, 0, w, h, 0xFFFFFFFFu);
    mpWater->Move(effectStep);
    const double p = Fraction();
    mNewShown = p >= kWaterSwitch;
    if (mNewShown) {
        const int32_t alpha = std::clamp(Truncate((p - kWaterSwitch) * 1.6666666 * 255), 0, 255);
        mpTo->SetVertex(&mNewVertex, 0, 0, 0, 0, w, h, static_cast<uint32_t>(alpha) << 24 | 0xFFFFFFu);
    }
}

void CDIBOverlap::DrawWater(CDIBImage* target) {
    if (!mpWater) return;
    if (Fraction() >= 1.0) {
        CopyTo(target);
        return;
    }
    mpWater->Draw(target);
    DrawNew(target);
}

void CDIBOverlap::ReleaseWater() {
    delete mpWater;
    mpWater = nullptr;
    mNewVertex = {};
    mNewShown = false;
}

// --- Film ------------------------------------------------------------------------------

bool CDIBOverlap::InitFilm(const EffectParam&) { return true; }
// The film shows no change of its own.
void CDIBOverlap::DrawFilm(CDIBImage*) {}
void CDIBOverlap::ReleaseFilm() {}
