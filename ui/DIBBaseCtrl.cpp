/*
 * Implements the base control. Initialize takes the parts image from the sprite cache and copies a
 * CtrlInfo record. Each frame, Move dispatches key or mouse input to the handlers, which change
 * the focus, the owner's capture flag and the drawn state. A click is kept in mClicked and becomes
 * the one-frame mDecided flag on the next Move. Key navigation and mouse hits do not take focus
 * themselves: they ask the owner through SetReqForcus, and the owner applies the request later.
 * Save, Load and RecordSize share one field list, which is run through a sizer, a writer or a
 * reader.
 */
#include "ui/DIBBaseCtrl.h"

#include <cstring>

#include "base/MainWindow.h"
#include "base/Record.h"
#include "base/Trace.h"
#include "graphics/image/DIBImage.h"
#include "graphics/sprite/DIBSprite.h"
#include "graphics/sprite/SpriteCache.h"
#include "input/Input.h"
#include "platform/Sjis.h"
#include "present/DIBScreenBuffer.h"
#include "resources/FileJoin.h"
#include "ui/BaseGame.h"

namespace {

// Both helpers reach their objects through the main window, and the callers below treat a null
// result as no input or no cache.
CInput* Input() { return gpMainWindow->GetInput(); }
CSpriteCache* Cache() { return gpMainWindow->GetSpriteCache(); }

// The head of every control's record: what Load checks before it changes anything.
struct CtrlHead {
    char parts[256] = {};
    char hit[256] = {};
    int32_t type = 0;

    // One field order serves sizing, writing and reading, so the three cannot drift apart; Ok
    // reports whether every field went through.
    template <class IO>
    bool Fields(IO& io) {
        io.Chars(parts);
        io.Chars(hit);
        io.Field(type);
        return io.Ok();
    }
};

}  // namespace

CDIBBaseCtrl::CDIBBaseCtrl(CBaseGame* owner) : mpOwner(owner) {}

// The qualified call names this class's Release explicitly; in a destructor a subclass's override
// would not run anyway.
CDIBBaseCtrl::~CDIBBaseCtrl() { CDIBBaseCtrl::Release(); }

int32_t CDIBBaseCtrl::MouseX() { return Input() ? Input()->GetMouseX() : -1; }
int32_t CDIBBaseCtrl::MouseY() { return Input() ? Input()->GetMouseY() : -1; }
bool CDIBBaseCtrl::LButtonHeld() { return Input() && Input()->GetKey(kKeyLButton).held; }

bool CDIBBaseCtrl::Initialize(const CtrlInfo* info) {
    PK_TRACE();
    // A second Initialize first returns the earlier parts image to the cache, before the new image
    // is read.
    Release();
    CSpriteCache* cache = Cache();
    mpParts = cache ? cache->Read(info->partsName) : nullptr;
    if (!mpParts) {
        gpMainWindow->ErrorRead("CDIBBaseCtrl", info->partsName);
        return false;
    }
    platform::SjisCopyCut(mHitName, sizeof mHitName, info->hitName);
    mId = info->id;
    mHitNo = info->hitNo;
    mShow = info->show;
    mEnable = info->enable;
    mX = info->x;
    mY = info->y;
    mColor = info->color;
    mEnterSE = info->enterSE;
    mOncurSE = info->oncurSE;
    // Only the rows the table has: a record from a set-up file may claim more.
    mJumpRows = info->jumpRows < 0 ? 0 : info->jumpRows > kJumpRows ? kJumpRows : info->jumpRows;
    // With the clamp above, a record that claims 300 rows navigates over 256 rows and one that
    // claims -1 over none. The whole table is still copied.
    std::memcpy(mJump, info->jump, sizeof mJump);
    mCancel = info->cancel;
    // Every control starts here as the base type, and Load refuses a record whose saved type
    // differs from mType.
    mType = kCtrlBase;
    mForcus = 0;
    mDecided = 0;
    mInputEnable = 1;
    return true;
}

void CDIBBaseCtrl::Release() {
    PK_TRACE();
    if (mpParts) {
        // The image goes back to the cache only when a cache exists, but the pointer is cleared
        // either way, so a second Release does nothing.
        if (CSpriteCache* cache = Cache()) cache->Free(mpParts);
        mpParts = nullptr;
    }
}

// Self is deduced as const for the sizer and the writer and as non-const for the reader, so this
// one list serves RecordSize, Save and Load.
template <class IO, class Self>
bool CDIBBaseCtrl::Fields(IO& io, Self& self) {
    io.Field(self.mId);
    io.Field(self.mHitNo);
    io.Field(self.mShow);
    io.Field(self.mEnable);
    io.Field(self.mX);
    io.Field(self.mY);
    io.Field(self.mColor);
    io.Field(self.mEnterSE);
    io.Field(self.mOncurSE);
    io.Field(self.mJumpRows);
    io.Field(self.mJump);
    io.Field(self.mCancel);
    io.Field(self.mInputEnable);
    return io.Ok();
}

// This is the base record only: the head's names and type, followed by Fields. A subclass adds its
// own fields through RecordSizeWith.
size_t CDIBBaseCtrl::RecordSize() const {
    RecordSizer sizer;
    CtrlHead head;
    head.Fields(sizer);
    Fields(sizer, *this);
    return sizer.Size();
}

uint8_t* CDIBBaseCtrl::Save(uint8_t* dest, size_t room) const {
    PK_TRACE();
    CtrlHead head;
    // Without a parts image the saved name stays empty, and Load then keeps whatever image the
    // control has.
    if (mpParts) platform::SjisCopyCut(head.parts, sizeof head.parts, mpParts->GetName());
    platform::SjisCopyCut(head.hit, sizeof head.hit, mHitName);
    head.type = mType;
    RecordWriter w(dest, room);
    // The result is null when any field does not fit in `room`; otherwise it is the address just
    // past the record.
    return head.Fields(w) && Fields(w, *this) ? w.End() : nullptr;
}

const uint8_t* CDIBBaseCtrl::Load(const uint8_t* src, size_t size) {
    PK_TRACE();
    // The whole record, the control type's fields included, is there before anything changes.
    if (!src || size < RecordSize()) return nullptr;
    RecordReader r(src, size);
    CtrlHead head;
    // A record saved from another control type is refused before any name is copied.
    if (!head.Fields(r) || head.type != mType) return nullptr;
    // The names come from a save file: the reader cut them to 255 bytes, which may split a character.
    char parts[sizeof head.parts];
    platform::SjisCopyCut(parts, sizeof parts, head.parts);
    platform::SjisCopyCut(mHitName, sizeof mHitName, head.hit);
    // An empty saved name keeps the current image. A name that cannot be read also keeps it,
    // because SetParts leaves the old image in place on failure.
    if (parts[0]) SetParts(parts);
    if (!Fields(r, *this)) return nullptr;
    // The row count comes from the file, so it is checked again: an out-of-range value such as 300
    // becomes one row, and navigation stays inside the table.
    if (mJumpRows < 0 || mJumpRows > kJumpRows) mJumpRows = 1;
    mRedraw = 1;
    return r.End();
}

bool CDIBBaseCtrl::IsHit() {
    PK_TRACE();
    // With a hit-map name, the control is hit when the map number under the pointer equals mHitNo.
    // Without a name, only a hit number of -1 counts, and then it counts everywhere.
    if (mHitName[0]) {
        CInput* in = Input();
        return in && in->GetHitMapNo(mHitName) == mHitNo;
    }
    return mHitNo == -1;
}

bool CDIBBaseCtrl::IsHitQuad(const DIBVERTEX& v) const {
    const int32_t mx = MouseX(), my = MouseY();
    // The bounding box starts at corner 0 and grows over the four corners in the loop.
    int32_t minX = v.dst[0].x, maxX = v.dst[0].x, minY = v.dst[0].y, maxY = v.dst[0].y;
    bool inside = true;
    for (int k = 0; k < 4; ++k) {
        const auto& a = v.dst[k];
        const auto& b = v.dst[(k + 1) % 4];
        // This is the cross product of edge a→b with the pointer. A positive value puts the
        // pointer outside that edge for the corners' winding, and zero (on the edge) counts as
        // inside. The 64-bit products keep large coordinates from overflowing.
        const int64_t cross = static_cast<int64_t>(b.y - a.y) * (mx - a.x) - static_cast<int64_t>(b.x - a.x) * (my - a.y);
        if (cross > 0) inside = false;
        minX = std::min<int32_t>(minX, a.x);
        maxX = std::max<int32_t>(maxX, a.x);
        minY = std::min<int32_t>(minY, a.y);
        maxY = std::max<int32_t>(maxY, a.y);
    }
    // A degenerate (one pixel wide) shape would otherwise hit along its whole line.
    if (mx < minX || mx > maxX || my < minY || my > maxY) inside = false;
    // As in IsHit, a hit number of -1 makes every point a hit.
    return inside || mHitNo == -1;
}

bool CDIBBaseCtrl::HasCell(int32_t cell) const {
    return mpParts && cell >= 0 && cell < mpParts->GetCellCount();
}

bool CDIBBaseCtrl::CellRect(const CDIBSprite* sprite, int32_t cell, int32_t& x, int32_t& y, int32_t& w, int32_t& h) {
    const int16_t* c = sprite ? sprite->GetCell(cell) : nullptr;
    if (!c) return false;
    x = c[0];
    y = c[1];
    w = c[2];
    h = c[3];
    return true;
}

bool CDIBBaseCtrl::SetParts(const char* name) {
    PK_TRACE();
    CSpriteCache* cache = Cache();
    if (!cache) return false;
    // The new image first: on failure the control keeps the one it has.
    CDIBSprite* parts = cache->Read(name);
    if (!parts) return false;
    if (mpParts) cache->Free(mpParts);
    mpParts = parts;
    mRedraw = 1;
    return true;
}

bool CDIBBaseCtrl::SetHitFName(const char* name) {
    PK_TRACE();
    // A null name clears the hit name, and IsHit then depends only on whether mHitNo is -1.
    platform::SjisCopyCut(mHitName, sizeof mHitName, name ? name : "");
    CFileJoin* data = gpMainWindow->GetFileJoin(kArcDATA);
    // The entry is opened only to check that it exists, then closed at once.
    if (!data || !data->Open(mHitName)) return false;
    data->Close();
    return true;
}

void CDIBBaseCtrl::SetShow(bool show) {
    mShow = show ? 1 : 0;
    mRedraw = 1;
}

void CDIBBaseCtrl::SetEnable(bool enable) {
    PK_TRACE();
    // Capture is released only when the enabled flag really changes on a focused control. Only a
    // focused control takes the capture in the handlers below.
    if ((mEnable != 0) != enable) {
        if (mForcus) mpOwner->SetCapture(false);
        mEnable = enable ? 1 : 0;
    }
    mRedraw = 1;
    // The drawn state is recomputed whether or not the flag changed.
    mState = mForcus ? FocusState() : RestState();
}

void CDIBBaseCtrl::SetPos(int32_t x, int32_t y) {
    mX = x;
    mY = y;
    mRedraw = 1;
}

void CDIBBaseCtrl::SetColor(uint32_t color) {
    mColor = color;
    mRedraw = 1;
}

int32_t CDIBBaseCtrl::GetJumpToCtrlID(int32_t direction) const {
    if (direction < 0 || direction >= kJumpDirs) return -1;
    // Rows are tried in order, and the first row whose target exists and is shown wins. With up =
    // 3 in row 0 (hidden) and up = 5 in row 1 (shown), the result is 5.
    for (int32_t row = 0; row < mJumpRows; ++row) {
        const int32_t id = mJump[row][direction];
        const CDIBBaseCtrl* target = mpOwner->GetCtrl(id);
        if (target && target->IsShow()) return id;
    }
    return -1;
}

int32_t CDIBBaseCtrl::GetJumpCtrlID(int32_t row, int32_t direction) const {
    // Unlike GetJumpToCtrlID, this reads any of the 256 rows, not only the used ones, and does not
    // look up the target.
    if (row < 0 || row >= kJumpRows || direction < 0 || direction >= kJumpDirs) return -1;
    return mJump[row][direction];
}

void CDIBBaseCtrl::Move() {
    PK_TRACE();
    // A click from last frame's handlers becomes mDecided for exactly this frame, and no input is
    // read in that frame. The next Move clears mDecided again.
    if (mClicked) {
        mDecided = 1;
        mClicked = 0;
        return;
    }
    mDecided = 0;
    if (!mShow) return;
    if (!mInputEnable) {
        OnLockInput();
        return;
    }
    CInput* in = Input();
    if (!in) return;
    // While the owner is captured, only the focused control reads input. Type 0 dispatches key
    // input and 1 mouse input; any other value dispatches nothing but is still recorded.
    if (!mpOwner->IsCapture() || mForcus) {
        const int32_t type = in->GetInputType();
        if (type == 0) OnKeyInput();
        else if (type == 1) OnMouseInput();
        mLastInputType = type;
    }
}

void CDIBBaseCtrl::Draw(CDIBImage* target, bool force) {
    if (mRedraw || force) Blt(target);
    mRedraw = 0;
}

void CDIBBaseCtrl::AddPlaces(CDIBImage* image, std::initializer_list<const DIBVERTEX*> vertices) {
    // Without an image the places go straight to the screen, redraw or not.
    CDIBScreenBuffer* screen = !image ? gpMainWindow->GetScreenBuffer() : nullptr;
    if (image ? !mRedraw : !screen) return;
    auto add = [&] {
        for (const DIBVERTEX* v : vertices) {
            if (image) image->AddRGN(*v);
            else screen->AddDirtyQuad(*v);
        }
    };
    // The old places are added first. For a shown control, UpdateVertex then recomputes the
    // vertices and the new places are added, so both the erased area and the drawn area are
    // covered.
    add();
    if (mShow) {
        UpdateVertex();
        add();
    }
}

bool CDIBBaseCtrl::OnGetForcus() {
    PK_TRACE();
    // Focus cannot move while the owner is captured, and a call on an already focused control
    // returns false.
    if (mForcus || mpOwner->IsCapture()) return false;
    mForcus = 1;
    mRedraw = 1;
    mState = FocusState();
    // The cursor sound (system sound 2) is skipped while a click is pending.
    if (!mClicked && mOncurSE && gpMainWindow) gpMainWindow->PlaySysSE(2);
    return true;
}

bool CDIBBaseCtrl::OnKillForcus() {
    PK_TRACE();
    // A control cannot lose focus while the owner is captured, so callers release the capture
    // first, as OnMouseLBtnUp does.
    if (!mForcus || mpOwner->IsCapture()) return false;
    mForcus = 0;
    mRedraw = 1;
    mState = RestState();
    return true;
}

bool CDIBBaseCtrl::OnKeyInput() {
    PK_TRACE();
    CInput* in = Input();
    if (!in) return false;
    // At most one event is handled per frame, in this order: Enter press, Enter release, then the
    // held repeat of the arrows and Tab.
    if (in->GetKey(kKeyEnter).downEdge) return OnKeyEnterDown();
    if (in->GetKey(kKeyEnter).upEdge) return OnKeyEnterUp();
    if (in->GetKey(kKeyUp).repeat) return OnKeyUpBtn();
    if (in->GetKey(kKeyDown).repeat) return OnKeyDownBtn();
    if (in->GetKey(kKeyLeft).repeat) return OnKeyLeftBtn();
    if (in->GetKey(kKeyRight).repeat) return OnKeyRightBtn();
    if (in->GetKey(kKeyTab).repeat) return OnKeyTabBtn();
    return false;
}

bool CDIBBaseCtrl::OnMouseInput() {
    PK_TRACE();
    CInput* in = Input();
    if (!in) return false;
    if (in->GetKey(kKeyLButton).downEdge) return OnMouseLBtnDown();
    if (in->GetKey(kKeyLButton).upEdge) return OnMouseLBtnUp();
    if (in->IsMouseActive()) return OnMouseMove();
    return false;
}

bool CDIBBaseCtrl::OnChangeInputType() {
    // Focus is dropped directly, after any capture is released, without going through
    // OnKillForcus's checks.
    if (mpOwner->IsCapture()) mpOwner->SetCapture(false);
    mForcus = 0;
    mRedraw = 1;
    mState = RestState();
    return true;
}

void CDIBBaseCtrl::PlayEnterSE() const {
    // Plays system sound 0 for a cancel control and 1 for any other.
    if (mEnterSE && gpMainWindow) gpMainWindow->PlaySysSE(mCancel ? 0 : 1);
}

bool CDIBBaseCtrl::OnKeyEnterDown() {
    PK_TRACE();
    if (!mEnable || !mForcus) return false;
    // The press captures the owner, so until the release only this focused control reads input in
    // Move.
    mpOwner->SetCapture(true);
    mRedraw = 1;
    mState = PressState();
    return true;
}

bool CDIBBaseCtrl::OnKeyEnterUp() {
    PK_TRACE();
    if (!mEnable || !mForcus) return false;
    PlayEnterSE();
    mpOwner->SetCapture(false);
    mClicked = 1;
    mRedraw = 1;
    mState = FocusState();
    return true;
}

bool CDIBBaseCtrl::OnKeyJump(int32_t direction) {
    PK_TRACE();
    if (!mForcus) return false;
    const int32_t target = GetJumpToCtrlID(direction);
    if (target == -1) return false;
    // Focus is dropped here and the target only requested; the owner gives the target focus when
    // it applies the request.
    OnKillForcus();
    mpOwner->SetReqForcus(target);
    return true;
}

bool CDIBBaseCtrl::OnMouseLBtnDown() {
    PK_TRACE();
    // A press counts only on an enabled, focused control under the pointer; the focus itself comes
    // from a request made by OnMouseMove.
    if (!mEnable || !mForcus || !IsHit()) return false;
    mpOwner->SetCapture(true);
    mRedraw = 1;
    mState = PressState();
    return true;
}

bool CDIBBaseCtrl::OnMouseLBtnUp() {
    PK_TRACE();
    if (!mEnable) return false;
    const bool hit = IsHit();
    // A release over the focused control is a click, and a release elsewhere only frees the
    // capture. Either way, capture is released before OnKillForcus, which would refuse while the
    // owner is captured.
    if (hit && mForcus) {
        PlayEnterSE();
        mClicked = 1;
        mpOwner->SetCapture(false);
    } else if (mForcus) {
        mpOwner->SetCapture(false);
    }
    OnKillForcus();
    // Focus is requested again when the pointer is still over the control, so a clicked control is
    // focused again once the owner applies the request.
    if (hit) mpOwner->SetReqForcus(mId);
    return true;
}

bool CDIBBaseCtrl::OnMouseMove() {
    PK_TRACE();
    bool captured = false;
    if (mpOwner->IsCapture()) {
        // While captured with the button held, the state follows the pointer: pressed while over
        // the control, resting when dragged off it.
        if (LButtonHeld()) {
            mRedraw = 1;
            mState = DragState(IsHit());
            return true;
        }
        if (mForcus) mpOwner->SetCapture(false);
        captured = true;
    }
    if (IsHit()) {
        // After such a release, focus is dropped and requested again, so the state passes through
        // OnKillForcus and then OnGetForcus.
        if (captured) OnKillForcus();
        mpOwner->SetReqForcus(mId);
    } else {
        OnKillForcus();
    }
    return true;
}
