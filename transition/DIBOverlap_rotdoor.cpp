// RotDoor: the screen turns like a door in perspective, the old face until
// it stands edge-on, then the new face arriving toward the viewer.

#include <algorithm>
#include <cmath>
#include <numbers>

#include "graphics/image/DIBImage.h"
#include "graphics/scene/Truncate.h"
#include "transition/DIBOverlap.h"

bool CDIBOverlap::InitRotDoor(const EffectParam& param) {
    if (!IsScreenSized()) return false;
    // The faces are drawn blended: both images are made opaque where they are.
    mpFrom->FillAlpha(255);
    mpTo->FillAlpha(255);
    mParams[0] = param.IntAt(4);  // axis: 1 X, 2 Z, others Y
    MoveRotDoor();
    return true;
}

void CDIBOverlap::MoveRotDoor() {
    const float a = static_cast<float>(static_cast<double>(mElapsed) * std::numbers::pi / mDuration);
    const bool oldFace = a < 1.5707964f;
    mpFace = oldFace ? mpFrom : mpTo;
    const float angle = oldFace ? a : a + std::numbers::pi_v<float>;
    CMatrix turn, view, projection, m;
    if (mParams[0] == 1) turn.CreateRotX(angle);
    else if (mParams[0] == 2) turn.CreateRotZ(angle);
    else turn.CreateRotY(angle);
    view.CreateViewMat(CVector(0, 0, -2500.0f, 1.0f), CVector(0, 0, 0, 1.0f), CVector(0, 1.0f, 0, 0));
    projection.CreateProjectionMat(1.5707964f, 2500.0f, 0.1f, 1.0f);
    CMatrix::MulMatrix(m, turn, view);
    CMatrix::MulMatrix(m, m, projection);
    overlap::WideVertex v = overlap::RectVertex(0, 0, kScreenWidth, kScreenHeight, 0, 0, kScreenWidth, kScreenHeight,
                                                0xFFFFFFFFu);
    for (int k = 0; k < 4; ++k) {
        const CVector p = m.Transform(
            CVector(static_cast<float>(v.x[k]) - 400.0f, static_cast<float>(v.y[k]) - 300.0f, 0.0f, 1.0f));
        // A corner at depth 0, or too near the eye, lands at the origin.
        v.x[k] = v.y[k] = v.z[k] = 0;
        const float o = p.z * 0.0004f;
        if (p.z == 0.0f || !(o > 0.1f)) continue;
        v.x[k] = TruncateToInt(static_cast<double>(400.0f + p.x / o));
        v.y[k] = TruncateToInt(static_cast<double>(300.0f + p.y / o));
        v.z[k] = std::clamp(TruncateToInt(static_cast<double>((p.z - 2500.0f) * 0.51f)), 0, 255);
    }
    mFaceShown = overlap::Narrow(v, mFace);
}

void CDIBOverlap::DrawRotDoor(CDIBImage* target) {
    if (mElapsed < 1) return;
    CDIBImage* dst = BeginTarget(target);
    if (!dst) return;
    dst->FillFull(0xFF000000u);
    if (mFaceShown && mpFace) mpFace->StretchBltBlendShadow(dst, mFace, false);
    FinishTarget(target, dst);
}

void CDIBOverlap::ReleaseRotDoor() { ReleaseGeometric(); }
