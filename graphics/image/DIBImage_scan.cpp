// CDIBImage: scan conversion of four-cornered shapes into the edge table, and
// the shape fill built on it.
//
// Positions run in 16.16 fixed point from each edge's upper end, stepping by
// (difference × 65536) / rows with the division truncating toward zero, and
// are read on each row as value >> 16 (flooring). Steps and accumulators are
// 64-bit: a difference of 32768 or more would overflow 32 bits.

#include <algorithm>
#include <new>

#include "base/Trace.h"
#include "graphics/image/DIBImage.h"

namespace {

struct EdgePoint {
    int32_t x, y, u, v, extra;  // extra: a depth shade 0..255
};

// Puts a point into its row's span ends. The two tests are independent, so
// the first point on a row sets both ends.
inline void Touch(DIBEdge& e, int32_t x, int32_t u, int32_t v, int32_t extra) {
    if (x < e.minX) {
        e.minX = x;
        e.uMin = u;
        e.vMin = v;
        e.extraMin = extra;
    }
    if (x > e.maxX) {
        e.maxX = x;
        e.uMax = u;
        e.vMax = v;
        e.extraMax = extra;
    }
}

// Adds one edge from a to b to the rows top..bottom of the table.
void ScanEdge(DIBEdge* table, int32_t top, int32_t bottom, const EdgePoint& a, const EdgePoint& b) {
    if ((a.y < top && b.y < top) || (a.y > bottom && b.y > bottom)) return;
    if (a.y == b.y) {
        Touch(table[a.y], a.x, a.u, a.v, a.extra << 16);
        Touch(table[a.y], b.x, b.u, b.v, b.extra << 16);
        return;
    }
    const EdgePoint& p = a.y < b.y ? a : b;
    const EdgePoint& q = a.y < b.y ? b : a;
    const int64_t dy = int64_t{q.y} - p.y;
    const int64_t sx = (int64_t{q.x - p.x} * 65536) / dy;
    const int64_t su = (int64_t{q.u - p.u} * 65536) / dy;
    const int64_t sv = (int64_t{q.v - p.v} * 65536) / dy;
    const int64_t se = (int64_t{q.extra - p.extra} * 65536) / dy;
    const int32_t y0 = std::max(p.y, top), y1 = std::min(q.y, bottom);
    // Rows above the clip are stepped over in one go; k steps add up to k × step exactly.
    const int64_t skip = int64_t{y0} - p.y;
    int64_t x = int64_t{p.x} * 65536 + sx * skip;
    int64_t u = int64_t{p.u} * 65536 + su * skip;
    int64_t v = int64_t{p.v} * 65536 + sv * skip;
    int64_t e = int64_t{p.extra} * 65536 + se * skip;
    for (int32_t y = y0; y <= y1; ++y) {
        Touch(table[y], static_cast<int32_t>(x >> 16), static_cast<int32_t>(u >> 16), static_cast<int32_t>(v >> 16),
              static_cast<int32_t>(e));
        x += sx;
        u += su;
        v += sv;
        e += se;
    }
}

// The shade of a corner: 255 for z <= 0 down to 0 for z >= 255.
inline int32_t CornerShade(int16_t z) { return 255 - std::clamp<int32_t>(z, 0, 255); }

}  // namespace

bool CDIBImage::IsUnscaled(const DIBVERTEX& r) {
    const int32_t x0 = r.dst[0].x, x1 = r.dst[1].x, x2 = r.dst[2].x, x3 = r.dst[3].x;
    const int32_t y0 = r.dst[0].y, y1 = r.dst[1].y, y2 = r.dst[2].y, y3 = r.dst[3].y;
    const int32_t sx0 = r.src[0].sx, sx1 = r.src[1].sx, sx2 = r.src[2].sx, sx3 = r.src[3].sx;
    const int32_t sy0 = r.src[0].sy, sy1 = r.src[1].sy, sy2 = r.src[2].sy, sy3 = r.src[3].sy;
    if (!(x0 < x1 && x0 == x3 && x1 == x2 && y0 < y3 && y0 == y1 && y2 == y3)) return false;
    const int32_t w = x1 - x0, h = y3 - y0;
    if (sx1 - sx0 != w || x2 - x3 != w || sx2 - sx3 != w) return false;
    if (sy3 - sy0 != h || y2 - y1 != h || sy2 - sy1 != h) return false;
    return sx0 == sx3 && sx1 == sx2 && sy0 == sy1 && sy2 == sy3;
}

DIBEdge* CDIBImage::EdgeTable() {
    if (!mpEdges) mpEdges.reset(new (std::nothrow) DIBEdge[kEdgeRows]);
    return mpEdges.get();
}

const DIBEdge* CDIBImage::ScanConvert(const CDIBImage* dst, const DIBVERTEX& vertex, bool shade, int32_t& top,
                                      int32_t& bottom) {
    PK_TRACE();
    if (!dst || !dst->IsCreated()) return nullptr;
    const DIBClip clip = dst->GetEffectiveClip();
    // Rows past the table are never drawn by shapes, nor rows the corners do
    // not reach: a small shape costs its own rows, not the clip's.
    int32_t low = vertex.dst[0].y, high = vertex.dst[0].y;
    for (int k = 1; k < 4; ++k) {
        low = std::min<int32_t>(low, vertex.dst[k].y);
        high = std::max<int32_t>(high, vertex.dst[k].y);
    }
    top = std::max(clip.top, low);
    bottom = std::min({clip.bottom, kEdgeRows - 1, high});
    if (clip.IsEmpty() || top > bottom) return nullptr;
    DIBEdge* table = EdgeTable();
    if (!table) return nullptr;
    for (int32_t y = top; y <= bottom; ++y) {
        table[y].minX = 32767;
        table[y].maxX = -32768;
    }
    EdgePoint p[4];
    for (int k = 0; k < 4; ++k) {
        p[k] = {vertex.dst[k].x, vertex.dst[k].y, vertex.src[k].sx, vertex.src[k].sy,
                shade ? CornerShade(vertex.dst[k].z) : 0};
    }
    for (int k = 0; k < 4; ++k) ScanEdge(table, top, bottom, p[k], p[(k + 1) % 4]);
    return table;
}

void CDIBImage::StretchFillBox(const DIBVERTEX& vertex) {
    PK_TRACE();
    if (IsUnscaled(vertex)) {
        FillBox(vertex.color, vertex.dst[0].x, vertex.dst[0].y, vertex.dst[1].x - vertex.dst[0].x + 1,
                vertex.dst[3].y - vertex.dst[0].y + 1);
        return;
    }
    int32_t top = 0, bottom = 0;
    const DIBEdge* table = ScanConvert(this, vertex, false, top, bottom);
    if (!table) return;
    const DIBClip clip = GetEffectiveClip();
    for (int32_t y = top; y <= bottom; ++y) {
        const int32_t x0 = std::max(table[y].minX, clip.left), x1 = std::min(table[y].maxX, clip.right);
        if (x0 <= x1) std::fill_n(&At(x0, y), x1 - x0 + 1, vertex.color);
    }
}
