#include "ui/DIBImageCtrl.h"

#include <cstring>

#include "base/MainWindow.h"
#include "base/Record.h"
#include "base/Trace.h"
#include "graphics/sprite/DIBSprite.h"

bool CDIBImageCtrl::Initialize(const CtrlInfo* info) {
    TracePush("CDIBImageCtrl::Initialize");
    if (!CDIBBaseCtrl::Initialize(info)) return false;
    mType = kCtrlImage;
    mCell = info->cells[0];
    mRedraw = 1;
    UpdateVertex();
    return true;
}

template <class IO, class Self>
bool CDIBImageCtrl::Fields(IO& io, Self& self) {
    io.Field(self.mCell);
    return io.Ok();
}

size_t CDIBImageCtrl::RecordSize() const {
    RecordSizer sizer;
    Fields(sizer, *this);
    return CDIBBaseCtrl::RecordSize() + sizer.Size();
}

uint8_t* CDIBImageCtrl::Save(uint8_t* dest, size_t room) const {
    TracePush("CDIBImageCtrl::Save");
    uint8_t* p = CDIBBaseCtrl::Save(dest, room);
    if (!p) return nullptr;
    RecordWriter w(p, room - static_cast<size_t>(p - dest));
    return Fields(w, *this) ? w.End() : nullptr;
}

const uint8_t* CDIBImageCtrl::Load(const uint8_t* src, size_t size) {
    TracePush("CDIBImageCtrl::Load");
    // The base checked that the whole record is there.
    const uint8_t* p = CDIBBaseCtrl::Load(src, size);
    if (!p) return nullptr;
    RecordReader r(p, size - static_cast<size_t>(p - src));
    if (!Fields(r, *this)) return nullptr;
    UpdateVertex();
    return r.End();
}

void CDIBImageCtrl::SetCell(int32_t cell) {
    mCell = cell;
    mRedraw = 1;
}

void CDIBImageCtrl::UpdateVertex() {
    if (!HasCell(mCell)) {
        std::memset(&mVertex, 0, sizeof mVertex);
        return;
    }
    mpParts->SetVertex(&mVertex, mCell, mX, mY, mColor);
}

void CDIBImageCtrl::UpdateRGN(CDIBImage* image) { AddPlaces(image, {&mVertex}); }

void CDIBImageCtrl::Blt(CDIBImage* target) {
    if (mShow && target && HasCell(mCell)) mpParts->StretchBltBlend(target, mVertex, false);
}
