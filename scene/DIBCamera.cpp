#include "scene/DIBCamera.h"

#include "base/Record.h"
#include "base/Trace.h"
#include "graphics/image/DIBImage.h"

bool CDIBCamera::Initialize() {
    PK_TRACE();
    Reset();
    return true;
}

void CDIBCamera::Reset() {
    PK_TRACE();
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
    PK_TRACE();
    for (int32_t i = 0; i < kMaxKeys; ++i) {
        mWKeys[i] = 0.0f;
        mPosKeys[i] = CVector();
    }
    mKeyCount = 0;
}

void CDIBCamera::AddMove(float x, float y, float z, float w) {
    PK_TRACE();
    if (mKeyCount < 0 || mKeyCount >= kMaxKeys) return;
    mPosKeys[mKeyCount] = CVector(x, y, z, 0.0f);
    mWKeys[mKeyCount] = w * 10.0f;
    ++mKeyCount;
}

void CDIBCamera::StartMove(uint32_t duration) {
    PK_TRACE();
    mDuration = duration;
    mElapsed = 0;
    mMoving = 1;
}

void CDIBCamera::Move(bool skip, int32_t step) {
    PK_TRACE();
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
    PK_TRACE();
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

namespace {

template <class IO, class Vector>
void VectorFields(IO& io, Vector& v) {
    io.Field(v.x);
    io.Field(v.y);
    io.Field(v.z);
    io.Field(v.w);
}

}  // namespace

template <class IO, class Self>
bool CDIBCamera::Fields(IO& io, Self& self) {
    io.Field(self.mCameraOn);
    io.Field(self.mBillboard);
    io.Field(self.mXYRate);
    io.Field(self.mWRate);
    VectorFields(io, self.mEye);
    VectorFields(io, self.mTarget);
    VectorFields(io, self.mUp);
    io.Field(self.mW);
    io.Field(self.mChanged);
    io.Field(self.mMoving);
    io.Field(self.mDuration);
    io.Field(self.mElapsed);
    io.Field(self.mWKeys);
    // Only the first two position keys are kept.
    VectorFields(io, self.mPosKeys[0]);
    VectorFields(io, self.mPosKeys[1]);
    return io.Ok();
}

uint8_t* CDIBCamera::Save(uint8_t* dest, size_t room) const {
    PK_TRACE();
    RecordWriter w(dest, room);
    return Fields(w, *this) ? w.End() : nullptr;
}

const uint8_t* CDIBCamera::Load(const uint8_t* src, size_t size) {
    PK_TRACE();
    // Checked whole first, so that a short record leaves the camera as it was.
    if (!src || size < kRecordSize) return nullptr;
    RecordReader r(src, size);
    return Fields(r, *this) ? r.End() : nullptr;
}
