// Writing MGD files: the SGD and PNG encoders and the file layout.

#include <png.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "base/Record.h"
#include "graphics/sprite/MgdFormat.h"

namespace {

void PutU16(std::vector<uint8_t>& out, size_t at, uint16_t v) { WriteLE16(out.data() + at, v); }

void PutU32(std::vector<uint8_t>& out, size_t at, uint32_t v) { WriteLE32(out.data() + at, v); }

void AppendU16(std::vector<uint8_t>& out, uint16_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}

// Alpha runs: a repeat word costs 3 bytes for up to 32768 pixels; a literal
// costs 2 bytes plus one per pixel. A repeat of 3 already saves nothing when
// it splits a literal in two, so inside a literal only longer runs are taken.
void EncodeAlpha(const uint32_t* pixels, size_t count, std::vector<uint8_t>& out) {
    constexpr size_t kMaxRepeat = 0x8000, kMaxLiteral = 0x7FFF;
    size_t i = 0;
    size_t literalAt = 0, literalLen = 0;  // header position and length of the open literal
    auto closeLiteral = [&] {
        if (literalLen == 0) return;
        PutU16(out, literalAt, static_cast<uint16_t>(literalLen));
        literalLen = 0;
    };
    while (i < count) {
        const uint8_t a = static_cast<uint8_t>(pixels[i] >> 24);
        size_t run = 1;
        while (i + run < count && run < kMaxRepeat && static_cast<uint8_t>(pixels[i + run] >> 24) == a) ++run;
        const bool endsImage = i + run == count;
        if (run >= (literalLen == 0 || endsImage ? 3u : 5u)) {
            closeLiteral();
            AppendU16(out, static_cast<uint16_t>(0x8000 | (run - 1)));
            out.push_back(a);
            i += run;
            continue;
        }
        if (literalLen == 0 || literalLen == kMaxLiteral) {
            closeLiteral();
            literalAt = out.size();
            AppendU16(out, 0);
        }
        out.push_back(a);
        ++literalLen;
        ++i;
    }
    closeLiteral();
}

// The delta word that turns colour `from` into `to` (0x00RRGGBB), or -1
// when the change is too large for either form.
int32_t DeltaWord(uint32_t from, uint32_t to) {
    int32_t d[3];  // red, green, blue as signed byte differences
    for (int c = 0; c < 3; ++c) {
        const int shift = 16 - 8 * c;
        d[c] = static_cast<int8_t>(static_cast<uint8_t>((to >> shift) - (from >> shift)));
    }
    // Unsigned form: each channel grows by 0..31, wrapping.
    if ((d[0] & 0xFF) <= 31 && (d[1] & 0xFF) <= 31 && (d[2] & 0xFF) <= 31) {
        return 0x8000 | (d[0] & 0xFF) << 10 | (d[1] & 0xFF) << 5 | (d[2] & 0xFF);
    }
    // Signed form: each channel moves by up to 15 either way.
    if (std::abs(d[0]) <= 15 && std::abs(d[1]) <= 15 && std::abs(d[2]) <= 15) {
        return (d[0] < 0 ? 0x4000 : 0) | std::abs(d[0]) << 10 | (d[1] < 0 ? 0x200 : 0) | std::abs(d[1]) << 5 |
               (d[2] < 0 ? 0x10 : 0) | std::abs(d[2]);
    }
    return -1;
}

// Colour runs, chosen by the cheapest parse over all run kinds and lengths:
// literal 1 + 3n bytes (n <= 63), repeat 4 bytes (n <= 64), delta 1 + 2n
// bytes (n <= 63, each pixel close enough to the one before it).
//
// cost[j] is the least size of the first j pixels. A literal or delta run
// ending at j costs cost[k] + 1 + w(j - k) for a start k in a window whose
// left edge only moves right, so a sliding minimum of cost[k] - w k finds
// the best start at once. cost never decreases with j (a parse of j + 1
// pixels cut by one pixel is no larger), so the best repeat starts as early
// as its window allows. Among parses of equal size the latest start wins,
// which keeps the earlier runs long.
void EncodeColour(const uint32_t* pixels, size_t count, std::vector<uint8_t>& out) {
    enum : uint8_t { kLiteral, kRepeat, kDelta };
    constexpr size_t kMaxRun = 63, kMaxRepeat = 64;
    auto rgb = [pixels](size_t i) { return pixels[i] & 0x00FFFFFFu; };

    // Sliding minimum of cost[k] - weight × k over a window [left, j).
    struct Window {
        int64_t weight;
        std::vector<size_t> q;  // candidate starts, values increasing from the front
        size_t head = 0;
        void Push(size_t k, const std::vector<int64_t>& cost) {
            const int64_t v = cost[k] - weight * static_cast<int64_t>(k);
            while (q.size() > head && cost[q.back()] - weight * static_cast<int64_t>(q.back()) >= v) q.pop_back();
            q.push_back(k);
        }
        bool Best(size_t left, size_t& k) {
            while (head < q.size() && q[head] < left) ++head;
            if (head == q.size()) return false;
            k = q[head];
            return true;
        }
    };
    Window literal{3, {}}, delta{2, {}};
    literal.q.reserve(count);
    delta.q.reserve(count);

    std::vector<int64_t> cost(count + 1, 0);
    std::vector<uint8_t> kind(count + 1), length(count + 1);
    size_t sameFrom = 0;   // first pixel of the run of equal colours ending at j - 1
    size_t deltaFrom = 0;  // first pixel of the stretch of pixels reachable by deltas ending at j - 1
    for (size_t j = 1; j <= count; ++j) {
        const size_t last = j - 1;
        literal.Push(last, cost);
        delta.Push(last, cost);
        if (last > 0 && rgb(last) != rgb(last - 1)) sameFrom = last;
        if (DeltaWord(last == 0 ? 0 : rgb(last - 1), rgb(last)) < 0) deltaFrom = j;

        int64_t best = INT64_MAX;
        size_t bestStart = 0;
        uint8_t bestKind = kLiteral;
        auto consider = [&](size_t k, uint8_t kd, int64_t bytes) {
            if (bytes < best || (bytes == best && k >= bestStart)) {
                best = bytes;
                bestStart = k;
                bestKind = kd;
            }
        };
        size_t k;
        if (literal.Best(j > kMaxRun ? j - kMaxRun : 0, k)) {
            consider(k, kLiteral, cost[k] + 1 + 3 * static_cast<int64_t>(j - k));
        }
        const size_t repeatFrom = std::max(sameFrom, j > kMaxRepeat ? j - kMaxRepeat : 0);
        // The latest start that is as cheap as the earliest one.
        k = static_cast<size_t>(std::upper_bound(cost.begin() + repeatFrom, cost.begin() + j, cost[repeatFrom]) -
                                cost.begin()) - 1;
        consider(k, kRepeat, cost[k] + 4);
        if (deltaFrom < j && delta.Best(std::max(deltaFrom, j > kMaxRun ? j - kMaxRun : 0), k)) {
            consider(k, kDelta, cost[k] + 1 + 2 * static_cast<int64_t>(j - k));
        }
        cost[j] = best;
        kind[j] = bestKind;
        length[j] = static_cast<uint8_t>(j - bestStart);
    }

    std::vector<std::pair<uint8_t, uint8_t>> runs;
    for (size_t end = count; end > 0; end -= length[end]) runs.emplace_back(kind[end], length[end]);
    size_t i = 0;
    for (auto it = runs.rbegin(); it != runs.rend(); ++it) {
        const size_t n = it->second;
        switch (it->first) {
            case kLiteral:
                out.push_back(static_cast<uint8_t>(n));
                for (size_t k = 0; k < n; ++k) {
                    const uint32_t c = rgb(i + k);
                    out.insert(out.end(), {static_cast<uint8_t>(c), static_cast<uint8_t>(c >> 8), static_cast<uint8_t>(c >> 16)});
                }
                break;
            case kRepeat: {
                const uint32_t c = rgb(i);
                out.insert(out.end(), {static_cast<uint8_t>(0x40 | (n - 1)), static_cast<uint8_t>(c),
                                       static_cast<uint8_t>(c >> 8), static_cast<uint8_t>(c >> 16)});
                break;
            }
            default:
                out.push_back(static_cast<uint8_t>(0x80 | n));
                for (size_t k = 0; k < n; ++k) {
                    AppendU16(out, static_cast<uint16_t>(DeltaWord(i + k == 0 ? 0 : rgb(i + k - 1), rgb(i + k))));
                }
                break;
        }
        i += n;
    }
}

struct PngSink {
    std::vector<uint8_t>* out;
};

void PngWrite(png_structp png, png_bytep data, png_size_t length) {
    auto* sink = static_cast<PngSink*>(png_get_io_ptr(png));
    sink->out->insert(sink->out->end(), data, data + length);
}

void PngFlush(png_structp) {}

}  // namespace

void EncodeSGD(const uint32_t* pixels, size_t count, std::vector<uint8_t>& out) {
    out.clear();
    out.resize(4);
    EncodeAlpha(pixels, count, out);
    PutU32(out, 0, static_cast<uint32_t>(out.size() - 4));
    const size_t colourAt = out.size();
    out.resize(out.size() + 4);
    EncodeColour(pixels, count, out);
    PutU32(out, colourAt, static_cast<uint32_t>(out.size() - colourAt - 4));
}

bool EncodeMgdPNG(const uint32_t* pixels, int32_t width, int32_t height, std::vector<uint8_t>& out) {
    out.clear();
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    std::vector<uint8_t> row(static_cast<size_t>(width) * 4);
    PngSink sink{&out};
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, info ? &info : nullptr);
        out.clear();
        return false;
    }
    png_set_write_fn(png, &sink, PngWrite, PngFlush);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int32_t y = 0; y < height; ++y) {
        const uint32_t* src = pixels + static_cast<size_t>(y) * width;
        for (int32_t x = 0; x < width; ++x) {
            const uint32_t p = src[x];
            row[4 * x] = static_cast<uint8_t>(p >> 16);
            row[4 * x + 1] = static_cast<uint8_t>(p >> 8);
            row[4 * x + 2] = static_cast<uint8_t>(p);
            row[4 * x + 3] = static_cast<uint8_t>(p >> 24);
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

bool BuildMgd(uint16_t encoding, int32_t width, int32_t height, const uint32_t* pixels,
              const std::vector<MgdCell>& cells, uint16_t valuesPerCell, std::vector<uint8_t>& out, std::string& why) {
    out.clear();
    if (width < 1 || height < 1 || width > 0xFFFF || height > 0xFFFF ||
        static_cast<uint64_t>(width) * static_cast<uint64_t>(height) > kMgdMaxPixels) {
        why = "the picture must be 1 to 65535 pixels wide and high and at most " + std::to_string(kMgdMaxPixels) +
              " pixels";
        return false;
    }
    if (valuesPerCell != 4 && valuesPerCell != 6) {
        why = "cells have 4 or 6 values";
        return false;
    }
    if (cells.size() > 0xFFFF) {
        why = "at most 65535 cells";
        return false;
    }
    const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
    std::vector<uint8_t> data;
    switch (encoding) {
        case kMgdStored:
            data.resize(count * 4);
            for (size_t i = 0; i < count; ++i) {
                for (int b = 0; b < 4; ++b) data[4 * i + b] = static_cast<uint8_t>(pixels[i] >> (8 * b));
            }
            break;
        case kMgdSGD: EncodeSGD(pixels, count, data); break;
        case kMgdPNG:
            if (!EncodeMgdPNG(pixels, width, height, data)) {
                why = "the PNG encoder failed";
                return false;
            }
            break;
        default: why = "unknown encoding"; return false;
    }
    if (data.size() > std::numeric_limits<uint32_t>::max()) {
        why = "encoded data larger than 4 GiB";
        return false;
    }
    out.assign(kMgdHeaderSize, 0);
    PutU16(out, kMgdWidthOffset, static_cast<uint16_t>(width));
    PutU16(out, kMgdHeightOffset, static_cast<uint16_t>(height));
    PutU16(out, kMgdEncodingOffset, encoding);
    PutU32(out, kMgdDataSizeOffset, static_cast<uint32_t>(data.size()));
    out.insert(out.end(), data.begin(), data.end());
    out.insert(out.end(), kMgdCellGap, 0);
    AppendU16(out, static_cast<uint16_t>(cells.size()));
    AppendU16(out, valuesPerCell);
    for (const MgdCell& c : cells) {
        const int16_t values[6] = {c.x, c.y, c.width, c.height, c.extra[0], c.extra[1]};
        for (uint16_t v = 0; v < valuesPerCell; ++v) AppendU16(out, static_cast<uint16_t>(values[v]));
    }
    return true;
}
