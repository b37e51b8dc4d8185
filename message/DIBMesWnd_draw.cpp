// CDIBMesWnd: the pictures. Characters are drawn into a text image, baked
// against the window base; the window image is the base with the text
// blended in; the open/close motion slides and fades it with its buttons
// and name plate; the click-wait mark pulses.
#include <algorithm>
#include <cmath>
#include <initializer_list>

#include "base/MainWindow.h"
#include "base/Trace.h"
#include "graphics/image/DIBImage.h"
#include "graphics/sprite/DIBSprite.h"
#include "message/DIBMesWnd.h"
#include "present/DIBScreenBuffer.h"
#include "save/SaveData.h"
#include "ui/DIBBaseCtrl.h"

namespace {

// A rectangle in a sprite's pixels: left, top, width and height.
struct Cell {
    int32_t x = 0, y = 0, w = 0, h = 0;
};

// Cell `n` of `sprite`, limited to the sprite's pixels; false without one.
bool GetCellRect(const CDIBSprite* sprite, int32_t n, Cell& cell) {
    const int16_t* c = sprite ? sprite->GetCell(n) : nullptr;
    if (!c) return false;
    // The cell's four numbers are left, top, width and height; a negative origin moves to 0 and
    // the far edges stop at the sprite's size, so a cell at x = -4 with width 10 on a 100-pixel
    // sprite becomes x = 0, width 6.
    const int32_t x = std::max<int32_t>(c[0], 0), y = std::max<int32_t>(c[1], 0);
    cell.x = x;
    cell.y = y;
    cell.w = std::min<int32_t>(c[0] + c[2], sprite->GetWidth()) - x;
    cell.h = std::min<int32_t>(c[1] + c[3], sprite->GetHeight()) - y;
    return cell.w > 0 && cell.h > 0;
}

// A zeroed vertex fails this test, so a cleared name or wait vertex is neither drawn nor marked
// for repainting.
bool HasPlace(const DIBVERTEX& v) { return v.dst[2].x > v.dst[0].x && v.dst[2].y > v.dst[0].y; }

}  // namespace

int32_t CDIBMesWnd::MotionStep() const {
    // Only the window's motion follows the effect speed (0 half, 1 to 3 times).
    CSaveData* save = gpMainWindow->GetSaveData();
    const int32_t speed = std::clamp(save ? save->ConfigExt().frameSpeed : 1, 0, 3);
    const int32_t frame = gpMainWindow->GetFrameStep();
    // With a frame step of 16 ms, speed 0 gives 8 and speed 3 gives 48; without save data the
    // speed is 1.
    return speed < 1 ? frame / 2 : frame * speed;
}

void CDIBMesWnd::MoveOpenClose() {
    PK_TRACE();
    if (!mMoving) return;
    CSaveData* save = gpMainWindow->GetSaveData();
    const bool noneEffect = save && save->ConfigExt().noneEffect;
    // A motion of 1 ms or less has no middle: it is at its end at once.
    if (mSkip || mAdvance || mCtrl || mShift || noneEffect || mDuration <= 1) mElapsed = std::max(mDuration, 0);
    if (mElapsed < mDuration) {
        // The sum is taken in 64 bits and stops at mDuration, so the last step lands on the end
        // exactly and the next call takes the finishing branch.
        mElapsed = static_cast<int32_t>(std::min<int64_t>(int64_t{mElapsed} + MotionStep(), mDuration));
        UpdateMotion();
        return;
    }
    // Buttons take input only once the opening has finished.
    if (mOpen) SetAllCtrlInput(true);
    mMoving = false;
    if (!mOpen) mNameNo = mShownNameNo = -1;
    // Called after mMoving is cleared so that the end position and alpha are set.
    UpdateMotion();
    // A window always opens empty.
    ClearText(true);
    UpdateWndImage(true);
}

void CDIBMesWnd::UpdateMotion() {
    const MesWndSetup& s = Setup();
    const int64_t d = mDuration, e = std::clamp<int64_t>(mElapsed, 0, std::max<int64_t>(d, 0)), slide = s.slide;
    const int64_t half = d / 2;
    int64_t offset = 0, alpha = 0;
    // A duration of 1 gives half = 0, which the formulas below would divide by, so such a motion
    // is put straight at its end state.
    if (d <= 1 || half <= 0) {
        offset = mOpen ? 0 : slide;
        alpha = mOpen ? 255 : 0;
    } else if (mOpen) {
        // Opening with d = 400 and slide = 40: at e = 100 the offset is 30 and alpha 0; at e = 300
        // the offset is 10 and alpha 100 * 255 / 200 = 127. The window slides in unseen for the
        // first half and fades in over the second.
        offset = slide - e * slide / d;
        alpha = e < half ? 0 : (e - half) * 255 / half;
    } else {
        // Closing runs the other way: at e = 100 the offset is 10 and alpha 255 - 127 = 128, and
        // alpha reaches 0 at the half while the slide goes on.
        offset = e * slide / d;
        alpha = e <= half ? 255 - e * 255 / half : 0;
    }
    mOffset = static_cast<int32_t>(std::clamp<int64_t>(offset, -0x4000, 0x4000));
    // The alpha goes in the top byte over white, so the colour only fades and never tints.
    mColor = static_cast<uint32_t>(std::clamp<int64_t>(alpha, 0, 255)) << 24 | 0xFFFFFFu;
    for (int32_t id = 0; id < MesWndSetup::kButtons; ++id) {
        CDIBBaseCtrl* c = GetCtrl(id);
        if (!c) continue;
        // Each button keeps its set-up place and moves by the same offset as the window.
        c->SetPos(mBtnPos[id][0], mBtnPos[id][1] + mOffset);
        c->SetColor(mColor);
        c->UpdateVertex();
    }
    UpdateWndImageVB();
    UpdataNameVB();
    // Draw and LookSignature show nothing until this has run once.
    mLaidOut = true;
}

void CDIBMesWnd::UpdateWndImageVB() {
    const MesWndSetup& s = Setup();
    Cell base;
    if (!mpWndImage || !GetCellRect(mpParts, 0, base)) return;
    // The quad takes its size from cell 0 of the parts sprite, which is the window base the window
    // image is built from.
    mpWndImage->SetVertex(&mWndVertex, s.wndPos[0], s.wndPos[1] + mOffset, 0, 0, base.w, base.h, mColor);
}

void CDIBMesWnd::UpdataNameVB() {
    const MesWndSetup& s = Setup();
    mNameVertex = DIBVERTEX{};
    if (mShownNameNo < 0 || !mpName || !mpName->GetCell(mShownNameNo)) return;
    mpName->SetVertex(&mNameVertex, mShownNameNo, s.namePos[0], s.namePos[1] + mOffset, mColor);
}

void CDIBMesWnd::MoveWaitAnime() {
    mWaitVertex = DIBVERTEX{};
    if (!mWaitIconShown) {
        mWaitClock = 0;
        return;
    }
    mWaitClock = static_cast<int32_t>((int64_t{mWaitClock} + gpMainWindow->GetFrameStep()) % 1000);
    // Single precision: at 500 ms the sine is exactly 1 and the mark is 10 pixels larger.
    const float wave = 10.0f * std::sin(static_cast<float>(mWaitClock) * 0.0031415927f);
    const int32_t g = static_cast<int32_t>(wave);
    const MesWndSetup& s = Setup();
    Cell mark;
    if (!GetCellRect(mpParts, s.waitCell, mark)) return;
    // The mark grows about its centre: with g = 7 it moves 3 pixels up and left and grows by 7, so
    // 4 of the growth falls right and below.
    mpParts->SetStretchVertex(&mWaitVertex, s.waitCell, s.waitX - g / 2, s.waitY - g / 2, mark.w + g, mark.h + g,
                              0xFFFFFFFFu);
}

void CDIBMesWnd::ClearImage(CDIBImage* image) {
    if (!image || !image->GetRGN()) return;
    const RgnRect box = image->GetRGN()->Bounds();
    // Only the bounding box of what was drawn is filled with 0, and then the region is emptied.
    if (!box.IsEmpty()) image->FillBox(0, box.left, box.top, box.right - box.left, box.bottom - box.top);
    image->ClearRGN();
}

void CDIBMesWnd::ClearText(bool both) {
    for (int32_t i = 0; i < 2; ++i) {
        if (both || i == mCurText) ClearImage(mpTextImage[i]);
    }
    // Pending rectangles belong to the text that has just been cleared, so they go too.
    mFresh.Clear();
}

bool CDIBMesWnd::PrepareBlock(int32_t size) {
    if (mpBlock->GetWidth() >= size && mpBlock->GetHeight() >= size) return true;
    mpBlock->Release();
    // A new block loses its font, so the key is spoiled and the next character selects it again.
    mFontKey[0] = -1;
    mFontOk = false;
    // Some room above the size asked for, so that sizes a little larger do not make it again.
    return mpBlock->Create(size + 8, size + 8);
}

void CDIBMesWnd::UpdateTextImage(int32_t first, int32_t count, bool clear) {
    PK_TRACE();
    // Each character is drawn into a scratch block that is first filled with the window base under
    // it. The block is then compared with the base, and only the pixels that changed go into the
    // text image.
    CDIBImage* text = mpTextImage[mCurText];
    Cell base;
    if (!text || !mpBlock || !GetCellRect(mpParts, 0, base)) return;
    if (clear) ClearImage(text);
    const MesTextSettings& ts = mText.Settings();
    const int64_t width = text->GetWidth(), height = text->GetHeight();
    for (int32_t i = std::max(first, 0); i < first + count && i < kPutRecords; ++i) {
        const PutRecord& r = mpPut[i];
        // A size that cannot be rasterised, or larger than the text image, draws nothing.
        if (r.kind != PUT_WORD || r.size <= 0 || r.size > height) continue;
        const int32_t c = r.size + 2;
        // The record's x and y are in window-base coordinates, and bx and by are the same place in
        // the text image, which begins at the text area's left and top.
        const int64_t bx = int64_t{r.x} - ts.left, by = int64_t{r.y} - ts.top;
        // The block, clipped to the text image and, for its reads of the window base, to cell 0.
        const int64_t u0 = std::max<int64_t>({0, -bx, -int64_t{r.x}});
        const int64_t v0 = std::max<int64_t>({0, -by, -int64_t{r.y}});
        const int64_t u1 = std::min<int64_t>({c, width - bx, int64_t{base.w} - r.x});
        const int64_t v1 = std::min<int64_t>({c, height - by, int64_t{base.h} - r.y});
        if (u1 <= u0 || v1 <= v0 || !PrepareBlock(c)) continue;
        auto basePixel = [&](int64_t u, int64_t v) {
            return mpParts->At(static_cast<int32_t>(base.x + r.x + u), static_cast<int32_t>(base.y + r.y + v));
        };
        for (int64_t v = v0; v < v1; ++v) {
            for (int64_t u = u0; u < u1; ++u) mpBlock->At(static_cast<int32_t>(u), static_cast<int32_t>(v)) = basePixel(u, v);
        }

        if (r.bytes[0] == 0x01) {
            // A picture-font glyph; numbers beyond the font's cells draw nothing.
            const int32_t cell = r.bytes[1] - 1;
            if (mpGlyph && cell >= 0 && mpGlyph->GetCell(cell)) {
                DIBVERTEX v;
                if (r.shadow) {
                    // The shadow goes on first, two pixels right and down of the glyph, so the
                    // glyph covers it.
                    mpGlyph->SetStretchVertex(&v, cell, 3, 3, r.size, r.size, r.shadowColor);
                    mpGlyph->StretchBltBlend(mpBlock, v, false);
                }
                mpGlyph->SetStretchVertex(&v, cell, 1, 1, r.size, r.size, r.color);
                mpGlyph->StretchBltBlend(mpBlock, v, false);
            }
        } else {
            const int32_t weight = r.bold ? 700 : 400;
            // The font is selected again only when face, size or weight differ from the last
            // character.
            if (mFontKey[0] != r.fontIndex || mFontKey[1] != r.size || mFontKey[2] != weight) {
                mFontOk = mpBlock->BeginDrawString(CMesTextBuffer::GetFontFace(r.fontIndex), r.size, weight, false,
                                                   false, false, 0);
                mFontKey[0] = r.fontIndex;
                mFontKey[1] = r.size;
                mFontKey[2] = weight;
            }
            // A single-byte unit has bytes[1] of 0, so the string ends after one character.
            const char unit[3] = {static_cast<char>(r.bytes[0]), static_cast<char>(r.bytes[1]), 0};
            if (mFontOk && r.shadow) mpBlock->DrawStringS(0, 0, 2, 2, r.color, r.shadowColor, unit, 50, 250);
            else if (mFontOk) mpBlock->DrawString(0, 0, r.color, unit, 50, 250);
        }

        // What the character changed becomes opaque; the rest of the block is transparent.
        for (int64_t v = v0; v < v1; ++v) {
            for (int64_t u = u0; u < u1; ++u) {
                const uint32_t p = mpBlock->At(static_cast<int32_t>(u), static_cast<int32_t>(v));
                const uint32_t b = basePixel(u, v);
                text->At(static_cast<int32_t>(bx + u), static_cast<int32_t>(by + v)) =
                    ((p ^ b) & 0xFFFFFFu) != 0 ? (p | 0xFF000000u) : 0u;
            }
        }
        const RgnRect placed{static_cast<int32_t>(bx + u0), static_cast<int32_t>(by + v0), static_cast<int32_t>(bx + u1),
                             static_cast<int32_t>(by + v1)};
        // The region serves full redraws and clearing, and mFresh serves the next partial update.
        text->AddRGN(placed);
        mFresh.AddRect(placed);
    }
}

void CDIBMesWnd::UpdateWndImage(bool full) {
    PK_TRACE();
    CDIBImage* text = mpTextImage[mCurText];
    Cell base;
    if (!mpWndImage || !text || !GetCellRect(mpParts, 0, base)) return;
    // Any change raises the version, so LookSignature sees a new picture.
    if (full || !mFresh.IsEmpty()) ++mWndImageVersion;
    const MesTextSettings& ts = mText.Settings();
    const int32_t scroll = mScrollOffset;
    // The text image's place on the window image, from its top shifted by the scroll.
    auto restore = [&](const RgnRect& r) {
        const int64_t x0 = std::max<int64_t>(int64_t{ts.left} + r.left, 0);
        const int64_t y0 = std::max<int64_t>(int64_t{ts.top} + r.top - scroll, 0);
        const int64_t x1 = std::min<int64_t>(int64_t{ts.left} + r.right, base.w);
        const int64_t y1 = std::min<int64_t>(int64_t{ts.top} + r.bottom - scroll, base.h);
        if (x1 <= x0 || y1 <= y0) return;
        mpParts->Copy(mpWndImage, static_cast<int32_t>(x0), static_cast<int32_t>(y0), static_cast<int32_t>(base.x + x0),
                      static_cast<int32_t>(base.y + y0), static_cast<int32_t>(x1 - x0), static_cast<int32_t>(y1 - y0));
    };
    const std::vector<RgnRect>* rects = nullptr;
    if (full) {
        // A full update copies the whole base and then blends every rectangle the text image
        // holds.
        mpParts->Copy(mpWndImage, 0, 0, base.x, base.y, base.w, base.h);
        text->UpdateRegionData();
        rects = text->GetRegionData();
    } else {
        rects = &mFresh.Rects();
        for (const RgnRect& r : *rects) restore(r);
    }
    if (rects) {
        for (const RgnRect& r : *rects) {
            // Rows above the scroll have left the window: with scroll = 20, a rectangle over rows
            // 10 to 30 shows rows 20 to 30 at the top of the text area.
            const int32_t sy0 = std::max(r.top, scroll);
            const int32_t sy1 = std::min(r.bottom, text->GetHeight());
            if (sy1 <= sy0) continue;
            text->BltBlend(mpWndImage, ts.left + r.left, ts.top + sy0 - scroll, r.left, sy0, r.right - r.left, sy1 - sy0,
                           0xFFFFFFFFu);
        }
    }
    mFresh.Clear();
}

uint64_t CDIBMesWnd::LookSignature() const {
    // A 64-bit FNV-1a hash of everything that changes what is on screen, so that MarkRedraw can
    // tell whether a frame differs from the last one.
    uint64_t h = 14695981039346656037ull;
    const auto mix = [&h](const void* data, size_t size) {
        const auto* bytes = static_cast<const uint8_t*>(data);
        for (size_t i = 0; i < size; ++i) h = (h ^ bytes[i]) * 1099511628211ull;
    };
    const bool drawn = mShown && mLaidOut;
    mix(&drawn, sizeof drawn);
    mix(&mColor, sizeof mColor);
    mix(&mWaitIconShown, sizeof mWaitIconShown);
    mix(&mWndImageVersion, sizeof mWndImageVersion);
    for (const DIBVERTEX* v : {&mWndVertex, &mNameVertex, &mWaitVertex}) {
        for (const DIBVERTEX::Corner& c : v->dst) mix(&c, sizeof c);
        for (const DIBVERTEX::SourceCorner& c : v->src) mix(&c, sizeof c);
        mix(&v->color, sizeof v->color);
    }
    for (int32_t id = 0; id < MesWndSetup::kButtons; ++id) {
        const CDIBBaseCtrl* c = GetCtrl(id);
        if (!c) continue;
        // Button state, visibility and enable flag are widened to int so that all three hash
        // alike.
        const int32_t look[3] = {c->GetState(), c->IsShow(), c->IsEnable()};
        mix(look, sizeof look);
    }
    return h;
}

void CDIBMesWnd::MarkRedraw() {
    // A still page, or a closed window, repaints nothing: a laptop idles.
    const uint64_t look = LookSignature();
    if (look == mLastLook) return;
    mLastLook = look;
    CDIBScreenBuffer* screen = gpMainWindow->GetScreenBuffer();
    const bool drawn = mShown && mLaidOut;
    // Nothing is repainted when the window was hidden both last frame and this one.
    if (screen && (drawn || mDrawnLast)) {
        // Last frame's places first: what was drawn there must be repainted.
        for (int32_t i = 0; i < mMarkedCount; ++i) screen->AddDirtyQuad(mMarked[i]);
        for (int32_t id = 0; id < MesWndSetup::kButtons; ++id) {
            if (CDIBBaseCtrl* c = GetCtrl(id)) c->UpdateRGN(nullptr);
        }
    }
    mMarkedCount = 0;
    mDrawnLast = drawn;
    if (!drawn) return;
    // This frame's quads are kept so the next change can repaint where they were.
    for (const DIBVERTEX* v : {&mWndVertex, &mNameVertex, &mWaitVertex}) {
        if (!HasPlace(*v)) continue;
        if (screen) screen->AddDirtyQuad(*v);
        mMarked[mMarkedCount++] = *v;
    }
}

void CDIBMesWnd::Draw(CDIBImage* target) {
    PK_TRACE();
    if (!mShown || !mLaidOut || !target || !mpWndImage) return;
    // At alpha 0 the window and name plate are skipped. The wait mark and buttons still draw,
    // since they carry their own colour.
    if (mColor >> 24) {
        mpWndImage->BltBlend(target, mWndVertex);
        if (HasPlace(mNameVertex)) mpName->BltBlend(target, mNameVertex);
    }
    if (mWaitIconShown && HasPlace(mWaitVertex)) mpParts->StretchBltBlend(target, mWaitVertex, false);
    for (int32_t id = 0; id < MesWndSetup::kButtons; ++id) {
        // Buttons are drawn last, over the window.
        if (CDIBBaseCtrl* c = GetCtrl(id)) c->Draw(target, true);
    }
}

// Blt draws the same way as Draw.
void CDIBMesWnd::Blt(CDIBImage* target) { Draw(target); }
