// Reading PNG files of every kind with libpng's own transformations.

#include "tools/mgdconv/PngFile.h"

#include <png.h>

#include <csetjmp>
#include <cstring>

#include "graphics/sprite/MgdFormat.h"
#include "platform/Files.h"

namespace {

// Keeps the read position within the caller's bytes for ReadFn. `pos` never passes data->size().
struct Source {
    const std::vector<uint8_t>* data;
    size_t pos;
};

void ReadFn(png_structp png, png_bytep out, png_size_t length) {
    auto* src = static_cast<Source*>(png_get_io_ptr(png));
    // Because pos ≤ size, the subtraction cannot wrap. png_error does not return: it reaches
    // ErrorFn, which jumps back.
    if (length > src->data->size() - src->pos) png_error(png, "file cut short");
    std::memcpy(out, src->data->data() + src->pos, length);
    src->pos += length;
}

// Stores libpng's message in the string given as the error pointer (the caller's `why`). It then
// jumps to the active setjmp, since returning is not allowed.
[[noreturn]] void ErrorFn(png_structp png, png_const_charp message) {
    auto* why = static_cast<std::string*>(png_get_error_ptr(png));
    *why = message;
    png_longjmp(png, 1);
}

void WarningFn(png_structp, png_const_charp) {}

}  // namespace

bool ReadPngRgba(const std::vector<uint8_t>& data, int32_t& width, int32_t& height, std::vector<uint32_t>& pixels,
                 std::string& why) {
    // The outputs are cleared first, so a failure leaves them empty.
    width = height = 0;
    pixels.clear();
    if (data.size() < 8 || png_sig_cmp(data.data(), 0, 8) != 0) {
        why = "not a PNG file";
        return false;
    }
    // `why` becomes the error pointer that ErrorFn fills.
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &why, ErrorFn, WarningFn);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    Source source{&data, 0};
    std::vector<uint8_t> image;
    std::vector<png_bytep> rows;
    // A non-zero return means ErrorFn jumped here while the header was read or the transformations
    // were set up.
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
        pixels.clear();
        return false;
    }
    png_set_read_fn(png, &source, ReadFn);
    png_read_info(png, info);
    png_set_expand(png);  // palette to RGB, grey below 8 bits to 8, transparency chunks to alpha
    png_set_scale_16(png);
    png_set_gray_to_rgb(png);
    png_set_filler(png, 0xFF, PNG_FILLER_AFTER);  // only where there is no alpha: opaque
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    const png_uint_32 w = png_get_image_width(png, info), h = png_get_image_height(png, info);
    // The 64-bit product cannot overflow. The row-size check makes sure the transformations really
    // give 4 bytes per pixel.
    if (static_cast<uint64_t>(w) * h > kMgdMaxPixels || png_get_rowbytes(png, info) != static_cast<size_t>(w) * 4) {
        why = "larger than an MGD picture can be";
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    image.resize(static_cast<size_t>(w) * h * 4);
    rows.resize(h);
    // The row pointers point into one contiguous buffer, top row first.
    for (png_uint_32 y = 0; y < h; ++y) rows[y] = image.data() + static_cast<size_t>(y) * w * 4;
    // A new landing point: the buffers above changed after the first one.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    png_read_image(png, rows.data());
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);

    width = static_cast<int32_t>(w);
    height = static_cast<int32_t>(h);
    pixels.resize(static_cast<size_t>(w) * h);
    for (size_t i = 0; i < pixels.size(); ++i) {
        const uint8_t* p = &image[4 * i];
        // Bytes R, G, B, A become 0xAARRGGBB. For example, 12 34 56 FF gives 0xFF123456.
        pixels[i] = static_cast<uint32_t>(p[3]) << 24 | static_cast<uint32_t>(p[0]) << 16 |
                    static_cast<uint32_t>(p[1]) << 8 | p[2];
    }
    return true;
}

// Reads the whole file and passes it to the in-memory reader. `why` names the path when the read
// fails.
bool ReadPngRgba(const std::string& path, int32_t& width, int32_t& height, std::vector<uint32_t>& pixels,
                 std::string& why) {
    std::vector<uint8_t> data;
    if (!platform::ReadWholeFile(path, data)) {
        why = "cannot read " + path;
        return false;
    }
    return ReadPngRgba(data, width, height, pixels, why);
}
