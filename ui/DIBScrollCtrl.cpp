/*
 * Implements a slider made of a bar and a knob. mCells holds five bar cells for states 0-4,
 * followed by their five knob cells. The value is kept inside the range by Clamp, and the range
 * may run backwards. UpdateVertex maps the value to a knob position along the bar's length between
 * the two insets, and CalcScrollPos maps a pointer position back to a value. Arrow keys along the
 * slider's orientation step the value, and pressing or dragging with the left button sets it from
 * the pointer.
 */
#include "ui/DIBScrollCtrl.h"

#include <cstring>

#include "base/MainWindow.h"
#include "base/Trace.h"
#include "graphics/sprite/DIBSprite.h"
#include "input/Input.h"
#include "ui/BaseGame.h"

bool CDIBScrollCtrl::Initialize(const CtrlInfo* info) {
    PK_TRACE();
    if (!CDIBBaseCtrl::Initialize(info)) return false;
    mType = kCtrlScroll;
    std::memcpy(mCells, info->cells, sizeof mCells);
    mOrientation = info->orientation;
    mMinimum = info->minimum;
    mMaximum = info->maximum;
    mStartInset = info->startInset;
    mEndInset = info->endInset;
    // The range fields are set before this line because Clamp reads them.
    mValue = Clamp(info->value);
    mRedraw = 1;
    mState = RestState();
    UpdateVertex();
    return true;
}

template <class IO, class Self>
bool CDIBScrollCtrl::Fields(IO& io, Self& self) {
    io.Field(self.mCells);
    io.Field(self.mState);
    io.Field(self.mValue);
    io.Field(self.mOrientation);
    io.Field(self.mMinimum);
    io.Field(self.mMaximum);
    io.Field(self.mStartInset);
    io.Field(self.mEndInset);
    return io.Ok();
}

size_t CDIBScrollCtrl::RecordSize() const {
    return RecordSizeWith([this](auto& io) { return Fields(io, *this); });
}

uint8_t* CDIBScrollCtrl::Save(uint8_t* dest, size_t room) const {
    return SaveWith(dest, room, [this](auto& io) { return Fields(io, *this); });
}

const uint8_t* CDIBScrollCtrl::Load(const uint8_t* src, size_t size) {
    PK_TRACE();
    const uint8_t* end = LoadWith(src, size, [this](auto& io) { return Fields(io, *this); });
    if (!end) return nullptr;
    // mState must stay in 0..4 because both mCells[mState] and mCells[mState + 5] are read.
    if (mState < 0 || mState > 4) mState = RestState();
    mValue = Clamp(mValue);
    UpdateVertex();
    return end;
}

int32_t CDIBScrollCtrl::Clamp(int32_t value) const {
    // Ordering the bounds first lets a reversed range clamp the same way. With min 100 and max 0,
    // a value of 150 becomes 100.
    const int32_t lo = std::min(mMinimum, mMaximum), hi = std::max(mMinimum, mMaximum);
    return value < lo ? lo : value > hi ? hi : value;
}

bool CDIBScrollCtrl::CellSize(int32_t cell, int32_t& w, int32_t& h) const {
    int32_t x, y;
    w = h = 0;
    return CellRect(mpParts, cell, x, y, w, h);
}

bool CDIBScrollCtrl::IsHit() {
    if (mHitName[0]) return CDIBBaseCtrl::IsHit();
    return IsHitQuad(mBar);
}

void CDIBScrollCtrl::UpdateVertex() {
    PK_TRACE();
    int32_t W, H, w, h;
    if (!CellSize(mCells[mState], W, H)) {
        std::memset(&mBar, 0, sizeof mBar);
    } else {
        mpParts->SetVertex(&mBar, mCells[mState], mX, mY, mColor);
    }
    if (!CellSize(mCells[mState + 5], w, h)) {
        std::memset(&mKnob, 0, sizeof mKnob);
        return;
    }
    // The knob's offset along the bar, in exact integers: (v - min) × length / (max - min).
    const int32_t length = mOrientation == 0 ? W - mEndInset - mStartInset : H - mEndInset - mStartInset;
    int64_t offset = 0;
    if (length > 0 && mMaximum != mMinimum) {
        // The products are done in 64 bits because value times length can exceed int32_t. An empty
        // range or non-positive length leaves the knob at the start inset.
        offset = (static_cast<int64_t>(mValue) - mMinimum) * length / (static_cast<int64_t>(mMaximum) - mMinimum);
    }
    int32_t kx, ky;
    if (mOrientation == 0) {
        kx = mX + mStartInset + static_cast<int32_t>(offset) - w / 2;
        // Across the bar, the knob is centred on the bar's height. Vertically oriented sliders
        // centre on the width instead.
        ky = mY + (H - h) / 2;
    } else {
        kx = mX + (W - w) / 2;
        ky = mY + mStartInset + static_cast<int32_t>(offset) - h / 2;
    }
    mpParts->SetVertex(&mKnob, mCells[mState + 5], kx, ky, mColor);
}

int32_t CDIBScrollCtrl::CalcScrollPos(int32_t x, int32_t y) const {
    int32_t W, H;
    if (!CellSize(mCells[mState], W, H)) return mMinimum;
    const int32_t length = mOrientation == 0 ? W - mEndInset - mStartInset : H - mEndInset - mStartInset;
    const int64_t p = mOrientation == 0 ? static_cast<int64_t>(x) - mX - mStartInset
                                        : static_cast<int64_t>(y) - mY - mStartInset;
    // Positions before the start inset give the minimum and positions past the length give the
    // maximum. This keeps the result inside the range.
    if (length <= 0 || p <= 0) return mMinimum;
    if (p >= length) return mMaximum;
    // Example: length 180, 45 pixels in, min 0, max 100 gives 25. With min 100 and max 0 the same
    // point gives 75.
    return static_cast<int32_t>(mMinimum + p * (static_cast<int64_t>(mMaximum) - mMinimum) / length);
}

void CDIBScrollCtrl::SetScrollPos(int32_t value) {
    mValue = Clamp(value);
    mRedraw = 1;
    // Unlike pointer presses, setting the value this way raises mDecided.
    mDecided = 1;
}

void CDIBScrollCtrl::SetEnable(bool enable) {
    if ((mEnable != 0) == enable) return;
    CDIBBaseCtrl::SetEnable(enable);
}

void CDIBScrollCtrl::UpdateRGN(CDIBImage* image) { AddPlaces(image, {&mBar, &mKnob}); }

void CDIBScrollCtrl::Blt(CDIBImage* target) {
    if (!mShow || !target) return;
    if (HasCell(mCells[mState])) mpParts->StretchBltBlend(target, mBar, false);
    if (HasCell(mCells[mState + 5])) mpParts->StretchBltBlend(target, mKnob, false);
}

bool CDIBScrollCtrl::Step(int32_t toward) {
    if (!mForcus) return false;
    // "Toward the maximum" follows the range's own direction.
    const int32_t dir = mMaximum >= mMinimum ? toward : -toward;
    mValue = Clamp(mValue + dir);
    mRedraw = 1;
    mDecided = 1;
    return true;
}

// Orientation 1 takes up and down as steps. The other pair of arrows is left to the base.
bool CDIBScrollCtrl::OnKeyUpBtn() { return mOrientation == 1 ? Step(-1) : CDIBBaseCtrl::OnKeyUpBtn(); }
bool CDIBScrollCtrl::OnKeyDownBtn() { return mOrientation == 1 ? Step(+1) : CDIBBaseCtrl::OnKeyDownBtn(); }
bool CDIBScrollCtrl::OnKeyLeftBtn() { return mOrientation == 0 ? Step(-1) : CDIBBaseCtrl::OnKeyLeftBtn(); }
bool CDIBScrollCtrl::OnKeyRightBtn() { return mOrientation == 0 ? Step(+1) : CDIBBaseCtrl::OnKeyRightBtn(); }

bool CDIBScrollCtrl::OnMouseLBtnDown() {
    if (!CDIBBaseCtrl::OnMouseLBtnDown()) return false;
    // The value jumps to the pressed point without raising mDecided. A later drag raises it.
    mValue = CalcScrollPos(MouseX(), MouseY());
    return true;
}

bool CDIBScrollCtrl::OnMouseMove() {
    CDIBBaseCtrl::OnMouseMove();
    // Dragging only counts while the owner holds the capture and the left button is held. mDecided
    // is raised only when the value actually changes.
    if (mpOwner->IsCapture() && LButtonHeld()) {
        const int32_t v = CalcScrollPos(MouseX(), MouseY());
        if (v != mValue) {
            mValue = v;
            mDecided = 1;
        }
    }
    // Returns true whatever the base returned.
    return true;
}
