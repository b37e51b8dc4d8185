#include "ui/DIBImageCtrl.h"

#include <cstring>

#include "base/MainWindow.h"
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

uint8_t* CDIBImageCtrl::Save(uint8_t* p) {
    p = CDIBBaseCtrl::Save(p);
    std::memcpy(p, &mCell, sizeof mCell);
    return p + sizeof mCell;
}

const uint8_t* CDIBImageCtrl::Load(const uint8_t* p) {
    p = CDIBBaseCtrl::Load(p);
    std::memcpy(&mCell, p, sizeof mCell);
    UpdateVertex();
    return p + sizeof mCell;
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
