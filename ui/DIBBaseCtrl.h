#pragma once
// The base of every control: position, parts image, hit testing through a
// hit map, focus and capture rules, key navigation, system sounds, and the
// one-frame "decided" notification a screen polls.

#include <cstddef>
#include <cstdint>
#include <initializer_list>

#include "base/Record.h"
#include "ui/CtrlInfo.h"

class CBaseGame;
class CDIBImage;
class CDIBSprite;

class CDIBBaseCtrl {
public:
    explicit CDIBBaseCtrl(CBaseGame* owner);
    virtual ~CDIBBaseCtrl();
    CDIBBaseCtrl(const CDIBBaseCtrl&) = delete;
    CDIBBaseCtrl& operator=(const CDIBBaseCtrl&) = delete;

    // Reads the parts image and copies the record. False (after a read-error
    // box naming the image) when the image is missing.
    virtual bool Initialize(const CtrlInfo* info);
    // Returns the parts image to the sprite cache.
    virtual void Release();
    // Writes the control's own state into `room` bytes at `dest`: the address
    // after the record, or null when it does not fit.
    virtual uint8_t* Save(uint8_t* dest, size_t room) const;
    // Restores the state from `size` bytes at `src`: the address after the
    // record, or null, with the control unchanged, when the record is shorter
    // than RecordSize() or was saved from another control type.
    virtual const uint8_t* Load(const uint8_t* src, size_t size);
    // The bytes Save writes and Load needs.
    virtual size_t RecordSize() const;
    // The pointer is over the control.
    virtual bool IsHit();
    virtual void UpdateVertex() {}
    void SetNext(CDIBBaseCtrl* next) { mpNext = next; }
    // Reads `name` as the new parts image; the old one is kept when it cannot be read.
    bool SetParts(const char* name);
    // Sets the hit-map name; false when the "DATA" archive has no such entry (the name stays set).
    bool SetHitFName(const char* name);
    void SetShow(bool show);
    virtual void SetEnable(bool enable);
    void SetPos(int32_t x, int32_t y);
    void SetColor(uint32_t color);
    void SetEnterSE(bool on) { mEnterSE = on ? 1 : 0; }
    void SetOncurSE(bool on) { mOncurSE = on ? 1 : 0; }
    // The first shown target of `direction` over the navigation rows, or -1.
    int32_t GetJumpToCtrlID(int32_t direction) const;
    void SetInputEnable(bool enable) { mInputEnable = enable ? 1 : 0; }
    virtual void Move();
    // Adds the old and (when shown) the new place of a control that must be
    // redrawn to the image's region; with no image, straight to the screen buffer.
    virtual void UpdateRGN(CDIBImage* image) { (void)image; }
    // Blits the control when it must be redrawn (or when forced) and clears the flag.
    virtual void Draw(CDIBImage* target, bool force);
    virtual void Blt(CDIBImage* target) { (void)target; }
    virtual bool OnGetForcus();
    virtual bool OnKillForcus();

    CBaseGame* GetOwner() const { return mpOwner; }
    CDIBBaseCtrl* GetNext() const { return mpNext; }
    bool IsUpdate() const { return mRedraw != 0; }
    void SetUpdate() { mRedraw = 1; }
    int32_t GetCtrlType() const { return mType; }
    int32_t GetCtrlID() const { return mId; }
    int32_t GetHitNo() const { return mHitNo; }
    bool IsForcus() const { return mForcus != 0; }
    bool IsShow() const { return mShow != 0; }
    bool IsEnable() const { return mEnable != 0; }
    void GetPos(int32_t& x, int32_t& y) const {
        x = mX;
        y = mY;
    }
    bool IsEnterSE() const { return mEnterSE != 0; }
    bool IsOncurSE() const { return mOncurSE != 0; }
    int32_t GetJumpCtrlID(int32_t row, int32_t direction) const;
    bool IsDecide() const { return mDecided != 0; }
    CDIBSprite* GetParts() const { return mpParts; }
    // The drawn state (which cell shows); its meaning is the control type's.
    int32_t GetState() const { return mState; }
    const char* GetHitName() const { return mHitName; }

    virtual void OnLockInput() {}
    virtual bool OnKeyInput();
    virtual bool OnMouseInput();
    virtual bool OnChangeInputType();
    virtual bool OnKeyEnterDown();
    virtual bool OnKeyEnterUp();
    virtual bool OnKeyUpBtn() { return OnKeyJump(kJumpUp); }
    virtual bool OnKeyDownBtn() { return OnKeyJump(kJumpDown); }
    virtual bool OnKeyLeftBtn() { return OnKeyJump(kJumpLeft); }
    virtual bool OnKeyRightBtn() { return OnKeyJump(kJumpRight); }
    virtual bool OnKeyTabBtn() { return OnKeyJump(kJumpTab); }
    virtual bool OnMouseLBtnDown();
    virtual bool OnMouseLBtnUp();
    virtual bool OnMouseMove();

protected:
    // The control type's state for each situation; the handlers here set
    // mState from them whenever an event succeeds, so each type only says
    // what its states are. Resting (not focused), focused, pressed (Enter or
    // the button down), and while dragging with the button held.
    virtual int32_t RestState() const { return 0; }
    virtual int32_t FocusState() const { return 0; }
    virtual int32_t PressState() const { return 0; }
    int32_t DragState(bool hit) const { return hit ? PressState() : RestState(); }
    // Key navigation in one direction.
    bool OnKeyJump(int32_t direction);
    // Plays the enter sound (cancel or decide) when the control has one.
    void PlayEnterSE() const;
    // The quadrilateral hit test of a drawn control: inside the corners
    // (edges included) and inside their bounding box.
    bool IsHitQuad(const struct DIBVERTEX& vertex) const;
    // The UpdateRGN of drawn controls: the old places of `vertices`, then
    // (when shown) their new places after UpdateVertex.
    void AddPlaces(CDIBImage* image, std::initializer_list<const struct DIBVERTEX*> vertices);
    // The parts image's cell `cell`, or false when the image has no such cell.
    bool HasCell(int32_t cell) const;
    // The rectangle of cell `cell` of `sprite`; false when it has no such cell.
    static bool CellRect(const CDIBSprite* sprite, int32_t cell, int32_t& x, int32_t& y, int32_t& w, int32_t& h);
    // A control type's RecordSize, Save and Load: the base's record, then the
    // type's own fields, which `fields` runs through the sizer, writer or
    // reader it is given. A load is refused before anything changes unless
    // the whole record (RecordSize) is there.
    template <class F>
    size_t RecordSizeWith(F fields) const {
        RecordSizer sizer;
        fields(sizer);
        return CDIBBaseCtrl::RecordSize() + sizer.Size();
    }
    template <class F>
    uint8_t* SaveWith(uint8_t* dest, size_t room, F fields) const {
        uint8_t* p = CDIBBaseCtrl::Save(dest, room);
        if (!p) return nullptr;
        RecordWriter w(p, room - static_cast<size_t>(p - dest));
        return fields(w) ? w.End() : nullptr;
    }
    template <class F>
    const uint8_t* LoadWith(const uint8_t* src, size_t size, F fields) {
        const uint8_t* p = CDIBBaseCtrl::Load(src, size);
        if (!p) return nullptr;
        RecordReader r(p, size - static_cast<size_t>(p - src));
        return fields(r) ? r.End() : nullptr;
    }
    static int32_t MouseX();
    static int32_t MouseY();
    static bool LButtonHeld();

    CBaseGame* mpOwner = nullptr;
    CDIBBaseCtrl* mpNext = nullptr;
    uint8_t mRedraw = 0;
    int32_t mLastInputType = 0;
    uint8_t mClicked = 0;
    CDIBSprite* mpParts = nullptr;
    char mHitName[256] = {};
    int32_t mType = kCtrlBase;
    int32_t mId = 0;
    int32_t mHitNo = 0;
    uint8_t mForcus = 0;
    uint8_t mShow = 0;
    uint8_t mEnable = 0;
    int32_t mX = 0, mY = 0;
    uint32_t mColor = 0xFFFFFFFFu;
    uint8_t mEnterSE = 0;
    uint8_t mOncurSE = 0;
    int32_t mJumpRows = 0;
    int32_t mJump[kJumpRows][kJumpDirs] = {};
    uint8_t mDecided = 0;
    uint8_t mInputEnable = 0;
    uint8_t mCancel = 0;
    int32_t mState = 0;

private:
    // The record after its names and type, written once for every direction.
    template <class IO, class Self>
    static bool Fields(IO& io, Self& self);
};
