// The Fire kind: the fire effect with a shaped flame base burning over the
// layer's place, behind the picture (flag 0) or in front of it. The flames
// follow the layer's place on the page and are not projected by the camera.

#include "base/Trace.h"
#include "graphics/image/DIBImage.h"
#include "scene/DIBSnrAction.h"
#include "scene/DIBSnrLayer.h"
#include "transition/DIBFireEx.h"

namespace {

// The fire is started this far ahead, so that it burns from the first frame.
constexpr int32_t kWarmUpMs = 1000;

}  // namespace

bool CDIBSnrAction::SetupFire() {
    PK_TRACE();
    ReleaseFire();
    mpFire = new CDIBFireEx;
    if (!mpFire->Initialize()) {
        ReleaseFire();
        return false;
    }
    mpFire->SetMove(true, true);
    mpFire->SetIntensity(mParam.Int(SnrActionParam::kFireIntensity));
    mpFire->SetSeedCentre(mParam.Int(SnrActionParam::kFireCentre));
    mpFire->SetSeedWidth(mParam.Int(SnrActionParam::kFireWidth));
    mpFire->Move(kWarmUpMs);
    mpFire->SetDrawParam(0, 0, 0, 0, 0, 0, 0, 0);
    mpFire->ClearRecord();
    return true;
}

void CDIBSnrAction::ReleaseFire() {
    delete mpFire;
    mpFire = nullptr;
}

void CDIBSnrAction::MoveFire(int32_t step) {
    PK_TRACE();
    MovePrologue();
    if (mPlaying && mpFire) mpFire->Move(step);
    mChanged = 1;
}

void CDIBSnrAction::DrawFire(const SnrActionDrawRequest& request) {
    PK_TRACE();
    if (!mpFire) return;
    if (mPlaying) mpFire->SetDrawParam(request.x, request.y, request.width, request.height, request.color, 0, 0, 0);
    const bool front = mParam.Int(SnrActionParam::kFireFront) != 0;
    if (!front) mpFire->Draw(request.dst);
    DrawPlain(request, request.x, request.y, request.z);
    if (front) mpFire->Draw(request.dst);
}
