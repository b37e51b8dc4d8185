#pragma once
// A slider: a bar and a knob, each drawn from five state cells, holding an
// integer value in [minimum, maximum] (the range may be reversed).

#include "graphics/image/DIBImage.h"
#include "ui/DIBBaseCtrl.h"

class CDIBScrollCtrl : public CDIBBaseCtrl {
public:
    explicit CDIBScrollCtrl(CBaseGame* owner) : CDIBBaseCtrl(owner) {}

    bool Initialize(const CtrlInfo* info) override;
    uint8_t* Save(uint8_t* dest, size_t room) const override;
    const uint8_t* Load(const uint8_t* src, size_t size) override;
    size_t RecordSize() const override;
    bool IsHit() override;
    void UpdateVertex() override;
    void SetEnable(bool enable) override;
    void UpdateRGN(CDIBImage* image) override;
    void Blt(CDIBImage* target) override;
    void OnLockInput() override { OnKillForcus(); }
    bool OnKeyUpBtn() override;
    bool OnKeyDownBtn() override;
    bool OnKeyLeftBtn() override;
    bool OnKeyRightBtn() override;
    bool OnMouseLBtnDown() override;
    bool OnMouseMove() override;

    int32_t GetScrollPos() const { return mValue; }
    // Sets the value, clamped to the range, and raises "decided" this frame.
    void SetScrollPos(int32_t value);
    // The value under a pointer position on the bar.
    int32_t CalcScrollPos(int32_t x, int32_t y) const;
    const DIBVERTEX& GetKnobVertex() const { return mKnob; }

protected:
    // Bar and knob states: normal, focused, pressed, disabled, focused while disabled.
    int32_t RestState() const override { return mEnable ? 0 : 3; }
    int32_t FocusState() const override { return mEnable ? 1 : 4; }
    int32_t PressState() const override { return mEnable ? 2 : 4; }

private:
    // The control type's part of the record, after the base's, written once for every direction.
    template <class IO, class Self>
    static bool Fields(IO& io, Self& self);
    int32_t Clamp(int32_t value) const;
    // One step toward the maximum (+1) or the minimum (-1), never past the end.
    bool Step(int32_t toward);
    bool CellSize(int32_t cell, int32_t& w, int32_t& h) const;

    int32_t mCells[10] = {};
    int32_t mValue = 0;
    int32_t mOrientation = 0;
    int32_t mMinimum = 0, mMaximum = 100;
    int32_t mStartInset = 0, mEndInset = 0;
    DIBVERTEX mBar = {};
    DIBVERTEX mKnob = {};
};
