#pragma once
// A push button drawn from five state cells of its parts image (normal,
// focused, pressed, disabled, focused while disabled), optionally with a
// caption drawn onto a private copy of those cells.

#include "graphics/image/DIBImage.h"
#include "ui/DIBBaseCtrl.h"

class CDIBButtonCtrl : public CDIBBaseCtrl {
public:
    enum EState : int32_t { kNormal = 0, kFocused, kPressed, kDisabled, kFocusedDisabled };

    explicit CDIBButtonCtrl(CBaseGame* owner) : CDIBBaseCtrl(owner) {}
    ~CDIBButtonCtrl() override;

    bool Initialize(const CtrlInfo* info) override;
    void Release() override;
    uint8_t* Save(uint8_t* dest, size_t room) const override;
    const uint8_t* Load(const uint8_t* src, size_t size) override;
    size_t RecordSize() const override;
    bool IsHit() override;
    void UpdateVertex() override;
    void UpdateRGN(CDIBImage* image) override;
    void Blt(CDIBImage* target) override;
    void OnLockInput() override { OnKillForcus(); }

    // Makes the private caption picture: the five state cells stacked, state 0 on top.
    bool InitCaption();
    // Draws `text` (Shift-JIS) in the colour onto the caption of `state` at
    // (x, y) inside its cell, with the anti-aliased renderer when `glyph`.
    void SetCaption(int32_t state, const char* face, int32_t height, int32_t weight, int32_t x, int32_t y,
                    uint32_t color, const char* text, bool glyph);
    // Blends `image` through `vertex` (offset by the cell's place) onto the caption of `state`.
    void SetCaption(int32_t state, CDIBImage* image, const DIBVERTEX& vertex);
    // Restores the caption picture to the plain state cells.
    void ResCaption();

    const DIBVERTEX& GetVertex() const { return mVertex; }

protected:
    int32_t RestState() const override { return mEnable ? kNormal : kDisabled; }
    int32_t FocusState() const override { return mEnable ? kFocused : kFocusedDisabled; }
    int32_t PressState() const override { return mEnable ? kPressed : kFocusedDisabled; }

private:
    // The control type's part of the record, after the base's, written once for every direction.
    template <class IO, class Self>
    static bool Fields(IO& io, Self& self);
    // The caption sprite's cell for `state` (the cells are stacked from the top).
    bool CaptionCell(int32_t state, int32_t& x, int32_t& y) const;

    int32_t mCells[5] = {};
    DIBVERTEX mVertex = {};
    CDIBSprite* mpCaption = nullptr;
    uint8_t mBlend = 1;
};
