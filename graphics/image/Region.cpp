/*
 * Combines rectangle lists by sweeping horizontal slabs. Combine gathers every top and bottom edge
 * of both lists, sorts them and removes duplicates. For each slab between two neighbouring edges,
 * it takes each side's spans, merges them by the chosen operation and appends the result as
 * rectangles, growing the previous band when the spans repeat. Both lists must already be banded,
 * sorted by top then left, because the span reader only walks forward. AddRect, Union,
 * SubtractRect and IntersectRect handle empty inputs themselves and otherwise call Combine.
 */
#include "graphics/image/Region.h"

#include <algorithm>

namespace {

// Covers columns left .. right - 1, like RgnRect.
struct Span {
    int32_t left, right;
};

// The spans of the band of `rects` that covers the rows [y0, y1), or none.
// `index` walks forward through the bands as y0 grows.
void BandSpans(const std::vector<RgnRect>& rects, size_t& index, int32_t y0, std::vector<Span>& spans) {
    spans.clear();
    while (index < rects.size() && rects[index].bottom <= y0) ++index;
    // Yields either the band covering y0 or nothing: the slabs come from every top and bottom, so
    // a slab never straddles a band edge.
    if (index >= rects.size() || rects[index].top > y0) return;
    const int32_t top = rects[index].top;
    // A band's rectangles share its top and are sorted by left, so its spans come out in order.
    for (size_t i = index; i < rects.size() && rects[i].top == top; ++i) {
        spans.push_back({rects[i].left, rects[i].right});
    }
}

// Merges the spans by left edge, joining overlapping or touching ones, so [0,2) and [2,5) become
// [0,5).
void UnionSpans(const std::vector<Span>& a, const std::vector<Span>& b, std::vector<Span>& out) {
    out.clear();
    size_t i = 0, j = 0;
    while (i < a.size() || j < b.size()) {
        const Span s = (j >= b.size() || (i < a.size() && a[i].left <= b[j].left)) ? a[i++] : b[j++];
        if (!out.empty() && s.left <= out.back().right) {
            out.back().right = std::max(out.back().right, s.right);
        } else {
            out.push_back(s);
        }
    }
}

// Cuts each span of a by the spans of b, so [0,10) minus [2,4) and [6,8) leaves [0,2), [4,6) and
// [8,10).
void SubtractSpans(const std::vector<Span>& a, const std::vector<Span>& b, std::vector<Span>& out) {
    out.clear();
    size_t j = 0;
    for (Span s : a) {
        while (j < b.size() && b[j].right <= s.left) ++j;
        // k restarts from j for each span of a, because one span of b can also reach into the next
        // span of a.
        size_t k = j;
        while (k < b.size() && b[k].left < s.right) {
            if (b[k].left > s.left) out.push_back({s.left, b[k].left});
            s.left = std::max(s.left, b[k].right);
            ++k;
        }
        if (s.left < s.right) out.push_back(s);
    }
}

// Two-pointer walk over both span lists; for example, [0,5) and [3,8) give [3,5).
void IntersectSpans(const std::vector<Span>& a, const std::vector<Span>& b, std::vector<Span>& out) {
    out.clear();
    size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        const int32_t l = std::max(a[i].left, b[j].left);
        const int32_t r = std::min(a[i].right, b[j].right);
        if (l < r) out.push_back({l, r});
        // Advances whichever span ends first, because the other may still meet later spans.
        if (a[i].right < b[j].right) ++i; else ++j;
    }
}

}  // namespace

void CRegion::Combine(const std::vector<RgnRect>& other, Op op) {
    std::vector<int32_t> ys;
    ys.reserve((mRects.size() + other.size()) * 2);
    for (const RgnRect& r : mRects) { ys.push_back(r.top); ys.push_back(r.bottom); }
    for (const RgnRect& r : other) { ys.push_back(r.top); ys.push_back(r.bottom); }
    std::sort(ys.begin(), ys.end());
    ys.erase(std::unique(ys.begin(), ys.end()), ys.end());

    std::vector<RgnRect> out;
    out.reserve(mRects.size() + other.size());
    std::vector<Span> a, b, spans;
    size_t ia = 0, ib = 0;
    size_t prevBand = 0;  // index in `out` of the last band's first rectangle
    // Each slab is [ys[k], ys[k + 1]); a single edge gives no slab.
    for (size_t k = 0; k + 1 < ys.size(); ++k) {
        const int32_t y0 = ys[k], y1 = ys[k + 1];
        BandSpans(mRects, ia, y0, a);
        BandSpans(other, ib, y0, b);
        switch (op) {
            case Op::Union: UnionSpans(a, b, spans); break;
            case Op::Subtract: SubtractSpans(a, b, spans); break;
            case Op::Intersect: IntersectSpans(a, b, spans); break;
        }
        // An empty slab leaves a gap, and the next band cannot grow across it, because its top no
        // longer meets the previous bottom.
        if (spans.empty()) continue;
        // A band that continues the previous one with the same spans grows it.
        bool same = prevBand < out.size() && out[prevBand].bottom == y0 && out.size() - prevBand == spans.size();
        for (size_t s = 0; same && s < spans.size(); ++s) {
            same = out[prevBand + s].left == spans[s].left && out[prevBand + s].right == spans[s].right;
        }
        if (same) {
            // Extends every rectangle of the previous band down to y1.
            for (size_t s = prevBand; s < out.size(); ++s) out[s].bottom = y1;
            continue;
        }
        prevBand = out.size();
        for (const Span& s : spans) out.push_back({s.left, y0, s.right, y1});
    }
    mRects.swap(out);
}

void CRegion::AddRect(const RgnRect& rect) {
    if (rect.IsEmpty()) return;
    // A lone non-empty rectangle is already banded, so Combine is skipped.
    if (mRects.empty()) {
        mRects.push_back(rect);
        return;
    }
    Combine({rect}, Op::Union);
}

void CRegion::Union(const CRegion& other) {
    // The union of a region with itself changes nothing.
    if (other.mRects.empty() || &other == this) return;
    if (mRects.empty()) {
        mRects = other.mRects;
        return;
    }
    Combine(other.mRects, Op::Union);
}

void CRegion::SubtractRect(const RgnRect& rect) {
    if (rect.IsEmpty() || mRects.empty()) return;
    Combine({rect}, Op::Subtract);
}

void CRegion::IntersectRect(const RgnRect& rect) {
    // An empty rectangle leaves no pixels.
    if (rect.IsEmpty()) {
        mRects.clear();
        return;
    }
    if (mRects.empty()) return;
    Combine({rect}, Op::Intersect);
}

RgnRect CRegion::Bounds() const {
    if (mRects.empty()) return {};
    // In banded order the first band has the smallest top and the last band the largest bottom;
    // left and right need the full scan.
    RgnRect b = mRects.front();
    for (const RgnRect& r : mRects) {
        b.left = std::min(b.left, r.left);
        b.right = std::max(b.right, r.right);
    }
    b.bottom = mRects.back().bottom;
    return b;
}

bool CRegion::Contains(int32_t x, int32_t y) const {
    // The search is linear in the number of rectangles.
    for (const RgnRect& r : mRects) {
        if (x >= r.left && x < r.right && y >= r.top && y < r.bottom) return true;
    }
    return false;
}
