// Cursor files in memory. Every read goes through a bounded view of the
// bytes, so a size, offset or count that points outside its file or chunk
// ends the read instead of running past it.

#include "platform/CursorFile.h"

#include <png.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace platform {

namespace {

// A bounded view of bytes.
struct Bytes {
    // Start of the viewed bytes. The view does not own them, so the caller's buffer must outlive
    // every Bytes made from it.
    const uint8_t* p = nullptr;
    size_t n = 0;

    // Checks offset <= n first and then compares count with n - offset, so offset + count is never
    // formed and cannot wrap. For example, n = 10, offset = 8, count = 4 fails because 4 > 2.
    bool Has(size_t offset, size_t count) const { return offset <= n && count <= n - offset; }
    // Little-endian reads, as ICO, BMP and RIFF store them. They check no bounds themselves, so
    // callers prove the range with Has before reading.
    uint16_t U16(size_t o) const { return static_cast<uint16_t>(p[o] | (p[o + 1] << 8)); }
    uint32_t U32(size_t o) const {
        return static_cast<uint32_t>(p[o]) | (static_cast<uint32_t>(p[o + 1]) << 8) |
               (static_cast<uint32_t>(p[o + 2]) << 16) | (static_cast<uint32_t>(p[o + 3]) << 24);
    }
    // Bounds-checks on its own, so it is safe on a chunk of any length. An empty chunk simply
    // gives false.
    bool Tag(size_t o, const char* tag) const { return Has(o, 4) && std::memcmp(p + o, tag, 4) == 0; }
    // Makes no check of its own. Each call in this file follows a Has check of the same range.
    Bytes Sub(size_t offset, size_t count) const { return Bytes{p + offset, count}; }
};

constexpr uint8_t kPngMagic[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
constexpr size_t kBmpInfoSize = 40;
constexpr uint32_t kMsPerJiffy = 1000;  // divided by 60 below

// An entry that starts with the 8-byte signature is decoded as PNG. Anything else is taken for a
// BMP.
bool IsPng(const Bytes& b) { return b.Has(0, 8) && std::memcmp(b.p, kPngMagic, 8) == 0; }

// Takes int64_t so that unsigned PNG sides up to 2^32 - 1 and negative BMP fields both compare
// without wrapping.
bool SideOk(int64_t v) { return v >= 1 && v <= kCursorMaxSide; }

// What an entry holds, read from its own header: its size and colour depth.
struct EntryInfo {
    int32_t width = 0, height = 0, bits = 0;
};

// Reads only the entry's header, not its pixels. ParseIco ranks entries by these values rather
// than by the directory's own size bytes.
bool PeekEntry(const Bytes& b, EntryInfo& info) {
    if (IsPng(b)) {
        // IHDR follows the signature: length, "IHDR", width, height (big-endian).
        if (!b.Has(8, 25) || !b.Tag(12, "IHDR")) return false;
        auto be = [&](size_t o) {
            return (static_cast<uint32_t>(b.p[o]) << 24) | (static_cast<uint32_t>(b.p[o + 1]) << 16) |
                   (static_cast<uint32_t>(b.p[o + 2]) << 8) | b.p[o + 3];
        };
        // Clamped so the value stays positive in int32. It is used only for ranking, and DecodePng
        // enforces the real side limit.
        info.width = static_cast<int32_t>(std::min<uint32_t>(be(16), 0x7FFFFFFF));
        info.height = static_cast<int32_t>(std::min<uint32_t>(be(20), 0x7FFFFFFF));
        info.bits = 32;
        return true;
    }
    if (!b.Has(0, kBmpInfoSize)) return false;
    info.width = static_cast<int32_t>(b.U32(4));
    // The stored height counts the colour image and the mask together, so 64 means a 32-pixel
    // picture.
    info.height = static_cast<int32_t>(b.U32(8)) / 2;
    info.bits = b.U16(14);
    return true;
}

// PNG through libpng, from memory.
struct PngSource {
    Bytes bytes;
    size_t pos = 0;
};

// libpng's read callback. A read past the end calls png_error, which reaches PngError and jumps
// back to the setjmp in DecodePng.
void PngRead(png_structp png, png_bytep out, png_size_t count) {
    auto* src = static_cast<PngSource*>(png_get_io_ptr(png));
    if (!src->bytes.Has(src->pos, count)) png_error(png, "truncated");
    std::memcpy(out, src->bytes.p + src->pos, count);
    src->pos += count;
}

void PngWarning(png_structp, png_const_charp) {}
// libpng expects its error function not to return, so it long-jumps instead.
void PngError(png_structp png, png_const_charp) { png_longjmp(png, 1); }

bool DecodePng(const Bytes& b, CursorFrame& frame) {
    PngSource src{b, 0};
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, PngError, PngWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    std::vector<uint8_t> rgba;
    std::vector<png_bytep> rows;
    // Returns nonzero when any later libpng call, or a png_error raised below, jumps back. The
    // structs are then freed and the decode fails.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    png_set_read_fn(png, &src, PngRead);
    png_read_info(png, info);
    const png_uint_32 w = png_get_image_width(png, info);
    const png_uint_32 h = png_get_image_height(png, info);
    // Checked before any transform or allocation, so rgba never exceeds 256 × 256 × 4 bytes.
    if (!SideOk(w) || !SideOk(h)) png_error(png, "size");
    // Whatever the PNG's form, read it as 8-bit RGBA.
    png_set_expand(png);
    png_set_strip_16(png);
    png_set_gray_to_rgb(png);
    // Adds an opaque alpha byte after RGB when the PNG has no alpha of its own.
    png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
    // Makes png_read_image run every interlace pass, so the rows come out complete.
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    // Confirms the transforms really gave 4 bytes a pixel. A width of 32 must give 128-byte rows.
    if (png_get_rowbytes(png, info) != static_cast<size_t>(w) * 4) png_error(png, "format");
    rgba.resize(static_cast<size_t>(w) * h * 4);
    rows.resize(h);
    for (png_uint_32 y = 0; y < h; ++y) rows[y] = rgba.data() + static_cast<size_t>(y) * w * 4;
    png_read_image(png, rows.data());
    png_destroy_read_struct(&png, &info, nullptr);
    frame.width = static_cast<int32_t>(w);
    frame.height = static_cast<int32_t>(h);
    frame.pixels.resize(static_cast<size_t>(w) * h);
    for (size_t i = 0; i < frame.pixels.size(); ++i) {
        const uint8_t* px = &rgba[i * 4];
        // Repacks RGBA bytes as 0xAARRGGBB. Bytes 10, 20, 30, 255 become 0xFF0A141E.
        frame.pixels[i] = (static_cast<uint32_t>(px[3]) << 24) | (static_cast<uint32_t>(px[0]) << 16) |
                          (static_cast<uint32_t>(px[1]) << 8) | px[2];
    }
    return true;
}

// A BMP entry: BITMAPINFOHEADER (or larger), palette, colour image, AND
// mask; rows bottom-up, height doubled.
bool DecodeBmp(const Bytes& b, CursorFrame& frame) {
    if (!b.Has(0, kBmpInfoSize)) return false;
    const uint32_t headerSize = b.U32(0);
    const int32_t width = static_cast<int32_t>(b.U32(4));
    const int32_t doubled = static_cast<int32_t>(b.U32(8));
    const uint16_t bits = b.U16(14);
    const uint32_t compression = b.U32(16);
    const uint32_t used = b.U32(32);
    // The header may be longer than 40 bytes. The palette begins right after whatever size it
    // declares, and that whole header must fit.
    if (headerSize < kBmpInfoSize || !b.Has(0, headerSize)) return false;
    // doubled < 2 rejects zero, one and negative (top-down) heights. An odd count loses its last
    // row: 65 gives 32.
    if (!SideOk(width) || doubled < 2 || !SideOk(doubled / 2)) return false;
    if (compression != 0) return false;
    if (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32) return false;
    const int32_t height = doubled / 2;
    size_t colours = 0;
    if (bits <= 8) {
        // A used count of 0 means the full palette. A 4-bit image with used = 0 reads 16 entries,
        // which is 64 bytes.
        const uint32_t most = 1u << bits;
        if (used > most) return false;
        colours = used ? used : most;
    } else {
        // A true-colour image may carry an optimisation palette; it is skipped.
        if (used > 256) return false;
        // This palette is passed over only to find where the pixels begin.
        colours = used;
    }
    const size_t paletteAt = headerSize;
    if (!b.Has(paletteAt, colours * 4)) return false;
    const size_t colourAt = paletteAt + colours * 4;
    // Rows are padded to 4 bytes. At width 32, 24 bits give (768 + 31) / 32 × 4 = 96 bytes and the
    // 1-bit mask gives 4.
    const size_t colourStride = ((static_cast<size_t>(width) * bits + 31) / 32) * 4;
    const size_t maskStride = ((static_cast<size_t>(width) + 31) / 32) * 4;
    if (!b.Has(colourAt, colourStride * height)) return false;
    const size_t maskAt = colourAt + colourStride * height;
    // A missing mask is not an error by itself; the next check decides.
    const bool hasMask = b.Has(maskAt, maskStride * height);
    // Only a 32-bit image, whose alpha says it all, may come without its mask.
    if (!hasMask && bits != 32) return false;

    frame.width = width;
    frame.height = height;
    frame.pixels.assign(static_cast<size_t>(width) * height, 0);
    bool anyAlpha = false;
    for (int32_t y = 0; y < height; ++y) {
        // Stored rows run bottom-up, so output row y comes from stored row height - 1 - y.
        const uint8_t* row = b.p + colourAt + colourStride * static_cast<size_t>(height - 1 - y);
        uint32_t* out = frame.pixels.data() + static_cast<size_t>(y) * width;
        for (int32_t x = 0; x < width; ++x) {
            uint32_t rgb = 0;
            if (bits <= 8) {
                const size_t bit = static_cast<size_t>(x) * bits;
                // Pixels are packed most significant bits first. At 4 bits, x = 0 shifts by 4 (the
                // high nibble) and x = 1 shifts by 0 (the low nibble).
                const uint32_t index = (row[bit / 8] >> (8 - bits - bit % 8)) & ((1u << bits) - 1);
                // An index past the used entries would read bytes that are not palette, so the
                // entry fails.
                if (index >= colours) return false;
                const uint8_t* c = b.p + paletteAt + index * 4;
                // Palette entries are blue, green, red and a reserved byte. Alpha stays 0 until
                // the mask pass.
                rgb = (static_cast<uint32_t>(c[2]) << 16) | (static_cast<uint32_t>(c[1]) << 8) | c[0];
            } else if (bits == 24) {
                const uint8_t* c = row + static_cast<size_t>(x) * 3;
                rgb = (static_cast<uint32_t>(c[2]) << 16) | (static_cast<uint32_t>(c[1]) << 8) | c[0];
            } else {
                const uint8_t* c = row + static_cast<size_t>(x) * 4;
                rgb = (static_cast<uint32_t>(c[3]) << 24) | (static_cast<uint32_t>(c[2]) << 16) |
                      (static_cast<uint32_t>(c[1]) << 8) | c[0];
                // Blue, green, red and alpha, with the alpha kept.
                if (c[3] != 0) anyAlpha = true;
            }
            out[x] = rgb;
        }
    }
    // Any nonzero alpha makes the alpha channel the transparency and the mask is ignored. An
    // all-zero alpha falls through to the mask, which sets each alpha to 255 or 0.
    if (bits == 32 && anyAlpha) return true;
    // The mask decides: 0 shows the colour; 1 over black is transparent, and
    // 1 over a colour (the screen inverted) is drawn opaque black.
    for (int32_t y = 0; y < height; ++y) {
        const uint8_t* mask = hasMask ? b.p + maskAt + maskStride * static_cast<size_t>(height - 1 - y) : nullptr;
        uint32_t* out = frame.pixels.data() + static_cast<size_t>(y) * width;
        for (int32_t x = 0; x < width; ++x) {
            // One bit a pixel, most significant bit first. x = 9 reads byte 1 shifted by 6.
            // Without a mask nothing is masked, so every pixel comes out opaque.
            const bool masked = mask && ((mask[x / 8] >> (7 - x % 8)) & 1);
            // The old alpha byte is dropped before the mask decides.
            const uint32_t rgb = out[x] & 0xFFFFFFu;
            if (!masked) out[x] = 0xFF000000u | rgb;
            else out[x] = rgb ? 0xFF000000u : 0;
        }
    }
    return true;
}

bool DecodeEntry(const Bytes& b, CursorFrame& frame) { return IsPng(b) ? DecodePng(b, frame) : DecodeBmp(b, frame); }

// A .cur or .ico container: the entry nearest the preferred size, deepest
// colour among equals.
bool ParseIco(const Bytes& b, CursorFrame& frame, int32_t preferred) {
    // The header is a reserved 0, a type (1 for icon, 2 for cursor) and an entry count. It is
    // followed by one 16-byte directory entry per image.
    if (!b.Has(0, 6)) return false;
    const uint16_t type = b.U16(2);
    const uint16_t count = b.U16(4);
    if (b.U16(0) != 0 || (type != 1 && type != 2) || count == 0) return false;
    // The whole directory must fit before any entry in it is read.
    if (!b.Has(6, static_cast<size_t>(count) * 16)) return false;
    int32_t best = -1;
    EntryInfo bestInfo;
    for (int32_t i = 0; i < count; ++i) {
        const size_t e = 6 + static_cast<size_t>(i) * 16;
        const uint32_t size = b.U32(e + 8);
        const uint32_t offset = b.U32(e + 12);
        // One bad entry fails the whole file; it is not skipped.
        if (!b.Has(offset, size)) return false;
        EntryInfo info;
        if (!PeekEntry(b.Sub(offset, size), info)) return false;
        if (best < 0) {
            best = i;
            bestInfo = info;
            continue;
        }
        // Ranked by width alone. With preferred 32 and entries of 16 px/8-bit, 32 px/4-bit and 32
        // px/32-bit, the distances are 16, 0 and 0, and the last wins on depth. An equal entry of
        // equal depth keeps the earlier one.
        const int32_t d = std::abs(info.width - preferred);
        const int32_t bestD = std::abs(bestInfo.width - preferred);
        if (d < bestD || (d == bestD && info.bits > bestInfo.bits)) {
            best = i;
            bestInfo = info;
        }
    }
    // best is set here: count is at least 1, and every entry either became a candidate or ended
    // the parse.
    const size_t e = 6 + static_cast<size_t>(best) * 16;
    if (!DecodeEntry(b.Sub(b.U32(e + 12), b.U32(e + 8)), frame)) return false;
    if (type == 2) {
        // A cursor's directory keeps its hot spot in the two fields at offsets 4 and 6.
        frame.hotX = b.U16(e + 4);
        frame.hotY = b.U16(e + 6);
    } else {
        // An icon points with its centre.
        frame.hotX = frame.width / 2;
        frame.hotY = frame.height / 2;
    }
    // Keeps the hot spot inside the picture. A hotX of 40 on a 32-wide frame becomes 31.
    frame.hotX = std::min(frame.hotX, frame.width - 1);
    frame.hotY = std::min(frame.hotY, frame.height - 1);
    return true;
}

// An animated cursor: RIFF "ACON" with "anih", optional "rate" and "seq ",
// and the frames as "icon" chunks of a "LIST" "fram". Chunks are padded to
// even sizes.
bool ParseAni(const Bytes& file, CursorImage& image, int32_t preferred) {
    // Twelve bytes: "RIFF", the size, then the form type "ACON".
    if (!file.Tag(0, "RIFF") || !file.Has(0, 12) || !file.Tag(8, "ACON")) return false;
    const uint32_t riffSize = file.U32(4);
    // The size counts from the form type on, so the view starts at 8 and must hold at least
    // "ACON".
    if (riffSize < 4 || !file.Has(8, riffSize)) return false;
    const Bytes riff = file.Sub(8, riffSize);
    bool haveHeader = false;
    uint32_t frames = 0, steps = 0, rate = 0, flags = 0;
    std::vector<uint32_t> rates, seq;
    std::vector<Bytes> icons;
    // Chunks start after the 4-byte form type. Each has an 8-byte header of tag and size.
    for (size_t at = 4; at < riff.n;) {
        if (!riff.Has(at, 8)) return false;
        const uint32_t size = riff.U32(at + 4);
        const size_t body = at + 8;
        if (!riff.Has(body, size)) return false;
        const Bytes chunk = riff.Sub(body, size);
        if (riff.Tag(at, "anih")) {
            // The header is 36 bytes, holding the frame count at 4, the step count at 8, the
            // default rate at 28 and the flags at 32.
            if (size < 36) return false;
            frames = chunk.U32(4);
            steps = chunk.U32(8);
            rate = chunk.U32(28);
            flags = chunk.U32(32);
            haveHeader = true;
        } else if (riff.Tag(at, "rate") || riff.Tag(at, "seq ")) {
            std::vector<uint32_t>& list = riff.Tag(at, "rate") ? rates : seq;
            if (size % 4 != 0 || size / 4 > static_cast<uint32_t>(kCursorMaxCount)) return false;
            // A later rate or seq chunk replaces an earlier one.
            list.clear();
            for (size_t i = 0; i < size / 4; ++i) list.push_back(chunk.U32(i * 4));
        } else if (riff.Tag(at, "LIST") && chunk.Tag(0, "fram")) {
            for (size_t f = 4; f < chunk.n;) {
                if (!chunk.Has(f, 8)) return false;
                const uint32_t isize = chunk.U32(f + 4);
                if (!chunk.Has(f + 8, isize)) return false;
                if (chunk.Tag(f, "icon")) {
                    // Capped before the push, so no more than kCursorMaxCount icons are ever held.
                    if (icons.size() >= static_cast<size_t>(kCursorMaxCount)) return false;
                    icons.push_back(chunk.Sub(f + 8, isize));
                }
                // Odd sizes are padded by one byte: an icon of 5 bytes moves f on by 14.
                f += 8 + static_cast<size_t>(isize) + (isize & 1);
            }
        }
        at = body + size + (size & 1);
    }
    // Frames that are not icon or cursor data (a flag the files never leave clear) are not read.
    constexpr uint32_t kIconFrames = 1, kSequence = 2;
    if (!haveHeader || !(flags & kIconFrames)) return false;
    if (frames == 0 || frames > static_cast<uint32_t>(kCursorMaxCount)) return false;
    // A step count of 0 means one step per frame.
    if (steps == 0) steps = frames;
    if (steps > static_cast<uint32_t>(kCursorMaxCount)) return false;
    // Icons beyond the frame count are not read.
    if (icons.size() < frames) return false;
    // Without both the flag and a seq chunk, the steps run through the frames in order.
    const bool sequenced = (flags & kSequence) != 0 && !seq.empty();
    if (sequenced && seq.size() < steps) return false;
    if (!rates.empty() && rates.size() < steps) return false;
    int64_t pixels = 0;
    image.frames.resize(frames);
    for (uint32_t i = 0; i < frames; ++i) {
        // Each icon chunk is a complete .cur or .ico container, parsed with the same preferred
        // size.
        if (!ParseIco(icons[i], image.frames[i], preferred)) return false;
        pixels += static_cast<int64_t>(image.frames[i].width) * image.frames[i].height;
        // The pixel total is over all frames together, so many mid-sized frames also fail.
        if (pixels > kCursorMaxPixels) return false;
    }
    image.steps.resize(steps);
    for (uint32_t i = 0; i < steps; ++i) {
        // A sequence may repeat frames, but an index out of range fails.
        const uint32_t frame = sequenced ? seq[i] : i;
        if (frame >= frames) return false;
        uint32_t jiffies = rates.empty() ? rate : rates[i];
        if (jiffies == 0) jiffies = 1;
        // Clamped to an hour so the multiplication below stays within 32 bits. Six jiffies give
        // 100 ms, and one gives 16.
        jiffies = std::min<uint32_t>(jiffies, 60u * 3600u);
        image.steps[i].frame = static_cast<int32_t>(frame);
        image.steps[i].durationMs = std::max<uint32_t>(1, jiffies * kMsPerJiffy / 60);
    }
    return true;
}

}  // namespace

bool ParseCursorFile(const uint8_t* data, size_t size, CursorImage& image, int32_t preferredSide) {
    // Cleared first so that every failure leaves image empty.
    image = CursorImage{};
    if (!data || size > kCursorFileLimit) return false;
    const Bytes b{data, size};
    bool ok = false;
    if (b.Tag(0, "RIFF")) {
        ok = ParseAni(b, image, preferredSide);
    } else {
        image.frames.resize(1);
        // A still cursor gets one frame and no steps.
        ok = ParseIco(b, image.frames[0], preferredSide);
    }
    // Drops frames already decoded before a later failure.
    if (!ok) image = CursorImage{};
    return ok;
}

int32_t CursorFrameAt(const CursorImage& image, uint32_t elapsedMs) {
    if (image.steps.empty()) return 0;
    uint64_t total = 0;
    for (const CursorImage::Step& s : image.steps) total += s.durationMs;
    // All steps have zero duration, so the first step's frame is shown throughout.
    if (total == 0) return image.steps[0].frame;
    // The animation loops. With steps of 100 and 50 ms, 260 ms gives t = 110, which passes the
    // first step and lands 10 ms into the second.
    uint64_t t = elapsedMs % total;
    for (const CursorImage::Step& s : image.steps) {
        if (t < s.durationMs) return s.frame;
        t -= s.durationMs;
    }
    return image.steps.back().frame;
}

}  // namespace platform
