#pragma once
// CDIBCamera: the camera of one scenario page. A move glides the point
// looked at through the key points of CAMMOVE over a given time; the layers
// whose camera flag is on are drawn through the camera's projection.
//
// This camera keeps every field, its save record and the timing of a move,
// but its target stays where it is and Transform leaves records as they are:
// the scene is drawn flat. The path and the projection come later behind the
// same operations.

#include <cstddef>
#include <cstdint>

#include "scene/Vector.h"

struct DIBVERTEX;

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
    // Advances a running move by `step` ms; `skip` ends it at once.
    virtual void Move(bool skip, int32_t step);
    // Projects the destination corners of `count` records in place. False
    // when every record is culled (nothing is to be drawn); `drawn`, when
    // given, receives one flag per record.
    virtual bool Transform(DIBVERTEX* records, int32_t count, uint8_t* drawn = nullptr);

    // The state of the layer about to be drawn, copied in before its draw.
    virtual void SetLayerState(bool camera, bool billboard, float xyRate, float wRate);

    // Writes the save record into `room` bytes at `dest`: the address after
    // it, or null when it does not fit.
    virtual uint8_t* Save(uint8_t* dest, size_t room) const;
    // Reads a save record from `size` bytes at `src`: the address after it,
    // or null when it is cut short. The key count stays as it was.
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
