#pragma once
// CDIBFireEx: the fire with a shaped flame base. Its sparks thin out
// linearly from the seed centre to none at half the seed width on either
// side; the layer action Fire uses it, and it builds its draw record when
// it draws, from the layer's place of that frame.

#include <cstdint>

#include "transition/DIBFire.h"

class CDIBFireEx : public CDIBFire {
public:
    static constexpr int32_t kDefaultCentre = 400, kDefaultWidth = 800;

    // As the plain fire, with the seed centre 400 and width 800.
    bool Initialize() override;
    // Builds the draw record, then draws as the plain fire.
    void Draw(CDIBImage* target) override;

    void SetSeedCentre(int32_t centre) { mCentre = centre; }
    void SetSeedWidth(int32_t width) { mSeedWidth = width; }
    int32_t GetSeedCentre() const { return mCentre; }
    int32_t GetSeedWidth() const { return mSeedWidth; }

protected:
    // A width below 2 has no half to thin the sparks over: no sparks then.
    void Seed() override;
    void AfterMove() override {}

private:
    int32_t mCentre = kDefaultCentre;
    int32_t mSeedWidth = kDefaultWidth;
};
