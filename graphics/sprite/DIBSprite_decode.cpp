// CDIBSprite's SGD and PNG decoders. Both check every run and every length
// against the data and the pixel block before they touch either.

#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstring>
#include <vector>

#include "base/Record.h"
#include "base/Trace.h"
#include "graphics/sprite/DIBSprite.h"

namespace {

// "ＲＧＢ展開に失敗": a colour code with both top bits set, skipped.
const char kBadColourCode[] = "\x82q\x82" "f\x82" "a\x93W\x8AJ\x82\xC9\x8E\xB8\x94s";

uint32_t Bgr(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16;
}

// Takes one section (a u32 length and that many bytes) from [p, end).
bool TakeSection(const uint8_t*& p, const uint8_t* end, const uint8_t*& sectionEnd) {
    if (end - p < 4) return false;
    const uint32_t length = ReadLE32(p);
    p += 4;
    if (length > static_cast<size_t>(end - p)) return false;
    sectionEnd = p + length;
    return true;
}

// Applies one delta word to the running colour (0x00RRGGBB, each channel wrapping).
uint32_t ApplyDelta(uint32_t colour, uint32_t d) {
    uint32_t r = colour >> 16 & 0xFF, g = colour >> 8 & 0xFF, b = colour & 0xFF;
    if (d & 0x8000) {
        r += d >> 10 & 0x1F;
        g += d >> 5 & 0x1F;
        b += d & 0x1F;
    } else {
        r += (d & 0x4000) ? 0u - (d >> 10 & 0xF) : (d >> 10 & 0xF);
        g += (d & 0x0200) ? 0u - (d >> 5 & 0xF) : (d >> 5 & 0xF);
        b += (d & 0x0010) ? 0u - (d & 0xF) : (d & 0xF);
    }
    return (r & 0xFF) << 16 | (g & 0xFF) << 8 | (b & 0xFF);
}

// One PNG decode's input: the stream and how much of it libpng has taken.
struct PngSource {
    const uint8_t* data;
    size_t size;
    size_t pos;
};

void PngRead(png_structp png, png_bytep out, png_size_t length) {
    auto* src = static_cast<PngSource*>(png_get_io_ptr(png));
    if (length > src->size - src->pos) png_error(png, "PNG stream cut short");
    std::memcpy(out, src->data + src->pos, length);
    src->pos += length;
}

[[noreturn]] void PngReadError(png_structp png, png_const_charp) {
    TracePush("CDIBSprite::PNGReadError");
    png_longjmp(png, 1);
}

void PngReadWarning(png_structp, png_const_charp) {
    TracePush("CDIBSprite::PNGReadError");
}

}  // namespace

const uint8_t* CDIBSprite::ExecDecodeSGD(uint32_t* pixels, size_t count, const uint8_t* data, size_t size) {
    PK_TRACE();
    const uint8_t* p = data;
    const uint8_t* const end = data + size;

    // Alpha section: each pixel := alpha << 24.
    const uint8_t* alphaEnd;
    if (!TakeSection(p, end, alphaEnd)) return nullptr;
    size_t at = 0;
    while (p < alphaEnd) {
        if (alphaEnd - p < 2) return nullptr;
        const uint32_t word = ReadLE16(p);
        p += 2;
        if (word & 0x8000) {
            const size_t n = (word & 0x7FFF) + 1;
            if (p >= alphaEnd || n > count - at) return nullptr;
            std::fill_n(pixels + at, n, static_cast<uint32_t>(*p++) << 24);
            at += n;
        } else {
            const size_t n = word;
            if (n > static_cast<size_t>(alphaEnd - p) || n > count - at) return nullptr;
            for (size_t k = 0; k < n; ++k) pixels[at + k] = static_cast<uint32_t>(p[k]) << 24;
            p += n;
            at += n;
        }
    }
    // Pixels the alpha runs did not reach start out empty, so the colours below OR into zero.
    std::fill(pixels + at, pixels + count, 0u);

    // Colour section: blue, green and red OR-ed into the same pixels.
    const uint8_t* colourEnd;
    if (!TakeSection(p, end, colourEnd)) return nullptr;
    at = 0;
    while (p < colourEnd) {
        const uint32_t t = *p++;
        const size_t left = static_cast<size_t>(colourEnd - p);
        switch (t >> 6) {
            case 0: {  // literal
                const size_t n = t & 0x3F;
                if (3 * n > left || n > count - at) return nullptr;
                for (size_t k = 0; k < n; ++k, p += 3) pixels[at + k] |= Bgr(p);
                at += n;
                break;
            }
            case 1: {  // repeat
                const size_t n = (t & 0x3F) + 1;
                if (3 > left || n > count - at) return nullptr;
                const uint32_t c = Bgr(p);
                p += 3;
                for (size_t k = 0; k < n; ++k) pixels[at + k] |= c;
                at += n;
                break;
            }
            case 2: {  // delta from the pixel before the run (black before the first)
                const size_t n = t & 0x3F;
                if (2 * n > left || n > count - at) return nullptr;
                uint32_t c = at > 0 ? pixels[at - 1] & 0x00FFFFFFu : 0;
                for (size_t k = 0; k < n; ++k, p += 2) {
                    c = ApplyDelta(c, ReadLE16(p));
                    pixels[at + k] |= c;
                }
                at += n;
                break;
            }
            default: TracePush(kBadColourCode); break;
        }
    }
    return colourEnd;
}

const uint8_t* CDIBSprite::ExecDecodePNG(uint32_t* pixels, int32_t width, int32_t height, const uint8_t* data,
                                         size_t size) {
    PK_TRACE();
    if (size < 8 || png_sig_cmp(data, 0, 8) != 0) return nullptr;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, PngReadError, PngReadWarning);
    if (!png) return nullptr;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return nullptr;
    }
    // Everything that must outlive a longjmp is set up before setjmp and not changed after it.
    PngSource source{data, size, 0};
    std::vector<uint8_t> row(static_cast<size_t>(width) * 3);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return nullptr;
    }
    png_set_read_fn(png, &source, PngRead);
#ifdef PK_FUZZING
    // Mutated streams rarely keep their checksums; let the fuzzer reach the pixel rows.
    png_set_crc_action(png, PNG_CRC_QUIET_USE, PNG_CRC_QUIET_USE);
#endif
    png_read_info(png, info);
    png_uint_32 w = 0, h = 0;
    int depth = 0, colourType = 0, interlace = 0;
    png_get_IHDR(png, info, &w, &h, &depth, &colourType, &interlace, nullptr, nullptr);
    // Only the forms the files are written in: 8-bit truecolour, with or without alpha, not interlaced.
    const bool alpha = colourType == PNG_COLOR_TYPE_RGB_ALPHA;
    if (w != static_cast<png_uint_32>(width) || h != static_cast<png_uint_32>(height) || depth != 8 ||
        (!alpha && colourType != PNG_COLOR_TYPE_RGB) || interlace != PNG_INTERLACE_NONE) {
        png_destroy_read_struct(&png, &info, nullptr);
        return nullptr;
    }
    png_set_bgr(png);
    png_read_update_info(png, info);
    for (int32_t y = 0; y < height; ++y) {
        uint32_t* out = pixels + static_cast<size_t>(y) * width;
        if (alpha) {
            // Blue, green, red, alpha bytes are the pixel words as they lie in memory.
            png_read_row(png, reinterpret_cast<png_bytep>(out), nullptr);
        } else {
            // Without alpha the pixels get alpha 0, as the files were always read.
            png_read_row(png, row.data(), nullptr);
            for (int32_t x = 0; x < width; ++x) out[x] = Bgr(&row[3 * static_cast<size_t>(x)]);
        }
    }
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    return data + source.pos;
}
