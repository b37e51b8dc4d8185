#pragma once
// CDIBBaseWnd: the base of in-game windows that open and close with a timed
// motion. It keeps the open state and the motion clock; the derived window
// turns elapsed / duration into its slide and fade and does all the drawing.

#include <cstdint>

#include "ui/BaseGame.h"

class CDIBImage;

class CDIBBaseWnd : public CBaseGame {
public:
    explicit CDIBBaseWnd(CBaseGame* parent);
    ~CDIBBaseWnd() override;

    bool Initialize() override;
    // Frees the controls and leaves the window closed and still.
    void Release() override;
    // Advances the motion through MoveOpenClose's virtual slot.
    void Move() override;
    void Draw(CDIBImage* target) override;

    // Starts an opening (with motion, or at its end at once); the controls
    // take no input until the opening has finished.
    virtual void Open(bool animate);
    // Starts a closing the same way; the controls stay without input.
    virtual void Close(bool animate);
    virtual void Blt(CDIBImage* target);
    // One frame of the motion: the clock runs up to the duration, and the
    // motion ends one frame after it got there; only an opening gives the
    // controls their input back.
    virtual void MoveOpenClose();
    virtual bool IsOpen() const { return mOpen; }
    virtual bool IsMoving() const { return mMoving; }

    int32_t GetElapsed() const { return mElapsed; }
    int32_t GetDuration() const { return mDuration; }
    void SetDuration(int32_t ms) { mDuration = ms; }

protected:
    bool mMoving = false;
    int32_t mElapsed = 0;   // ms into the current motion
    int32_t mDuration = 0;  // ms of a motion
    bool mOpen = false;

private:
    void StartMotion(bool open, bool animate);
};
