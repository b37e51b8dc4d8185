// curmake: writes the demo game's cursors and the cursor fuzzer's seeds.
//   curmake demo DATA_DIR    POINTER.CUR (entry 0) and WAIT.ANI (entry 2)
//   curmake seeds DIR        one file per form the reader knows

#include <cstdio>
#include <string>
#include <vector>

#include "tools/curmake/CursorWriter.h"

namespace {

using curmake::BmpEntry;
using curmake::IcoEntry;

// A 32 × 32 arrow pointing up-left, drawn with a 1-bit palette: black
// outline, white inside, the rest transparent through the mask.
std::vector<uint8_t> Pointer() {
    // Every pixel starts black (index 0) and masked (transparent). The loop then clears the mask
    // over the arrow.
    BmpEntry e;
    e.width = 32;
    e.height = 32;
    e.bits = 1;
    e.palette = {0x000000, 0xFFFFFF};
    e.pixels.assign(32 * 32, 0);
    e.mask.assign(32 * 32, 1);
    for (int32_t y = 0; y < 20; ++y) {
        // Row y reaches x = y/2 + y/4, kept under 14. Row 8 spans 0–6 and row 19 spans 0–13.
        for (int32_t x = 0; x <= y / 2 + y / 4 && x < 14; ++x) {
            const size_t i = static_cast<size_t>(y) * 32 + x;
            // The left column, each row's last pixel and the bottom row 19 form the black outline.
            // The rest of the arrow is white (index 1).
            const bool edge = x == 0 || x == y / 2 + y / 4 || y == 19;
            e.mask[i] = 0;
            e.pixels[i] = edge ? 0 : 1;
        }
    }
    // This is a cursor (type 2) with its hot spot at the arrow's tip, 0,0.
    return curmake::WriteIco(2, {IcoEntry{curmake::WriteBmpEntry(e), 32, 32, 0, 0}});
}

// A 32 × 32 32-bit disc of colour `argb`, hot spot in the middle.
std::vector<uint8_t> Disc(uint32_t argb, int32_t radius) {
    BmpEntry e;
    e.width = 32;
    e.height = 32;
    e.bits = 32;
    // Pixels outside the circle stay 0, that is zero alpha. `mask` is left empty, so its mask rows
    // are written all 0.
    e.pixels.assign(32 * 32, 0);
    for (int32_t y = 0; y < 32; ++y) {
        for (int32_t x = 0; x < 32; ++x) {
            const int32_t dx = x - 16, dy = y - 16;
            // Includes each pixel whose squared distance from (16, 16) is within radius². Radius
            // 13 spans x 3 to 29 on row 16.
            if (dx * dx + dy * dy <= radius * radius) e.pixels[static_cast<size_t>(y) * 32 + x] = argb;
        }
    }
    // The hot spot is at 16,16, the circle's centre.
    return curmake::WriteIco(2, {IcoEntry{curmake::WriteBmpEntry(e), 32, 32, 16, 16}});
}

// Four frames of a pulsing disc: quick while small, slower while large.
std::vector<uint8_t> Wait() {
    curmake::AniFile a;
    // The radii 4, 7, 10 and 13 make the frames grow.
    a.frames = {Disc(0xFFE0A020, 4), Disc(0xFFE07020, 7), Disc(0xFFE04020, 10), Disc(0xFFC02020, 13)};
    a.rate = 6;
    a.steps = 6;
    // Step 3 shows frame 3, the largest disc, for 12 jiffies. Every other step lasts 6.
    a.rates = {6, 6, 6, 12, 6, 6};
    // The sequence plays out and back, 0-1-2-3-2-1, which is why there are 6 steps. Because `seq`
    // is given, WriteAni writes flags 1 | 2 = 3.
    a.seq = {0, 1, 2, 3, 2, 1};
    return curmake::WriteAni(a);
}

// Fills the whole palette (2^bits entries) with colours spread by a multiplier, kept to 24 bits.
// Pixel i uses index i*7 mod colours, and every fifth pixel is masked.
BmpEntry Palette(int32_t w, int32_t h, uint16_t bits) {
    BmpEntry e;
    e.width = w;
    e.height = h;
    e.bits = bits;
    const uint32_t colours = 1u << bits;
    for (uint32_t i = 0; i < colours; ++i) e.palette.push_back((i * 0x3F1F7u) & 0xFFFFFF);
    for (int32_t i = 0; i < w * h; ++i) {
        e.pixels.push_back(static_cast<uint32_t>(i * 7) % colours);
        e.mask.push_back(static_cast<uint8_t>(i % 5 == 0));
    }
    return e;
}

// Alpha is i*37 mod 256 when asked for, and 0 otherwise. The colour comes from i*0x10305, and
// every third pixel is masked.
BmpEntry TrueColour(int32_t w, int32_t h, uint16_t bits, bool alpha) {
    BmpEntry e;
    e.width = w;
    e.height = h;
    e.bits = bits;
    for (int32_t i = 0; i < w * h; ++i) {
        e.pixels.push_back((alpha ? static_cast<uint32_t>(i * 37 % 256) << 24 : 0) | (static_cast<uint32_t>(i) * 0x10305u));
        e.mask.push_back(static_cast<uint8_t>(i % 3 == 0));
    }
    return e;
}

bool Seeds(const std::string& dir) {
    bool ok = true;
    // The write comes before `&& ok`, so every file is still attempted after one fails. `ok` ends
    // false if any write failed.
    auto put = [&](const char* name, const std::vector<uint8_t>& bytes) {
        ok = curmake::WriteFile(dir + "/" + name, bytes) && ok;
    };
    // Covers 1, 4, 8, 24 and 32 bits, mixing icon and cursor types and varying the hot spots.
    put("bits1.cur", curmake::WriteIco(2, {IcoEntry{curmake::WriteBmpEntry(Palette(5, 3, 1)), 5, 3, 1, 2}}));
    put("bits4.ico", curmake::WriteIco(1, {IcoEntry{curmake::WriteBmpEntry(Palette(7, 5, 4)), 7, 5, 0, 0}}));
    put("bits8.cur", curmake::WriteIco(2, {IcoEntry{curmake::WriteBmpEntry(Palette(9, 4, 8)), 9, 4, 3, 3}}));
    put("bits24.cur", curmake::WriteIco(2, {IcoEntry{curmake::WriteBmpEntry(TrueColour(3, 6, 24, false)), 3, 6, 2, 5}}));
    put("bits32.cur", curmake::WriteIco(2, {IcoEntry{curmake::WriteBmpEntry(TrueColour(6, 6, 32, true)), 6, 6, 1, 1}}));
    // With alpha off, this 4 × 4 entry's alpha bytes are all 0.
    put("bits32-mask.cur",
        curmake::WriteIco(2, {IcoEntry{curmake::WriteBmpEntry(TrueColour(4, 4, 32, false)), 4, 4, 0, 0}}));
    std::vector<uint32_t> png(16 * 16);
    for (size_t i = 0; i < png.size(); ++i) png[i] = static_cast<uint32_t>(i) * 0x010203u;
    // The entry's data is a whole PNG file rather than a BMP entry.
    put("png.ico", curmake::WriteIco(1, {IcoEntry{curmake::WritePng(png, 16, 16), 16, 16, 0, 0}}));
    // One cursor holds three entries of different sizes and depths.
    put("choice.cur", curmake::WriteIco(2, {IcoEntry{curmake::WriteBmpEntry(Palette(16, 16, 4)), 16, 16, 0, 0},
                                            IcoEntry{curmake::WriteBmpEntry(TrueColour(32, 32, 24, false)), 32, 32, 5, 5},
                                            IcoEntry{curmake::WriteBmpEntry(TrueColour(32, 32, 32, true)), 32, 32, 6, 6}}));
    put("pointer.cur", Pointer());
    put("wait.ani", Wait());
    // With no `rates` and no `seq`, anih gets steps = 2, flags 1 and rate 6. The junk chunk adds
    // an odd-sized chunk to skip.
    curmake::AniFile plain;
    plain.frames = {Disc(0xFF00FF00, 3), Disc(0xFF0000FF, 5)};
    plain.junk = true;
    put("plain.ani", curmake::WriteAni(plain));
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: curmake demo DATA_DIR | curmake seeds DIR\n");
        return 2;
    }
    // Any first word other than demo or seeds leaves ok false, so it ends with the same message
    // and status 1 as a failed write.
    const std::string what = argv[1], dir = argv[2];
    bool ok = false;
    if (what == "demo") {
        // With &&, WAIT.ANI is not written if POINTER.CUR fails.
        ok = curmake::WriteFile(dir + "/POINTER.CUR", Pointer()) && curmake::WriteFile(dir + "/WAIT.ANI", Wait());
    } else if (what == "seeds") {
        ok = Seeds(dir);
    }
    if (!ok) std::fprintf(stderr, "curmake: cannot write into %s\n", dir.c_str());
    return ok ? 0 : 1;
}
