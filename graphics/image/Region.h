#pragma once
// The engine's region: a set of pixels built from rectangles, kept in y-x
// banded form (horizontal bands of equal height, each a sorted row of
// disjoint spans, touching bands with equal spans merged), so that the
// rectangle list a region answers is small and never overlaps itself.

#include <cstdint>
#include <vector>

// A rectangle with exclusive right and bottom edges: it covers the columns
// left .. right - 1 and the rows top .. bottom - 1, so it is right - left
// wide and bottom - top high. Empty when right <= left or bottom <= top.
struct RgnRect {
    int32_t left = 0, top = 0, right = 0, bottom = 0;

    bool IsEmpty() const { return right <= left || bottom <= top; }
    bool operator==(const RgnRect&) const = default;
};

class CRegion {
public:
    // Makes the region empty.
    void Clear() { mRects.clear(); }
    bool IsEmpty() const { return mRects.empty(); }

    // Adds the rectangle's pixels; an empty rectangle adds nothing.
    void AddRect(const RgnRect& rect);
    void AddRect(int32_t left, int32_t top, int32_t right, int32_t bottom) {
        AddRect(RgnRect{left, top, right, bottom});
    }
    // Adds every pixel of `other`.
    void Union(const CRegion& other);
    // Removes the rectangle's pixels.
    void SubtractRect(const RgnRect& rect);
    // Keeps only the pixels inside the rectangle.
    void IntersectRect(const RgnRect& rect);

    // The banded rectangle list: sorted by top, then by left; disjoint.
    const std::vector<RgnRect>& Rects() const { return mRects; }
    // The smallest rectangle holding the region; all zero when empty.
    RgnRect Bounds() const;
    bool Contains(int32_t x, int32_t y) const;

    bool operator==(const CRegion& other) const { return mRects == other.mRects; }

private:
    enum class Op : uint8_t { Union, Subtract, Intersect };
    void Combine(const std::vector<RgnRect>& other, Op op);

    std::vector<RgnRect> mRects;
};
