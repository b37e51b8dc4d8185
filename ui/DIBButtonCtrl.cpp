/*
 * Gives push buttons a drawn state with caption support. Initialize copies five cell indices and
 * the blend flag from the CtrlInfo and picks the rest state. UpdateVertex and Blt then draw
 * mCells[mState] from the parts image. Once InitCaption has built a private caption sprite, they
 * switch to it and draw cell mState of that sprite instead. Save, Load and RecordSize share one
 * Fields list. ResCaption and both SetCaption overloads paint into the caption sprite and only
 * mark the control for redraw.
 */
#include "ui/DIBButtonCtrl.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "base/MainWindow.h"
#include "base/Trace.h"
#include "graphics/sprite/DIBSprite.h"
#include "graphics/sprite/SpriteCache.h"
#include "ui/BaseGame.h"

// Qualified call, so this class's Release runs from the destructor and frees the caption.
CDIBButtonCtrl::~CDIBButtonCtrl() { CDIBButtonCtrl::Release(); }

bool CDIBButtonCtrl::Initialize(const CtrlInfo* info) {
    PK_TRACE();
    if (!CDIBBaseCtrl::Initialize(info)) return false;
    mType = kCtrlButton;
    // Copies exactly sizeof mCells bytes, five int32_t values, one per button state.
    std::memcpy(mCells, info->cells, sizeof mCells);
    mBlend = info->blend;
    mRedraw = 1;
    mState = RestState();
    UpdateVertex();
    return true;
}

void CDIBButtonCtrl::Release() {
    PK_TRACE();
    // The caption is returned to the window's sprite cache when one exists. The pointer is cleared
    // either way, so a second Release does nothing here.
    if (mpCaption) {
        if (gpMainWindow->GetSpriteCache()) gpMainWindow->GetSpriteCache()->Free(mpCaption);
        mpCaption = nullptr;
    }
    CDIBBaseCtrl::Release();
}

// One field list drives sizing, saving and loading. The order cells, state, blend is the record
// layout after the base's part.
template <class IO, class Self>
bool CDIBButtonCtrl::Fields(IO& io, Self& self) {
    io.Field(self.mCells);
    io.Field(self.mState);
    io.Field(self.mBlend);
    return io.Ok();
}

size_t CDIBButtonCtrl::RecordSize() const {
    return RecordSizeWith([this](auto& io) { return Fields(io, *this); });
}

uint8_t* CDIBButtonCtrl::Save(uint8_t* dest, size_t room) const {
    return SaveWith(dest, room, [this](auto& io) { return Fields(io, *this); });
}

const uint8_t* CDIBButtonCtrl::Load(const uint8_t* src, size_t size) {
    PK_TRACE();
    const uint8_t* end = LoadWith(src, size, [this](auto& io) { return Fields(io, *this); });
    if (!end) return nullptr;
    // mState indexes mCells[5] and the caption's five cells, so a loaded value outside 0..4 falls
    // back to the rest state.
    if (mState < 0 || mState > 4) mState = RestState();
    UpdateVertex();
    return end;
}

bool CDIBButtonCtrl::IsHit() {
    // A named hit area takes precedence. Otherwise the drawn quad of the current cell is the hit
    // area.
    if (mHitName[0]) return CDIBBaseCtrl::IsHit();
    return IsHitQuad(mVertex);
}

void CDIBButtonCtrl::UpdateVertex() {
    PK_TRACE();
    CDIBSprite* sprite = mpCaption ? mpCaption : mpParts;
    // Caption cells are laid out one per state, so the state itself is the cell number. The parts
    // image needs the state's mapped cell.
    const int32_t cell = mpCaption ? mState : mCells[mState];
    if (!sprite || cell < 0 || cell >= sprite->GetCellCount()) {
        // A parts image with fewer cells than the states ask for draws nothing.
        std::memset(&mVertex, 0, sizeof mVertex);
        return;
    }
    sprite->SetVertex(&mVertex, cell, mX, mY, mColor);
}

void CDIBButtonCtrl::UpdateRGN(CDIBImage* image) { AddPlaces(image, {&mVertex}); }

void CDIBButtonCtrl::Blt(CDIBImage* target) {
    PK_TRACE();
    CDIBSprite* sprite = mpCaption ? mpCaption : mpParts;
    const int32_t cell = mpCaption ? mState : mCells[mState];
    if (!mShow || !sprite || !target || cell < 0 || cell >= sprite->GetCellCount()) return;
    // mBlend picks alpha blending or a plain copy. It is set from CtrlInfo or restored by Load.
    if (mBlend) sprite->StretchBltBlend(target, mVertex, false);
    else sprite->StretchBltCopy(target, mVertex, false);
}

bool CDIBButtonCtrl::CaptionCell(int32_t state, int32_t& x, int32_t& y) const {
    // Fails when no caption exists yet or the state has no band. In that case both SetCaption
    // overloads do nothing.
    if (!mpCaption || state < 0 || state > 4 || state >= mpCaption->GetCellCount()) return false;
    int32_t w, h;
    return CellRect(mpCaption, state, x, y, w, h);
}

bool CDIBButtonCtrl::InitCaption() {
    PK_TRACE();
    CSpriteCache* cache = gpMainWindow->GetSpriteCache();
    if (!cache || !mpParts) return false;
    if (mpCaption) {
        cache->Free(mpCaption);
        mpCaption = nullptr;
    }
    int32_t width = 0, height = 0;
    // Widths and heights per state are kept so the second loop can describe each band without
    // asking the parts image again.
    int32_t cw[5] = {}, ch[5] = {};
    for (int32_t s = 0; s < 5; ++s) {
        int32_t x, y;
        CellRect(mpParts, mCells[s], x, y, cw[s], ch[s]);
        // The caption is as wide as the widest state cell and as tall as all five stacked. For
        // example, five 80×20 cells give an 80×100 sprite.
        width = std::max(width, cw[s]);
        height += ch[s];
    }
    auto* caption = new CDIBSprite;
    // A zero size is raised to 1 so Create is never asked for an empty picture. The sprite gets
    // five cells of six values each.
    if (!caption->Create(width > 0 ? width : 1, height > 0 ? height : 1) || !caption->InitSprtInfo(5, 6)) {
        delete caption;
        return false;
    }
    caption->FillFull(0);
    int32_t top = 0;
    for (int32_t s = 0; s < 5; ++s) {
        int16_t* cell = caption->GetCell(s);
        // Each band starts at x 0 and y top. With 20-pixel cells, state 2 starts at y 40.
        const int16_t values[6] = {0, static_cast<int16_t>(top), static_cast<int16_t>(cw[s]), static_cast<int16_t>(ch[s]), 0, 0};
        std::memcpy(cell, values, sizeof values);
        top += ch[s];
    }
    char name[32];
    // The name is built from the sprite's address, giving the cache a key tied to this allocation.
    std::snprintf(name, sizeof name, "PK%08x", static_cast<unsigned>(reinterpret_cast<uintptr_t>(caption)));
    caption->SetName(name);
    // If the cache refuses it the sprite is deleted here, and mpCaption stays null.
    if (!cache->Add(caption)) {
        delete caption;
        return false;
    }
    mpCaption = caption;
    // Fills the new bands from the parts image, then UpdateVertex makes drawing use the caption.
    ResCaption();
    UpdateVertex();
    return true;
}

void CDIBButtonCtrl::ResCaption() {
    PK_TRACE();
    if (!mpCaption || !mpParts) return;
    for (int32_t s = 0; s < 5; ++s) {
        int32_t sx, sy, w, h, dx, dy;
        // A state whose parts cell or caption band cannot be found is skipped. Its band keeps the
        // zero fill or whatever was drawn there.
        if (!CellRect(mpParts, mCells[s], sx, sy, w, h) || !CaptionCell(s, dx, dy)) continue;
        mpParts->Copy(mpCaption, dx, dy, sx, sy, w, h);
    }
    mRedraw = 1;
}

void CDIBButtonCtrl::SetCaption(int32_t state, const char* face, int32_t height, int32_t weight, int32_t x, int32_t y,
                                uint32_t color, const char* text, bool glyph) {
    PK_TRACE();
    int32_t cx, cy;
    if (!CaptionCell(state, cx, cy)) return;
    mpCaption->BeginDrawString(face, height, weight, false, false, false, 0);
    // Text coordinates are relative to the state's band, so (x, y) is added to the band's
    // top-left.
    if (glyph) mpCaption->DrawString(cx + x, cy + y, color, text);
    else mpCaption->DrawString2(cx + x, cy + y, color, text);
    mpCaption->EndDrawString();
    mRedraw = 1;
}

void CDIBButtonCtrl::SetCaption(int32_t state, CDIBImage* image, const DIBVERTEX& vertex) {
    PK_TRACE();
    int32_t cx, cy;
    if (!image || !CaptionCell(state, cx, cy)) return;
    DIBVERTEX v = vertex;
    for (auto& c : v.dst) {
        // Each destination corner is moved into the state's band and narrowed to int16_t. For
        // example, state 1 with 20-pixel bands turns dst y 5 into 25.
        c.x = static_cast<int16_t>(c.x + cx);
        c.y = static_cast<int16_t>(c.y + cy);
    }
    image->StretchBltBlend(mpCaption, v, false);
    mRedraw = 1;
}
