#pragma once
// A picture from one cell of its parts image. It never reacts to the mouse.

#include "graphics/image/DIBImage.h"
#include "ui/DIBBaseCtrl.h"

class CDIBImageCtrl : public CDIBBaseCtrl {
public:
    explicit CDIBImageCtrl(CBaseGame* owner) : CDIBBaseCtrl(owner) {}

    bool Initialize(const CtrlInfo* info) override;
    uint8_t* Save(uint8_t* dest, size_t room) const override;
    const uint8_t* Load(const uint8_t* src, size_t size) override;
    size_t RecordSize() const override;
    void UpdateVertex() override;
    void UpdateRGN(CDIBImage* image) override;
    void Blt(CDIBImage* target) override;
    bool OnMouseLBtnDown() override { return false; }
    bool OnMouseLBtnUp() override { return false; }
    bool OnMouseMove() override { return false; }

    void SetCell(int32_t cell);
    int32_t GetCell() const { return mCell; }

private:
    // The control type's part of the record, after the base's, written once for every direction.
    template <class IO, class Self>
    static bool Fields(IO& io, Self& self);
    int32_t mCell = 0;
    DIBVERTEX mVertex = {};
};
