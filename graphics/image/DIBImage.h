#pragma once
// CDIBImage: the engine's one image type (back buffer, work images, sprites,
// text images, movie frames). It owns a block of 32-bit pixels, one
// little-endian word 0xAARRGGBB per pixel (bytes blue, green, red, alpha in
// memory), top row first, pitch = width × 4, alpha 255 opaque.
//
// Drawing operations are called on the image that is read from, with the
// destination as an argument, and write only inside the destination's clip
// rectangle (which Create sets to the whole image). Fills and filters act on
// the image they are called on. Coordinates are inclusive pixel positions.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "graphics/image/Region.h"

// The four-corner drawing record of every stretched, rotated or projected
// drawing. Corners run top-left, top-right, bottom-right, bottom-left.
struct DIBVERTEX {
    struct Corner {
        int16_t x, y, z;  // destination position; z is a depth shade (0 unless projected)
    };
    struct SourceCorner {
        int16_t sx, sy;  // source position, inside the source image
    };
    Corner dst[4];
    SourceCorner src[4];
    uint32_t color;  // 0xAARRGGBB; 0xFFFFFFFF draws the source as it is
};

// One destination row of a scan-converted shape: its span min x .. max x
// (empty while min x > max x) with the source position and the extra value
// (a 16.16 depth shade) carried to each end.
struct DIBEdge {
    int32_t minX, maxX;
    int32_t uMin, vMin, uMax, vMax;
    int32_t extraMin, extraMax;
};

// The effective clip of a destination: inclusive bounds inside the image.
struct DIBClip {
    int32_t left, top, right, bottom;
    bool IsEmpty() const { return right < left || bottom < top; }
};

struct DIBFont;

class CDIBImage {
public:
    // Rows of the edge table: shapes are scan-converted into at most this many destination rows.
    static constexpr int32_t kEdgeRows = 4096;

    CDIBImage();
    virtual ~CDIBImage();
    CDIBImage(const CDIBImage&) = delete;
    CDIBImage& operator=(const CDIBImage&) = delete;

    // --- Surface -----------------------------------------------------------
    // Frees the pixels, the region and the font; the object may be created again.
    virtual void Release();
    // Allocates width × height pixels, all 0, and sets the clip
    // to the whole image. False, leaving the image released, for sizes of 0
    // or less, sizes whose byte count does not fit 31 bits, or no memory.
    // Release must precede a second Create.
    virtual bool Create(int32_t width, int32_t height);

    uint32_t* GetPixels() { return mpPixels; }
    const uint32_t* GetPixels() const { return mpPixels; }
    int32_t GetWidth() const { return mWidth; }
    int32_t GetHeight() const { return mHeight; }
    // width × height × 4 bytes; 0 when not created.
    int32_t GetSize() const { return mSize; }
    bool IsCreated() const { return mpPixels != nullptr; }
    // The pixel at (x, y); no bounds check.
    uint32_t& At(int32_t x, int32_t y) { return mpPixels[static_cast<size_t>(y) * mWidth + x]; }
    uint32_t At(int32_t x, int32_t y) const { return mpPixels[static_cast<size_t>(y) * mWidth + x]; }
    // The clip rectangle intersected with the image (what drawing into this image may touch).
    DIBClip GetEffectiveClip() const;

    // --- Dirty region (every call does nothing until CreateRGN) --------------
    // (Re)creates an empty dirty region.
    virtual bool CreateRGN();
    // The dirty region, or null before CreateRGN.
    virtual CRegion* GetRGN() { return mpRegion.get(); }
    // Removes the whole image area from the region.
    virtual void ClearRGN();
    // Adds another region.
    virtual void MergeRGN(const CRegion* region);
    // Adds the whole image area.
    virtual void FullRGN();
    // Adds the bounding box of the record's destination corners, (min x, min y) to (max x + 1, max y + 1).
    virtual void AddRGN(const DIBVERTEX& vertex);
    // Adds a rectangle (right and bottom exclusive).
    virtual void AddRGN(const RgnRect& rect);
    // Extracts the region's rectangle list for GetRegionData; returns its rectangle count (0 without a region).
    virtual int32_t UpdateRegionData();
    // The list of the last UpdateRegionData, or null when there was none.
    virtual const std::vector<RgnRect>* GetRegionData() const { return mpRegionData.get(); }

    // --- Text (nothing is drawn while no font is selected) --------------------
    // Selects a font: `face` is a Shift-JIS face name, `height` the character
    // cell height in pixels, `weight` 400 normal or 700 bold. False when no
    // font could be loaded.
    virtual bool BeginDrawString(const char* face, int32_t height, int32_t weight, bool italic, bool underline,
                                 bool strikeOut, int32_t escapement);
    // Releases the selected font.
    virtual void EndDrawString();
    // Anti-aliased Shift-JIS text with its first cell's top-left at (x, y);
    // the colour's alpha is not used. The last two values are accepted and unused.
    virtual void DrawString(int32_t x, int32_t y, uint32_t color, const char* text, int32_t unused1 = 0,
                            int32_t unused2 = 0);
    // The text in `shadow` at (x + dx, y + dy), then in `color` at (x, y).
    virtual void DrawStringS(int32_t x, int32_t y, int32_t dx, int32_t dy, uint32_t color, uint32_t shadow,
                             const char* text, int32_t unused1 = 0, int32_t unused2 = 0);
    // Aliased text laid out in lines broken at CR and LF; every touched pixel
    // is blended with the colour at the colour's alpha.
    virtual void DrawString2(int32_t x, int32_t y, uint32_t color, const char* text);

    // --- Fills ---------------------------------------------------------------
    // Every pixel := colour.
    virtual void FillFull(uint32_t color);
    // The box, clipped, := colour.
    virtual void FillBox(uint32_t color, int32_t x, int32_t y, int32_t width, int32_t height);
    // Every pixel's alpha byte := alpha; colours kept.
    virtual void FillAlpha(uint8_t alpha);
    // Fills the record's four-cornered shape with its colour.
    virtual void StretchFillBox(const DIBVERTEX& vertex);

    // --- Copies and blitters (this image is the source) -----------------------
    // d := s over the rectangle, all four bytes.
    virtual void Copy(CDIBImage* dst, int32_t x, int32_t y, int32_t sx, int32_t sy, int32_t width, int32_t height);
    // The rectangle form of the record: corner 0, source corner 0, (sx1 - sx0 + 1) × (sy3 - sy0 + 1).
    virtual void Copy(CDIBImage* dst, const DIBVERTEX& vertex);
    // Copies all width × height × 4 bytes of pixels into `buffer`.
    virtual void Copy(void* buffer);
    // Copies each rectangle (right and bottom exclusive) of `rects` to the same
    // place in `dst`, right - left wide and bottom - top high. This is how
    // region and update-list rectangles are repainted.
    void CopyRects(CDIBImage* dst, const std::vector<RgnRect>& rects);

    // d := sample, mapped onto the record's shape.
    virtual void StretchBltCopy(CDIBImage* dst, const DIBVERTEX& vertex, bool smooth);
    // Alpha blend of the colour-modulated source (pairs of pixels, see the kernels).
    virtual void BltBlend(CDIBImage* dst, int32_t x, int32_t y, int32_t sx, int32_t sy, int32_t width, int32_t height,
                          uint32_t color);
    virtual void BltBlend(CDIBImage* dst, const DIBVERTEX& vertex);
    virtual void StretchBltBlend(CDIBImage* dst, const DIBVERTEX& vertex, bool smooth);
    // The stretched blend with the colour shaded per pixel by the corners' depth z.
    virtual void StretchBltBlendShadow(CDIBImage* dst, const DIBVERTEX& vertex, bool smooth);
    // Opaque copy of the colour-modulated source.
    virtual void BltFast(CDIBImage* dst, int32_t x, int32_t y, int32_t sx, int32_t sy, int32_t width, int32_t height,
                         uint32_t color);
    virtual void BltFast(CDIBImage* dst, const DIBVERTEX& vertex);
    // Opaque stretched copy tinted by the colour's red, green and blue.
    virtual void StretchBltFast(CDIBImage* dst, const DIBVERTEX& vertex, bool smooth);
    // Additive blend.
    virtual void StretchBltAddBlend(CDIBImage* dst, const DIBVERTEX& vertex);
    // The additive pixel operation on one destination pixel.
    virtual void AddBlendPixel(uint32_t* dstPixel, uint32_t src, uint32_t color);
    // Blend with red, green and blue inverted.
    virtual void StretchBltXorBlend(CDIBImage* dst, const DIBVERTEX& vertex);
    // Paints the colour through the source's alpha.
    virtual void StretchBltOneBlend(CDIBImage* dst, const DIBVERTEX& vertex);
    // Blends the source's luminance tinted by the colour.
    virtual void StretchBltGrayBlend(CDIBImage* dst, const DIBVERTEX& vertex);

    // --- Filters -------------------------------------------------------------
    // Mosaic of `block` × `block` cells in place; random shifts the cells'
    // colours by up to ±48 from the engine generator; centred splits the
    // remainder between both edges.
    virtual void Mozaiku(int32_t block, bool random, bool centred);
    // Blurs the colours in place `passes` times; alpha is kept.
    virtual void Befog(int32_t passes);

    // --- Drawing records -----------------------------------------------------
    // An unscaled record: w × h at (x, y) from (sx, sy).
    virtual DIBVERTEX* SetVertex(DIBVERTEX* vertex, int32_t x, int32_t y, int32_t sx, int32_t sy, int32_t width,
                                 int32_t height, uint32_t color);
    // The whole image stretched onto w × h at (x, y).
    virtual DIBVERTEX* SetStretchVertex(DIBVERTEX* vertex, int32_t x, int32_t y, int32_t width, int32_t height,
                                        uint32_t color);

    // Scan-converts the record's destination corners into this image's edge
    // table, limited to `dst`'s effective clip and the table's rows, carrying
    // the source corners (and the corners' shades 255 - clamp(z) when
    // `shade`). On success rows [top, bottom] (the clip's rows the corners
    // reach) of the returned table hold the spans (rows outside the shape are
    // empty); null when nothing can be drawn.
    const DIBEdge* ScanConvert(const CDIBImage* dst, const DIBVERTEX& vertex, bool shade, int32_t& top,
                               int32_t& bottom);
    // True when the record is an unrotated, unscaled copy of its source rectangle.
    static bool IsUnscaled(const DIBVERTEX& vertex);

protected:
    uint32_t* mpPixels = nullptr;
    int32_t mWidth = 0;
    int32_t mHeight = 0;
    int32_t mSize = 0;
    DIBClip mClip = {0, 0, 0, 0};

private:
    enum class StretchOp : uint8_t;
    struct StretchJob;
    void Stretch(CDIBImage* dst, const DIBVERTEX& vertex, const StretchJob& job);
    void BlendRect(CDIBImage* dst, int32_t x, int32_t y, int32_t sx, int32_t sy, int32_t width, int32_t height,
                   uint32_t color, bool fast);
    DIBEdge* EdgeTable();
    void DrawGlyphs(int32_t x, int32_t y, uint32_t color, const char* text);

    std::unique_ptr<CRegion> mpRegion;
    std::unique_ptr<std::vector<RgnRect>> mpRegionData;
    std::unique_ptr<DIBEdge[]> mpEdges;  // allocated on the first scan conversion

    // Text state between BeginDrawString and EndDrawString.
    char mFontFace[256] = {};
    int32_t mFontHeight = 0;
    int32_t mFontWeight = 0;
    bool mFontItalic = false, mFontUnderline = false, mFontStrikeOut = false;
    int32_t mFontEscapement = 0;
    DIBFont* mpFont = nullptr;
};
