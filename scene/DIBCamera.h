#pragma once
// CDIBCamera: the camera of one scenario page. A move glides the point
// looked at through the key points of CAMMOVE over a given time; the layers
// whose camera flag is on are drawn through the camera's projection.
//
// Records are placed and projected in 32 bits (SceneVertex): a corner far
// off the page or projected from near the eye would wrap in the 16 bits of
// a DIBVERTEX and land on the screen. They become DIBVERTEX only to be drawn.

#include <cstddef>
#include <cstdint>

#include "graphics/scene/Vector.h"

// A drawing record while it is placed and projected: the corners of a
// DIBVERTEX (top-left, top-right, bottom-right, bottom-left) in 32 bits.
struct SceneVertex {
    struct Corner {
        int32_t x, y, z;
    };
    struct SourceCorner {
        int32_t sx, sy;
    };
    Corner dst[4] = {};
    SourceCorner src[4] = {};
    uint32_t color = 0xFFFFFFFFu;
};

class CDIBCamera {
public:
    static constexpr int32_t kMaxKeys = 16;
    // The save record: camera flag, billboard, 15 floats, changed, moving,
    // duration, elapsed, the 16 W keys and the first two position keys.
    static constexpr size_t kRecordSize = 168;

    CDIBCamera() = default;
    virtual ~CDIBCamera() = default;
    CDIBCamera(const CDIBCamera&) = delete;
    CDIBCamera& operator=(const CDIBCamera&) = delete;

    // Reset; always true.
    virtual bool Initialize();
    // The reset values; the key count is left as it is, the keys are zeroed.
    virtual void Reset();
    // Forgets every key.
    virtual void ResetMove();
    // Appends a key point (its zoom kept ×10); keys past the sixteenth are ignored.
    virtual void AddMove(float x, float y, float z, float w);
    // Starts a move of `duration` ms through the keys.
    virtual void StartMove(uint32_t duration);
    // Advances a running move by `step` ms; `skip` ends it at once. The
    // target follows the keys' path; without keys it stays where it is.
    virtual void Move(bool skip, int32_t step);
    // Projects the destination corners of `count` records in place while the
    // camera is on. False when every record is culled (nothing is to be
    // drawn); `drawn`, when given, receives one flag per record. A culled
    // record's corners are left partly projected and must not be drawn.
    virtual bool Transform(SceneVertex* records, int32_t count, uint8_t* drawn = nullptr);

    // The state of the layer about to be drawn, copied in before its draw.
    virtual void SetLayerState(bool camera, bool billboard, float xyRate, float wRate);

    // Writes the save record into `room` bytes at `dest`: the address after
    // it, or null when it does not fit.
    virtual uint8_t* Save(uint8_t* dest, size_t room) const;
    // Reads a save record from `size` bytes at `src`: the address after it,
    // or null (the camera as it was) when it is cut short or holds a float
    // that is not finite. The key count stays as it was.
    virtual const uint8_t* Load(const uint8_t* src, size_t size);

    bool IsChanged() const { return mChanged != 0; }
    bool IsMoving() const { return mMoving != 0; }
    bool IsCameraOn() const { return mCameraOn != 0; }
    bool IsBillboard() const { return mBillboard != 0; }
    float GetXYRate() const { return mXYRate; }
    float GetWRate() const { return mWRate; }
    const CVector& GetEye() const { return mEye; }
    const CVector& GetTarget() const { return mTarget; }
    float GetW() const { return mW; }
    uint32_t GetDuration() const { return mDuration; }
    uint32_t GetElapsed() const { return mElapsed; }
    int32_t GetKeyCount() const { return mKeyCount; }
    float GetWKey(int32_t i) const { return i >= 0 && i < kMaxKeys ? mWKeys[i] : 0.0f; }
    const CVector& GetPosKey(int32_t i) const { return mPosKeys[i >= 0 && i < kMaxKeys ? i : 0]; }

private:
    // Whether every float of the save record is finite.
    bool IsFinite() const;
    // The save record, written once for both directions.
    template <class IO, class Self>
    static bool Fields(IO& io, Self& self);

    uint8_t mCameraOn = 1;
    uint8_t mBillboard = 0;
    float mXYRate = 1.0f;
    float mWRate = 1.0f;
    CVector mEye{0.0f, 0.0f, -1000.0f, 0.0f};
    CVector mTarget;
    CVector mUp{0.0f, 1.0f, 0.0f, 0.0f};
    float mW = 0.0f;
    uint8_t mChanged = 0;
    uint8_t mMoving = 0;
    uint32_t mDuration = 0;
    uint32_t mElapsed = 0;
    int32_t mKeyCount = 0;
    float mWKeys[kMaxKeys] = {};
    CVector mPosKeys[kMaxKeys];
};
