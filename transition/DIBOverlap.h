#pragma once
// Runs one timed transition from a "from" image to a "to" image and draws
// each frame of it into a target image.

#include <cstdint>

#include "transition/EffectParam.h"

class CDIBImage;

class CDIBOverlap {
public:
    CDIBOverlap() = default;
    virtual ~CDIBOverlap();
    CDIBOverlap(const CDIBOverlap&) = delete;
    CDIBOverlap& operator=(const CDIBOverlap&) = delete;

    // Frees the running kind's data; the engine is idle afterwards.
    virtual void Release();
    // Starts the transition the record describes; a record of kind 0 (or an
    // unknown kind) starts nothing.
    void InitEffect(CDIBImage* from, CDIBImage* to, const EffectParam& param);
    // Advances by the frame's effect step; ends one frame after reaching the duration.
    void Move(int32_t effectStep);
    // Draws the current frame into `target`.
    void Draw(CDIBImage* target);

    bool IsActive() const { return mActive; }
    // Ends the running transition at the next Move.
    void SetFinishNow() { mFinishNow = true; }
    int32_t GetKind() const { return mKind; }
    int32_t GetElapsed() const { return mElapsed; }
    int32_t GetDuration() const { return mDuration; }

private:
    void Start(CDIBImage* from, CDIBImage* to, int32_t kind, int32_t duration);
    void DrawFade(CDIBImage* target);

    bool mActive = false;
    CDIBImage* mpFrom = nullptr;
    CDIBImage* mpTo = nullptr;
    int32_t mKind = 0;
    int32_t mElapsed = 0;
    int32_t mDuration = 0;
    bool mFinishNow = false;
};
