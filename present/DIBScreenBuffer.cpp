/*
 * Keeps an 800 × 600 back image and two dirty regions, and turns reported changes into the
 * rectangles that are repainted and copied to the window. Each Add call clamps its input to the
 * screen and adds it to the region at mCurrent. BeginFrame switches mCurrent to the other region
 * and empties it. MakeUpdateList and Present both work on the union of the two regions, clipped to
 * the screen. Initialize must succeed before Present does anything, and Release puts the object
 * back to its empty state.
 */
#include "present/DIBScreenBuffer.h"

#include <algorithm>
#include <new>

#include "base/Trace.h"
#include "platform/System.h"

namespace {

// Inclusive screen coordinates: x 0..799, y 0..599.
inline int32_t ClampX(int32_t v) { return std::clamp(v, 0, CDIBScreenBuffer::kWidth - 1); }
// Clamps to the inclusive range, so a right edge of 900 becomes 799 and a top of -5 becomes 0.
inline int32_t ClampY(int32_t v) { return std::clamp(v, 0, CDIBScreenBuffer::kHeight - 1); }

}  // namespace

CDIBScreenBuffer::CDIBScreenBuffer() = default;

CDIBScreenBuffer::~CDIBScreenBuffer() { Release(); }

bool CDIBScreenBuffer::Initialize() {
    PK_TRACE();
    // Release runs first, so a second Initialize frees the earlier image and update list.
    Release();
    mpBackImage = new (std::nothrow) CDIBImage;
    if (!mpBackImage || !mpBackImage->Create(kWidth, kHeight)) {
        Release();
        return false;
    }
    mpBackImage->CreateRGN();
    mDirty[0].Clear();
    mDirty[1].Clear();
    mCurrent = 0;
    return true;
}

void CDIBScreenBuffer::Release() {
    PK_TRACE();
    delete mpBackImage;
    mpBackImage = nullptr;
    mDirty[0].Clear();
    mDirty[1].Clear();
    mCurrent = 0;
    mpUpdateList.reset();
}

void CDIBScreenBuffer::AddClamped(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    // Regions take exclusive right and bottom edges, so 1 is added here; the single pixel
    // (10,20,10,20) becomes 10,20,11,21.
    mDirty[mCurrent].AddRect(left, top, right + 1, bottom + 1);
}

void CDIBScreenBuffer::AddDirtyRect(int32_t& left, int32_t& top, int32_t& right, int32_t& bottom) {
    PK_TRACE();
    left = ClampX(left);
    right = ClampX(right);
    top = ClampY(top);
    bottom = ClampY(bottom);
    AddClamped(left, top, right, bottom);
}

void CDIBScreenBuffer::AddDirtyQuad(const DIBVERTEX& vertex) {
    PK_TRACE();
    // The bounds start at the first corner; visiting it again in the loop changes nothing.
    int16_t l = vertex.dst[0].x, r = l, t = vertex.dst[0].y, b = t;
    for (const DIBVERTEX::Corner& c : vertex.dst) {
        l = std::min(l, c.x);
        r = std::max(r, c.x);
        t = std::min(t, c.y);
        b = std::max(b, c.y);
    }
    AddClamped(ClampX(l), ClampY(t), ClampX(r), ClampY(b));
}

void CDIBScreenBuffer::AddDirtyAll() {
    PK_TRACE();
    // These bounds are already exclusive, so no +1 is needed.
    mDirty[mCurrent].AddRect(0, 0, kWidth, kHeight);
}

void CDIBScreenBuffer::BeginFrame(int32_t) {
    PK_TRACE();
    // The region just cleared is the one from two frames back; the last frame's region stays as
    // the previous one.
    mCurrent ^= 1;
    mDirty[mCurrent].Clear();
}

CRegion CDIBScreenBuffer::DirtyUnion() const {
    CRegion all = mDirty[mCurrent];
    all.Union(mDirty[mCurrent ^ 1]);
    return all;
}

void CDIBScreenBuffer::MakeUpdateList() {
    PK_TRACE();
    CRegion all = DirtyUnion();
    all.IntersectRect({0, 0, kWidth, kHeight});
    mpUpdateList = std::make_unique<std::vector<RgnRect>>(all.Rects());
}

void CDIBScreenBuffer::Present() {
    PK_TRACE();
    platform::System* sys = platform::GetSystem();
    // Does nothing when there is no system or Initialize has not succeeded.
    if (!sys || !mpBackImage) return;
    // The window copy ignores alpha, so the back image's alpha is left as drawn.
    CRegion all = DirtyUnion();
    all.IntersectRect({0, 0, kWidth, kHeight});
    std::vector<platform::Rect> rects;
    rects.reserve(all.Rects().size());
    for (const RgnRect& r : all.Rects()) rects.push_back({r.left, r.top, r.right, r.bottom});
    // The row stride is kWidth * 4 bytes, four bytes per pixel, which is 3200 bytes per row.
    sys->Present(mpBackImage->GetPixels(), kWidth, kHeight, kWidth * 4, rects.data(),
                 static_cast<int32_t>(rects.size()));
}
