#include "scene/DIBCamera.h"

#include <cmath>
#include <numbers>

#include "base/Record.h"
#include "base/Trace.h"
#include "graphics/scene/Matrix.h"
#include "graphics/scene/Spline.h"
#include "graphics/scene/Truncate.h"

namespace {

// The eye distance and focal length; a point at depth 0 seen by the reset
// camera projects to depth exactly this far.
constexpr float kEyeDistance = 1000.0f;
constexpr float kCentreX = 400.0f;
constexpr float kCentreY = 300.0f;

}  // namespace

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
    if (mElapsed < mDuration) {
        // Summed in 64 bits: a move of 49 days must not wrap past its end.
        const int64_t next = int64_t{mElapsed} + (step > 0 ? step : 0);
        mElapsed = static_cast<uint32_t>(next < int64_t{mDuration} ? next : int64_t{mDuration});
    }
    if (mElapsed >= mDuration) {
        mElapsed = mDuration;
        mMoving = 0;
    }
    mChanged = 1;

    // A fraction of the time, not an integer quotient, which would hold the
    // target still until the last frame.
    const float t = mDuration == 0 ? 1.0f
                                   : static_cast<float>(static_cast<double>(mElapsed) / static_cast<double>(mDuration));
    const int32_t keys = mKeyCount < kMaxKeys ? mKeyCount : kMaxKeys;
    if (keys <= 0) return;
    CSpline path, zoom;
    for (int32_t i = 0; i < keys; ++i) {
        const CVector& k = mPosKeys[i];
        path.Add(k.x - kCentreX, k.y - kCentreY, k.z);
        zoom.Add(mWKeys[i], 0.0f, 0.0f);
    }
    // A spline needs two points: a single key is held for the whole move.
    if (keys == 1) {
        path.Add(mPosKeys[0].x - kCentreX, mPosKeys[0].y - kCentreY, mPosKeys[0].z);
        zoom.Add(mWKeys[0], 0.0f, 0.0f);
    }
    path.Setup();
    zoom.Setup();
    mTarget = CVector(path.GetValue(0, t), path.GetValue(1, t), path.GetValue(2, t), mTarget.w);
    mW = zoom.GetValue(0, t) * 0.001f;
}

bool CDIBCamera::Transform(SceneVertex* records, int32_t count, uint8_t* drawn) {
    PK_TRACE();
    if (!records || count <= 0) return false;
    if (!mCameraOn) {
        for (int32_t i = 0; drawn && i < count; ++i) drawn[i] = 1;
        return true;
    }
    CMatrix projection, view, m;
    projection.CreateProjectionMat(std::numbers::pi_v<float> / 2.0f, 1000.0f, 0.1f, 1.0f);
    view.CreateViewMat(mEye, mTarget, mUp);
    CMatrix::MulMatrix(m, view, projection);
    m.m[3][0] *= mXYRate;
    m.m[3][1] *= mXYRate;
    m.m[3][2] *= 1.0f - mW * mWRate;
    // The billboard turns each record back to face the eye: the inverse of
    // the view's rotation, which is its transpose.
    CMatrix billboard;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) billboard.m[r][c] = view.m[c][r];
    billboard.m[3][3] = 1.0f;

    bool any = false;
    for (int32_t i = 0; i < count; ++i) {
        SceneVertex& rec = records[i];
        const float ax = static_cast<float>(rec.dst[0].x);
        const float ay = static_cast<float>(rec.dst[0].y);
        const float az = static_cast<float>(rec.dst[0].z);
        bool culled = false;
        for (SceneVertex::Corner& corner : rec.dst) {
            const float x = static_cast<float>(corner.x);
            const float y = static_cast<float>(corner.y);
            const float z = static_cast<float>(corner.z);
            CVector point(x - kCentreX, y - kCentreY, z, 1.0f);
            if (mBillboard) {
                const CVector q = billboard.Transform(CVector(x - ax, y - ay, z - az, 1.0f));
                point = CVector(ax - kCentreX + q.x, ay - kCentreY + q.y, az + q.z, 1.0f);
            }
            const CVector p = m.Transform(point);
            const float g = p.z / kEyeDistance;
            // Behind or too near the eye; NaN fails the test as well.
            if (p.z == 0.0f || !(g > 0.1f)) {
                culled = true;
                break;
            }
            corner.x = TruncateToInt(p.x / g + (kCentreX + 0.5f));
            corner.y = TruncateToInt(p.y / g + (kCentreY + 0.5f));
            corner.z = TruncateToInt(g);
        }
        if (drawn) drawn[i] = culled ? 0 : 1;
        any = any || !culled;
    }
    return any;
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

bool CDIBCamera::IsFinite() const {
    const CVector* vectors[] = {&mEye, &mTarget, &mUp, &mPosKeys[0], &mPosKeys[1]};
    for (const CVector* v : vectors) {
        if (!std::isfinite(v->x) || !std::isfinite(v->y) || !std::isfinite(v->z) || !std::isfinite(v->w)) return false;
    }
    for (float k : mWKeys) {
        if (!std::isfinite(k)) return false;
    }
    return std::isfinite(mXYRate) && std::isfinite(mWRate) && std::isfinite(mW);
}

const uint8_t* CDIBCamera::Load(const uint8_t* src, size_t size) {
    PK_TRACE();
    // Checked whole first, so that a short record leaves the camera as it was.
    if (!src || size < kRecordSize) return nullptr;
    uint8_t before[kRecordSize];
    Save(before, sizeof before);
    RecordReader r(src, size);
    if (Fields(r, *this) && IsFinite()) return r.End();
    // A record with a non-finite float would project every layer to NaN.
    RecordReader back(before, sizeof before);
    Fields(back, *this);
    return nullptr;
}
