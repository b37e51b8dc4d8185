#pragma once
// A two-valued toggle drawn from ten cells: states 0-4 off and 5-9 on
// (normal, focused, pressed, disabled, focused while disabled).

#include "graphics/image/DIBImage.h"
#include "ui/DIBBaseCtrl.h"

class CDIBCheckCtrl : public CDIBBaseCtrl {
public:
    explicit CDIBCheckCtrl(CBaseGame* owner) : CDIBBaseCtrl(owner) {}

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
    bool OnKeyEnterUp() override;
    bool OnMouseLBtnUp() override;

    bool IsCheck() const { return mOn != 0; }
    void SetCheck(bool on);

protected:
    // States 0-4 off and 5-9 on: normal, focused, pressed, disabled, focused while disabled.
    int32_t RestState() const override { return mOn ? (mEnable ? 5 : 8) : (mEnable ? 0 : 3); }
    int32_t FocusState() const override { return mOn ? (mEnable ? 6 : 9) : (mEnable ? 1 : 4); }
    int32_t PressState() const override { return mOn ? (mEnable ? 7 : 9) : (mEnable ? 2 : 4); }

private:
    // The control type's part of the record, after the base's, written once for every direction.
    template <class IO, class Self>
    static bool Fields(IO& io, Self& self);

    int32_t mCells[10] = {};
    uint8_t mOn = 0;
    DIBVERTEX mVertex = {};
};
