/*
 * Implements a single-cell picture control. Initialize takes the first cell index from the
 * CtrlInfo. The record adds only that index, and UpdateVertex places that cell at the control's
 * position. Blt blends it when shown, and when the parts image has no such cell the vertex is
 * zeroed and nothing is drawn.
 */
#include "ui/DIBImageCtrl.h"

#include <cstring>

#include "base/MainWindow.h"
#include "base/Trace.h"
#include "graphics/sprite/DIBSprite.h"

bool CDIBImageCtrl::Initialize(const CtrlInfo* info) {
    PK_TRACE();
    if (!CDIBBaseCtrl::Initialize(info)) return false;
    mType = kCtrlImage;
    // Only cells[0] of the CtrlInfo is used.
    mCell = info->cells[0];
    mRedraw = 1;
    UpdateVertex();
    return true;
}

template <class IO, class Self>
bool CDIBImageCtrl::Fields(IO& io, Self& self) {
    // The cell index is the only field this type adds to the record.
    io.Field(self.mCell);
    return io.Ok();
}

size_t CDIBImageCtrl::RecordSize() const {
    return RecordSizeWith([this](auto& io) { return Fields(io, *this); });
}

uint8_t* CDIBImageCtrl::Save(uint8_t* dest, size_t room) const {
    return SaveWith(dest, room, [this](auto& io) { return Fields(io, *this); });
}

const uint8_t* CDIBImageCtrl::Load(const uint8_t* src, size_t size) {
    PK_TRACE();
    const uint8_t* end = LoadWith(src, size, [this](auto& io) { return Fields(io, *this); });
    if (!end) return nullptr;
    // Rebuilds the quad from the loaded cell and the base's position and colour.
    UpdateVertex();
    return end;
}

void CDIBImageCtrl::SetCell(int32_t cell) {
    // Only marks a redraw. The vertex keeps the previous cell until UpdateVertex runs.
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
    // Always blended; there is no copy mode as the button has.
    if (mShow && target && HasCell(mCell)) mpParts->StretchBltBlend(target, mVertex, false);
}
