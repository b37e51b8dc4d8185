/*
 * Implements an on/off check box. Ten cell indices map state numbers 0-4 (off) and 5-9 (on) to
 * cells of the parts image. mState always selects mCells[mState] for the vertex, hit quad and
 * drawing. Enter and a completed click flip mOn and move to the matching focused state. SetCheck
 * sets the value from outside and drops back to the rest state.
 */
#include "ui/DIBCheckCtrl.h"

#include <cstring>

#include "base/MainWindow.h"
#include "base/Trace.h"
#include "graphics/sprite/DIBSprite.h"
#include "ui/BaseGame.h"

bool CDIBCheckCtrl::Initialize(const CtrlInfo* info) {
    PK_TRACE();
    if (!CDIBBaseCtrl::Initialize(info)) return false;
    mType = kCtrlCheck;
    std::memcpy(mCells, info->cells, sizeof mCells);
    // Any non-zero check value is stored as 1, so IsCheck and the state tables see only 0 or 1.
    mOn = info->check ? 1 : 0;
    mRedraw = 1;
    mState = RestState();
    UpdateVertex();
    return true;
}

template <class IO, class Self>
bool CDIBCheckCtrl::Fields(IO& io, Self& self) {
    io.Field(self.mCells);
    io.Field(self.mState);
    io.Field(self.mOn);
    return io.Ok();
}

size_t CDIBCheckCtrl::RecordSize() const {
    return RecordSizeWith([this](auto& io) { return Fields(io, *this); });
}

uint8_t* CDIBCheckCtrl::Save(uint8_t* dest, size_t room) const {
    return SaveWith(dest, room, [this](auto& io) { return Fields(io, *this); });
}

const uint8_t* CDIBCheckCtrl::Load(const uint8_t* src, size_t size) {
    PK_TRACE();
    const uint8_t* end = LoadWith(src, size, [this](auto& io) { return Fields(io, *this); });
    if (!end) return nullptr;
    mOn = mOn ? 1 : 0;
    // States run 0..9 here, matching the ten cells, unlike the five-state controls.
    if (mState < 0 || mState > 9) mState = RestState();
    UpdateVertex();
    return end;
}

bool CDIBCheckCtrl::IsHit() {
    if (mHitName[0]) return CDIBBaseCtrl::IsHit();
    return IsHitQuad(mVertex);
}

void CDIBCheckCtrl::UpdateVertex() {
    if (!HasCell(mCells[mState])) {
        std::memset(&mVertex, 0, sizeof mVertex);
        return;
    }
    mpParts->SetVertex(&mVertex, mCells[mState], mX, mY, mColor);
}

void CDIBCheckCtrl::SetEnable(bool enable) {
    // Unlike a button, a check that keeps its enable flag is not redrawn.
    if ((mEnable != 0) == enable) return;
    // The base is only reached when the flag really changes.
    CDIBBaseCtrl::SetEnable(enable);
}

void CDIBCheckCtrl::SetCheck(bool on) {
    mOn = on ? 1 : 0;
    mRedraw = 1;
    // The state is changed without recomputing the vertex, so mRedraw is what gets the new cell
    // drawn.
    mState = RestState();
}

void CDIBCheckCtrl::UpdateRGN(CDIBImage* image) { AddPlaces(image, {&mVertex}); }

void CDIBCheckCtrl::Blt(CDIBImage* target) {
    if (mShow && target && HasCell(mCells[mState])) mpParts->StretchBltBlend(target, mVertex, false);
}

bool CDIBCheckCtrl::OnKeyEnterUp() {
    if (!CDIBBaseCtrl::OnKeyEnterUp()) return false;
    mOn = mOn ? 0 : 1;
    // The new value picks the focused row, e.g. off and enabled becomes on and focused, state 6.
    mState = FocusState();
    return true;
}

bool CDIBCheckCtrl::OnMouseLBtnUp() {
    // Only a click that the base accepts (a release over the focused control) inverts the check.
    const bool clickedBefore = mClicked != 0;
    const bool hit = IsHit();
    if (!CDIBBaseCtrl::OnMouseLBtnUp()) return false;
    if (hit && mClicked && !clickedBefore) {
        mOn = mOn ? 0 : 1;
        // A fresh click over the control toggles it and shows the focused cell of the new value: 6
        // for on, 1 for off.
        mState = mOn ? 6 : 1;
    } else {
        // Any other release shows the plain cell of the current value: 5 for on, 0 for off.
        mState = mOn ? 5 : 0;
    }
    return true;
}

