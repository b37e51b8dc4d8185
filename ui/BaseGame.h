#pragma once
// The control container every screen and in-game window derives from: it
// owns a list of controls, moves focus between them once per frame and
// offers a few services to its subclasses.

#include <cstdint>

class CDIBBaseCtrl;
class CDIBImage;
struct CtrlInfo;

// A small animation clock that screens keep for their moving parts.
struct SprtMotion {
    int32_t user;     // free for the caller
    int32_t start;
    int32_t length;   // ms
    int32_t elapsed;  // ms, 0..length
    bool loop;
    bool skip;        // jump to the end on the next step (not looping)
    bool moved;       // the last MoveSprtMotion advanced the motion
};

class CBaseGame {
public:
    explicit CBaseGame(CBaseGame* parent);
    virtual ~CBaseGame();
    CBaseGame(const CBaseGame&) = delete;
    CBaseGame& operator=(const CBaseGame&) = delete;

    // Frees the controls; no focus request is pending afterwards.
    virtual bool Initialize();
    // Destroys every control.
    virtual void Release();
    // Creates a control of `type` (button, check, scroll, image) from `info`
    // and appends it; null for another type or when its Initialize fails.
    virtual CDIBBaseCtrl* MakeControl(int32_t type, const CtrlInfo* info);
    // Unlinks and destroys the control with that id, if any.
    virtual void DeleteControl(int32_t id);
    virtual int32_t GetCtrlCount() const;
    virtual void Move() {}
    // Applies the pending focus request: -2 drops every focus, an id gives that control the focus.
    virtual void UpdateForcus();
    virtual void Draw(CDIBImage* target) { (void)target; }
    virtual CDIBBaseCtrl* GetCtrl(int32_t id) const;
    // A focus request is pending or some control has the focus.
    virtual bool IsForcusInAll() const;
    virtual void ResetForcusInAll();
    virtual void SetAllCtrlInput(bool enable);
    virtual void SetEnd(int32_t value);
    virtual bool IsEnd() const { return mEnd; }
    virtual CBaseGame* GetParent() const { return mpParent; }
    virtual bool IsCapture() const { return mCapture; }
    virtual void SetCapture(bool capture) { mCapture = capture; }
    virtual int32_t GetReqForcus() const { return mReqForcus; }
    virtual void SetReqForcus(int32_t request) { mReqForcus = request; }
    virtual CDIBBaseCtrl* GetTopCtrl() const { return mpTop; }
    // Paints the complete picture of the container into `target`.
    virtual void CopyImage(CDIBImage* target) { (void)target; }
    // The answer (1 yes, 0 no) of a confirmation this container opened with `code`.
    virtual int32_t Reaction(int32_t code, int32_t answer);
    virtual SprtMotion* SetSprtMotion(SprtMotion* motion, int32_t start, int32_t length, bool loop);
    // Advances a motion by the frame step.
    virtual void MoveSprtMotion(SprtMotion* motion);

    int32_t GetResult() const { return mResult; }

protected:
    bool mEnd = false;
    int32_t mResult = 0;
    int32_t mPhase = 0;  // the phase of a handler that runs over several frames (0: starting)
    CBaseGame* mpParent = nullptr;  // the screen or window that opened this one; null for a root screen
    bool mCapture = false;
    int32_t mReqForcus = 0;
    CDIBBaseCtrl* mpTop = nullptr;
};
