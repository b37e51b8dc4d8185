// CDIBImage: the surface, its dirty region, fills, plain copies and drawing records.

#include "graphics/image/DIBImage.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <new>

#include "base/Trace.h"
#include "graphics/image/BlitKernels.h"
#include "graphics/image/DIBImageClip.h"
#include "graphics/image/PixelOps.h"

namespace {

// The same alignment goes to the aligned operator new in Create and the aligned operator delete in
// Release; the two must match for the block to be freed correctly.
constexpr std::align_val_t kPixelAlign{64};

// Fills n pixels with one colour. The compiler leaves a word-by-word fill
// unvectorised, and a page is cleared every time it is recomposed: a colour
// of four equal bytes (black, clear) goes to memset, any other is written
// once for a short run that then doubles by copying.
void FillPixels(uint32_t* p, size_t n, uint32_t color) {
    // Multiplying the low byte by 0x01010101 repeats it in all four bytes. So 0x00000000 and
    // 0xFFFFFFFF take the memset path, while 0xFF000000 does not, because its low byte 0 gives 0.
    if (color == (color & 0xFFu) * 0x01010101u) {
        std::memset(p, static_cast<int>(color & 0xFFu), n * sizeof(uint32_t));
        return;
    }
    // Up to 64 pixels are written directly; when n is 64 or less the doubling loop never runs.
    size_t done = std::min<size_t>(n, 64);
    std::fill_n(p, done, color);
    while (done < n) {
        // Each pass copies the filled prefix onto the pixels after it, so the filled length
        // doubles. For n = 300 it grows 64, 128, 256, then 44 more to reach 300. Because more
        // never exceeds done, the two ranges never overlap, which memcpy needs.
        const size_t more = std::min(done, n - done);
        std::memcpy(p + done, p, more * sizeof(uint32_t));
        done += more;
    }
}

}  // namespace

static_assert(sizeof(DIBVERTEX) == 44, "DIBVERTEX is 4 × (x, y, z), 4 × (sx, sy) and a colour, packed");

// The destination rectangle is cut to the effective clip first, moving the source origin by the
// same amount. It is then cut to the source image, moving the destination by the same amount, so
// each surviving pixel keeps its source offset.
bool ClipRectBlit(const CDIBImage& src, CDIBImage& dst, int32_t x, int32_t y, int32_t sx, int32_t sy,
                  int32_t width, int32_t height, RectBlit& out) {
    if (!src.IsCreated() || !dst.IsCreated() || width <= 0 || height <= 0) return false;
    const DIBClip clip = dst.GetEffectiveClip();
    // 64-bit throughout: positions near the 32-bit limits must not wrap into the image.
    int64_t x0 = x, y0 = y, x1 = int64_t{x} + width - 1, y1 = int64_t{y} + height - 1;
    // A rectangle entirely outside the clip on any side draws nothing.
    if (x1 < clip.left || x0 > clip.right || y1 < clip.top || y0 > clip.bottom) return false;
    int64_t sx0 = sx, sy0 = sy;
    // Example: x = -5 with clip.left 0 starts drawing at x 0 from source column sx + 5.
    if (x0 < clip.left) { sx0 += clip.left - x0; x0 = clip.left; }
    if (y0 < clip.top) { sy0 += clip.top - y0; y0 = clip.top; }
    x1 = std::min<int64_t>(x1, clip.right);
    y1 = std::min<int64_t>(y1, clip.bottom);
    // Callers keep the source rectangle inside the source image; whatever
    // lies outside it is not drawn rather than read.
    if (sx0 < 0) { x0 -= sx0; sx0 = 0; }
    if (sy0 < 0) { y0 -= sy0; sy0 = 0; }
    // The last source column read is the source width - 1. For a source 100 wide with sx0 90 and
    // x0 10, x1 can be at most 19, which is ten columns.
    x1 = std::min<int64_t>(x1, x0 + (src.GetWidth() - 1 - sx0));
    y1 = std::min<int64_t>(y1, y0 + (src.GetHeight() - 1 - sy0));
    // Either trim can leave nothing, for example when sx is already past the source's right edge.
    if (x1 < x0 || y1 < y0) return false;
    out.width = static_cast<int32_t>(x1 - x0 + 1);
    out.height = static_cast<int32_t>(y1 - y0 + 1);
    out.dstPitch = dst.GetWidth();
    out.srcPitch = src.GetWidth();
    // After both trims x0..x1 and y0..y1 lie inside the destination clip, and the matching source
    // positions lie inside the source, so these offsets address real pixels.
    out.dst = dst.GetPixels() + y0 * out.dstPitch + x0;
    out.src = src.GetPixels() + sy0 * out.srcPitch + sx0;
    return true;
}

CDIBImage::CDIBImage() = default;

// The qualified call runs this class's Release; during destruction a derived override would not
// run anyway.
CDIBImage::~CDIBImage() { CDIBImage::Release(); }

void CDIBImage::Release() {
    PK_TRACE();
    // The font goes first, then the pixels, size and clip, so IsCreated becomes false. The region,
    // its rectangle list and the edge table are freed too, so a later Create starts without a
    // dirty region until CreateRGN.
    EndDrawString();
    if (mpPixels) ::operator delete(mpPixels, kPixelAlign);
    mpPixels = nullptr;
    mWidth = mHeight = mSize = 0;
    mClip = {0, 0, 0, 0};
    mpRegion.reset();
    mpRegionData.reset();
    mpEdges.reset();
}

bool CDIBImage::Create(int32_t width, int32_t height) {
    PK_TRACE();
    // The old surface, region and font are dropped before the size check, so every false return
    // leaves a released image.
    CDIBImage::Release();
    if (width <= 0 || height <= 0) return false;
    const int64_t bytes = int64_t{width} * height * 4;
    // mSize is an int32_t, so byte counts above INT32_MAX are refused. For example, 16384 × 32768
    // × 4 = 2^31 fails.
    if (bytes > INT32_MAX) return false;
    // The nothrow form turns an allocation failure into a false return instead of an exception.
    mpPixels = static_cast<uint32_t*>(::operator new(static_cast<size_t>(bytes), kPixelAlign, std::nothrow));
    if (!mpPixels) return false;
    // Zeroed like a fresh bitmap section, so that runs are reproducible even
    // where a caller shows an image before filling it.
    std::memset(mpPixels, 0, static_cast<size_t>(bytes));
    mWidth = width;
    mHeight = height;
    mSize = static_cast<int32_t>(bytes);
    // The clip is inclusive, so a 640 × 480 image gets {0, 0, 639, 479}.
    mClip = {0, 0, width - 1, height - 1};
    return true;
}

DIBClip CDIBImage::GetEffectiveClip() const {
    // The stored clip can reach past the image, so it is intersected here. {-10, 0, 50, 50} on a
    // 40 × 30 image gives {0, 0, 39, 29}; a clip wholly outside gives an empty result.
    return {std::max(mClip.left, 0), std::max(mClip.top, 0), std::min(mClip.right, mWidth - 1),
            std::min(mClip.bottom, mHeight - 1)};
}

// --- Dirty region ------------------------------------------------------------

bool CDIBImage::CreateRGN() {
    PK_TRACE();
    // Any existing region is replaced, so earlier dirty areas are dropped.
    mpRegion = std::make_unique<CRegion>();
    return true;
}

void CDIBImage::ClearRGN() {
    PK_TRACE();
    // Region rectangles have exclusive right and bottom edges, so the image is (0, 0, mWidth,
    // mHeight), unlike the inclusive clip.
    if (mpRegion) mpRegion->SubtractRect({0, 0, mWidth, mHeight});
}

void CDIBImage::MergeRGN(const CRegion* region) {
    PK_TRACE();
    if (mpRegion && region) mpRegion->Union(*region);
}

void CDIBImage::FullRGN() {
    PK_TRACE();
    if (mpRegion) mpRegion->AddRect(0, 0, mWidth, mHeight);
}

void CDIBImage::AddRGN(const DIBVERTEX& vertex) {
    PK_TRACE();
    if (!mpRegion) return;
    // The box starts at corner 0 and widens over all four corners. Corners (10,5), (20,5),
    // (20,15), (10,15) add the rectangle (10, 5, 21, 16).
    int32_t l = vertex.dst[0].x, r = l, t = vertex.dst[0].y, b = t;
    for (const DIBVERTEX::Corner& c : vertex.dst) {
        l = std::min<int32_t>(l, c.x);
        r = std::max<int32_t>(r, c.x);
        t = std::min<int32_t>(t, c.y);
        b = std::max<int32_t>(b, c.y);
    }
    mpRegion->AddRect(l, t, r + 1, b + 1);
}

void CDIBImage::AddRGN(const RgnRect& rect) {
    PK_TRACE();
    if (mpRegion) mpRegion->AddRect(rect);
}

int32_t CDIBImage::UpdateRegionData() {
    PK_TRACE();
    if (!mpRegion) return 0;
    // The list is a snapshot: later region changes do not reach it. Replacing the pointer frees
    // the previous list, so a pointer taken from GetRegionData before this call no longer holds.
    mpRegionData = std::make_unique<std::vector<RgnRect>>(mpRegion->Rects());
    return static_cast<int32_t>(mpRegionData->size());
}

// --- Fills ---------------------------------------------------------------------

void CDIBImage::FillFull(uint32_t color) {
    PK_TRACE();
    // The count is widened to size_t before multiplying; Create kept width × height × 4 within
    // INT32_MAX.
    if (mpPixels) FillPixels(mpPixels, static_cast<size_t>(mWidth) * mHeight, color);
}

void CDIBImage::FillBox(uint32_t color, int32_t x, int32_t y, int32_t width, int32_t height) {
    PK_TRACE();
    if (!mpPixels) return;
    const DIBClip clip = GetEffectiveClip();
    // 64-bit sizes keep x + width from wrapping. x = -3, width 10 with clip.left 0 becomes x0 0, w
    // 7.
    int64_t x0 = x, y0 = y, w = width, h = height;
    if (x0 < clip.left) { w -= clip.left - x0; x0 = clip.left; }
    if (y0 < clip.top) { h -= clip.top - y0; y0 = clip.top; }
    // w goes to 0 or below when x0 is already past clip.right; the check below then returns.
    if (x0 + w - 1 > clip.right) w = clip.right - x0 + 1;
    if (y0 + h - 1 > clip.bottom) h = clip.bottom - y0 + 1;
    if (w <= 0 || h <= 0) return;
    // Box rows are mWidth pixels apart in memory, so each row is filled on its own.
    for (int64_t row = y0; row < y0 + h; ++row) {
        FillPixels(mpPixels + row * mWidth + x0, static_cast<size_t>(w), color);
    }
}

void CDIBImage::FillAlpha(uint8_t alpha) {
    PK_TRACE();
    // Alpha is the top byte of 0xAARRGGBB, so 128 becomes 0x80000000.
    const uint32_t a = uint32_t{alpha} << 24;
    const size_t n = static_cast<size_t>(mWidth) * mHeight;
    for (size_t i = 0; i < n; ++i) mpPixels[i] = (mpPixels[i] & 0x00FFFFFFu) | a;
}

// --- Copies --------------------------------------------------------------------

void CDIBImage::Copy(CDIBImage* dst, int32_t x, int32_t y, int32_t sx, int32_t sy, int32_t width, int32_t height) {
    PK_TRACE();
    RectBlit r;
    if (!dst || !ClipRectBlit(*this, *dst, x, y, sx, sy, width, height, r)) return;
    const size_t rowBytes = static_cast<size_t>(r.width) * 4;
    // One memcpy works only when every row is full width in both images, so the rectangle is one
    // contiguous block. The images must also differ, because memcpy forbids overlap.
    if (dst != this && r.width == r.dstPitch && r.width == r.srcPitch) {
        std::memcpy(r.dst, r.src, rowBytes * r.height);  // whole rows of separate images: one block
        return;
    }
    for (int32_t row = 0; row < r.height; ++row) {
        // memmove: a copy inside one image may overlap itself.
        std::memmove(r.dst + static_cast<size_t>(row) * r.dstPitch, r.src + static_cast<size_t>(row) * r.srcPitch,
                     rowBytes);
    }
}

void CDIBImage::Copy(CDIBImage* dst, const DIBVERTEX& vertex) {
    PK_TRACE();
    // The size comes from the source corners, inclusive: src[0].sx 4 and src[1].sx 13 give 10
    // columns. Destination corners 1 to 3 are not read.
    Copy(dst, vertex.dst[0].x, vertex.dst[0].y, vertex.src[0].sx, vertex.src[0].sy,
         vertex.src[1].sx - vertex.src[0].sx + 1, vertex.src[3].sy - vertex.src[0].sy + 1);
}

void CDIBImage::Copy(void* buffer) {
    PK_TRACE();
    // Exactly mSize bytes are written, so buffer must hold GetSize() bytes.
    if (mpPixels && buffer) std::memcpy(buffer, mpPixels, static_cast<size_t>(mSize));
}

void CDIBImage::CopyRects(CDIBImage* dst, const std::vector<RgnRect>& rects) {
    PK_TRACE();
    for (const RgnRect& r : rects) {
        // Right and bottom are exclusive, and differences are taken in 64 bits so they cannot
        // overflow. (2, 3, 10, 7) copies 8 × 4 pixels from (2, 3) to (2, 3). Empty or inverted
        // rectangles are skipped.
        const int64_t w = int64_t{r.right} - r.left, h = int64_t{r.bottom} - r.top;
        if (w <= 0 || h <= 0 || w > INT32_MAX || h > INT32_MAX) continue;
        Copy(dst, r.left, r.top, r.left, r.top, static_cast<int32_t>(w), static_cast<int32_t>(h));
    }
}

// --- Drawing records -------------------------------------------------------------

DIBVERTEX* CDIBImage::SetVertex(DIBVERTEX* vertex, int32_t x, int32_t y, int32_t sx, int32_t sy, int32_t width,
                                int32_t height, uint32_t color) {
    PK_TRACE();
    if (!vertex) return vertex;
    // Record fields are int16_t, so each position is narrowed to 16 bits.
    auto i16 = [](int64_t v) { return static_cast<int16_t>(v); };
    // The far corners are inclusive: x 10 with width 5 gives x1 14.
    const int64_t x1 = int64_t{x} + width - 1, y1 = int64_t{y} + height - 1;
    const int64_t sx1 = int64_t{sx} + width - 1, sy1 = int64_t{sy} + height - 1;
    // A depth of 0 marks the record as unprojected.
    vertex->dst[0] = {i16(x), i16(y), 0};
    vertex->dst[1] = {i16(x1), i16(y), 0};
    vertex->dst[2] = {i16(x1), i16(y1), 0};
    vertex->dst[3] = {i16(x), i16(y1), 0};
    vertex->src[0] = {i16(sx), i16(sy)};
    vertex->src[1] = {i16(sx1), i16(sy)};
    vertex->src[2] = {i16(sx1), i16(sy1)};
    vertex->src[3] = {i16(sx), i16(sy1)};
    vertex->color = color;
    return vertex;
}

DIBVERTEX* CDIBImage::SetStretchVertex(DIBVERTEX* vertex, int32_t x, int32_t y, int32_t width, int32_t height,
                                       uint32_t color) {
    PK_TRACE();
    if (!vertex) return vertex;
    // The destination corners come from an unscaled record. The source corners are then replaced
    // with this image's full extent, so the whole image maps onto the width × height box.
    SetVertex(vertex, x, y, 0, 0, width, height, color);
    // Source corners are inclusive, so the last column is mWidth - 1.
    const int16_t w1 = static_cast<int16_t>(mWidth - 1), h1 = static_cast<int16_t>(mHeight - 1);
    vertex->src[0] = {0, 0};
    vertex->src[1] = {w1, 0};
    vertex->src[2] = {w1, h1};
    vertex->src[3] = {0, h1};
    return vertex;
}
