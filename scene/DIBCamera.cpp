#include "scene/DIBCamera.h"

#include "base/Trace.h"
#include "graphics/image/DIBImage.h"
#include "scene/SceneRecord.h"

bool CDIBCamera::Initialize() {
    TracePush("CDIBCamera::Initialize");
    Reset();
    return true;
}

void CDIBCamera::Reset() {
    TracePush("CDIBCamera::Reset");
    mCameraOn = 1;
    mBillboard = 0;
    mXYRate = 1.0f;
    mWRate = 1.0f;
    mEye = CVector(0.0f, 0.0f, -1000.0f, 0.0f);
    mTarget = CVector();
    mUp = CVector(0.0f, 1.0f, 0.0f, 0.0f);
    mW = 0.0f;
    mChanged = 0;
    mMoving = 0;
    mDuration = 0;
    mElapsed = 0;
    for (int32_t i = 0; i < kMaxKeys; ++i) {
        mWKeys[i] = 0.0f;
        mPosKeys[i] = CVector();
    }
}

void CDIBCamera::ResetMove() {
    TracePush("CDIBCamera::ResetMove");
    for (int32_t i = 0; i < kMaxKeys; ++i) {
        mWKeys[i] = 0.0f;
        mPosKeys[i] = CVector();
    }
    mKeyCount = 0;
}

void CDIBCamera::AddMove(float x, float y, float z, float w) {
    TracePush("CDIBCamera::AddMove");
    if (mKeyCount < 0 || mKeyCount >= kMaxKeys) return;
    mPosKeys[mKeyCount] = CVector(x, y, z, 0.0f);
    mWKeys[mKeyCount] = w * 10.0f;
    ++mKeyCount;
}

void CDIBCamera::StartMove(uint32_t duration) {
    TracePush("CDIBCamera::StartMove");
    mDuration = duration;
    mElapsed = 0;
    mMoving = 1;
}

void CDIBCamera::Move(bool skip, int32_t step) {
    TracePush("CDIBCamera::Move");
    if (!mMoving) {
        mChanged = 0;
        return;
    }
    if (skip) mElapsed = mDuration;
    if (mElapsed < mDuration) mElapsed += static_cast<uint32_t>(step);
    if (mElapsed >= mDuration) {
        mElapsed = mDuration;
        mMoving = 0;
    }
    mChanged = 1;
}

bool CDIBCamera::Transform(DIBVERTEX* records, int32_t count, uint8_t* drawn) {
    TracePush("CDIBCamera::Transform");
    // The flat camera projects every corner onto itself and culls nothing.
    (void)records;
    for (int32_t i = 0; drawn && i < count; ++i) drawn[i] = 1;
    return count > 0;
}

void CDIBCamera::SetLayerState(bool camera, bool billboard, float xyRate, float wRate) {
    mCameraOn = camera ? 1 : 0;
    mBillboard = billboard ? 1 : 0;
    mXYRate = xyRate;
    mWRate = wRate;
}

uint8_t* CDIBCamera::Save(uint8_t* dest, size_t room) const {
    TracePush("CDIBCamera::Save");
    scene::RecordWriter w(dest, room);
    w.U8(mCameraOn);
    w.U8(mBillboard);
    const float floats[15] = {mXYRate,   mWRate,   mEye.x,    mEye.y,    mEye.z, mEye.w, mTarget.x, mTarget.y,
                              mTarget.z, mTarget.w, mUp.x, mUp.y, mUp.z, mUp.w, mW};
    for (float f : floats) w.F32(f);
    w.U8(mChanged);
    w.U8(mMoving);
    w.U32(mDuration);
    w.U32(mElapsed);
    for (float k : mWKeys) w.F32(k);
    for (int32_t i = 0; i < 2; ++i) {
        w.F32(mPosKeys[i].x);
        w.F32(mPosKeys[i].y);
        w.F32(mPosKeys[i].z);
        w.F32(mPosKeys[i].w);
    }
    return w.End();
}

const uint8_t* CDIBCamera::Load(const uint8_t* src, size_t size) {
    TracePush("CDIBCamera::Load");
    if (!src || size < kRecordSize) return nullptr;
    scene::RecordReader r(src, size);
    mCameraOn = r.U8();
    mBillboard = r.U8();
    mXYRate = r.F32();
    mWRate = r.F32();
    for (CVector* v : {&mEye, &mTarget, &mUp}) {
        v->x = r.F32();
        v->y = r.F32();
        v->z = r.F32();
        v->w = r.F32();
    }
    mW = r.F32();
    mChanged = r.U8();
    mMoving = r.U8();
    mDuration = r.U32();
    mElapsed = r.U32();
    for (float& k : mWKeys) k = r.F32();
    for (int32_t i = 0; i < 2; ++i) {
        mPosKeys[i].x = r.F32();
        mPosKeys[i].y = r.F32();
        mPosKeys[i].z = r.F32();
        mPosKeys[i].w = r.F32();
    }
    return r.End();
}
