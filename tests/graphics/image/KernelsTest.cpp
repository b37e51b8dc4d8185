// Every vectorised kernel set against the reference set: a table of modes ×
// colours × clip cases over images whose channels take the values 0, 1,
// 127, 128, 254 and 255 in every combination. Both sets must give the same
// bytes; the first mismatch saves both images.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

#include "graphics/image/BlitKernels.h"
#include "graphics/image/DIBImage.h"
#include "tests/graphics/image/ImageTestUtil.h"

namespace {

constexpr uint32_t kValues[6] = {0, 1, 127, 128, 254, 255};

// 36 × 36 pixels: every (a, r, g, b) combination of the six values once,
// shuffled by `seed` so that source and destination pixels meet in many pairings.
uint32_t Combination(int x, int y, int seed) {
    // 36 × 36 = 1296 = 6^4, so `i` meets each index once per image, and seed × 367 rotates the
    // starting index. The alpha comes from i % 6, then red, green and blue from the higher base-6
    // digits. With seed 0, pixel (1, 0) has i = 1, giving 0x01000000.
    const int i = (y * 36 + x + seed * 367) % 1296;
    return kValues[i % 6] << 24 | kValues[i / 6 % 6] << 16 | kValues[i / 36 % 6] << 8 | kValues[i / 216 % 6];
}

// Each mode is drawn once with the reference set and once with the set under test, with identical
// arguments.
struct Mode {
    const char* name;
    std::function<void(CDIBImage& src, CDIBImage& dst, int x, int y, uint32_t color)> draw;
};

// A turned quad whose corners reach past the start point (x − 4, y − 3), so at the edge places it
// leaves the destination. It samples the whole 36 × 36 source.
DIBVERTEX Rotated(int x, int y, uint32_t color) {
    return imgtest::Quad({x + 10, y - 3, x + 45, y + 8, x + 33, y + 41, x - 4, y + 30}, {0, 0, 35, 0, 35, 35, 0, 35},
                         color);
}

// An upright zoom: destination corners 70 and 52 apart from source corners 33 and 31 apart,
// roughly doubling, with a source that starts off the origin.
DIBVERTEX Zoomed(int x, int y, uint32_t color) {
    return imgtest::Quad({x, y, x + 70, y, x + 70, y + 52, x, y + 52}, {1, 2, 34, 2, 34, 33, 1, 33}, color);
}

// BltBlend takes destination x, y, then source x, y, width, height and colour. The odd-width and
// narrow modes give rows of 31 pixels and 1 pixel.
const Mode kModes[] = {
    {"BltBlend", [](CDIBImage& s, CDIBImage& d, int x, int y, uint32_t c) { s.BltBlend(&d, x, y, 0, 0, 36, 36, c); }},
    {"BltBlendOddWidth",
     [](CDIBImage& s, CDIBImage& d, int x, int y, uint32_t c) { s.BltBlend(&d, x, y, 3, 1, 31, 30, c); }},
    {"BltBlendNarrow",
     [](CDIBImage& s, CDIBImage& d, int x, int y, uint32_t c) { s.BltBlend(&d, x, y, 5, 0, 1, 36, c); }},
    {"BltFast", [](CDIBImage& s, CDIBImage& d, int x, int y, uint32_t c) { s.BltFast(&d, x, y, 1, 1, 35, 35, c); }},
    {"StretchBltCopySmooth",
     [](CDIBImage& s, CDIBImage& d, int x, int y, uint32_t c) { s.StretchBltCopy(&d, Rotated(x, y, c), true); }},
    {"StretchBltCopyZoom",
     [](CDIBImage& s, CDIBImage& d, int x, int y, uint32_t c) { s.StretchBltCopy(&d, Zoomed(x, y, c), true); }},
    {"StretchBltBlendPoint",
     [](CDIBImage& s, CDIBImage& d, int x, int y, uint32_t c) { s.StretchBltBlend(&d, Rotated(x, y, c), false); }},
    {"StretchBltBlendSmooth",
     [](CDIBImage& s, CDIBImage& d, int x, int y, uint32_t c) { s.StretchBltBlend(&d, Zoomed(x, y, c), true); }},
    {"StretchBltBlendShadow",
     [](CDIBImage& s, CDIBImage& d, int x, int y, uint32_t c) {
         DIBVERTEX v = Rotated(x, y, c);
         // The two right-hand corners get different z values, so z varies across the shadowed
         // quad.
         v.dst[1].z = 100;
         v.dst[2].z = 300;
         s.StretchBltBlendShadow(&d, v, true);
     }},
    {"StretchBltFastSmooth",
     [](CDIBImage& s, CDIBImage& d, int x, int y, uint32_t c) { s.StretchBltFast(&d, Zoomed(x, y, c), true); }},
};

// Opaque white, half alpha, mixed channels, alpha 1, all zero, and alpha 254 with zero blue.
const uint32_t kColours[] = {0xFFFFFFFF, 0x80FFFFFF, 0xFF7F01FE, 0x01FFFFFF, 0x00000000, 0xFE80FF00};

// Destination positions: inside, straddling each edge, odd and even starts.
const struct {
    int x, y;
} kPlaces[] = {{0, 0}, {1, 2}, {-7, 3}, {-8, -5}, {20, 30}, {43, 1}, {5, 47}, {-30, -30}};

TEST(Kernels, VectorisedSetsMatchTheReference) {
    const std::vector<const blit::Kernels*> sets = blit::Available();
    ASSERT_GE(sets.size(), 1u);
    EXPECT_STREQ(sets[0]->name, "reference");
    auto src = imgtest::Make(36, 36, [](int x, int y) { return Combination(x, y, 0); });
    int compared = 0;
    for (const blit::Kernels* fast : sets) {
        // The reference set is not compared with itself here.
        if (fast == &blit::Reference()) continue;
        for (const Mode& mode : kModes) {
            for (uint32_t colour : kColours) {
                for (const auto& place : kPlaces) {
                    // The destinations use seed 1 and the source uses seed 0, so pixels are paired
                    // differently from the source layout.
                    auto want = imgtest::Make(50, 50, [](int x, int y) { return Combination(x, y, 1); });
                    auto got = imgtest::Make(50, 50, [](int x, int y) { return Combination(x, y, 1); });
                    // SetActive switches the kernel set used by the drawing calls. It is reset
                    // with nullptr after both draws.
                    blit::SetActive(&blit::Reference());
                    mode.draw(*src, *want, place.x, place.y, colour);
                    blit::SetActive(fast);
                    mode.draw(*src, *got, place.x, place.y, colour);
                    blit::SetActive(nullptr);
                    char name[160];
                    std::snprintf(name, sizeof name, "kernels-%s-%s-%08x-%d-%d", fast->name, mode.name, colour,
                                  place.x, place.y);
                    ASSERT_TRUE(imgtest::SamePixels(*got, *want, name));
                    ++compared;
                }
            }
        }
    }
    // With only the reference set, the loop compares nothing and the test is skipped rather than
    // passed.
    if (sets.size() == 1) GTEST_SKIP() << "no vectorised kernel set on this processor";
    EXPECT_GT(compared, 0);
}

// The row kernels on their own, at every length up to 40 and every offset,
// so each vector width's tails are covered.
TEST(Kernels, RowTailsMatchTheReference) {
    // 64 entries cover the largest offset, 7, plus the largest length, 40.
    std::vector<uint32_t> s(64), d0(64);
    for (int i = 0; i < 64; ++i) {
        s[i] = Combination(i, i / 3, 2);
        d0[i] = Combination(i, 7, 3);
    }
    // A pair at 10..11 and a run of four at 20..23 of fully transparent source pixels.
    s[10] = s[11] = s[20] = s[21] = s[22] = s[23] = 0x00FFFFFF;  // transparent pairs and groups
    const blit::Kernels& ref = blit::Reference();
    for (const blit::Kernels* k : blit::Available()) {
        for (int offset = 0; offset < 8; ++offset) {
            for (int n = 0; n <= 40; ++n) {
                for (int which = 0; which < 3; ++which) {
                    for (uint32_t colour : {0xFFFFFFFFu, 0x80FF7F01u}) {
                        std::vector<uint32_t> a = d0, b = d0;
                        auto pick = [&](const blit::Kernels& set) {
                            // `which` picks one of three row kernels that share the arguments
                            // destination, source, length and colour.
                            return which == 0 ? set.blendRow : which == 1 ? set.blendSkipRow : set.fastRow;
                        };
                        // Source and destination get the same offset, so the start position moves
                        // through 0..7 while lengths run 0..40.
                        pick(ref)(a.data() + offset, s.data() + offset, n, colour);
                        pick(*k)(b.data() + offset, s.data() + offset, n, colour);
                        ASSERT_EQ(a, b) << k->name << " kernel " << which << " colour " << std::hex << colour
                                        << std::dec << " offset " << offset << " length " << n;
                    }
                }
            }
        }
    }
}

// The transitions' rows at every length up to 40 and every offset, over the
// value table, at the weights and limits where the formulas turn.
TEST(Kernels, TransitionRowsMatchTheReference) {
    std::vector<uint32_t> from(64), to(64), mask(64), d0(64);
    for (int i = 0; i < 64; ++i) {
        from[i] = Combination(i, 1, 6);
        to[i] = Combination(i, 2, 7);
        mask[i] = Combination(i, 3, 8);
        d0[i] = Combination(i, 4, 9);
    }
    // Soft-edge weight tables: all below 0, all 255, and a ramp through 0.
    std::vector<int32_t> none(256, -3), full(256, 255), ramp(256);
    // The ramp gives −200 at m = 0, 0 at m = 100, 254 at m = 227, and 255 from m = 228, where 256
    // is capped.
    for (int m = 0; m < 256; ++m) ramp[m] = std::min(m * 2 - 200, 255);
    const blit::Kernels& ref = blit::Reference();
    for (const blit::Kernels* k : blit::Available()) {
        for (int offset = 0; offset < 8; ++offset) {
            for (int n = 0; n <= 40; ++n) {
                auto check = [&](const char* what, uint32_t value, auto run) {
                    std::vector<uint32_t> a = d0, b = d0;
                    run(ref, a.data());
                    run(*k, b.data());
                    ASSERT_EQ(a, b) << k->name << " " << what << " " << value << " offset " << offset << " length "
                                    << n;
                };
                const uint32_t* f = from.data() + offset;
                const uint32_t* t = to.data() + offset;
                const uint32_t* m = mask.data() + offset;
                for (uint32_t a : kValues) {
                    // 255 is skipped because the fade's weights stop at 254.
                    if (a == 255) continue;  // the fade's weights run 0..254
                    check("fade", a, [&](const blit::Kernels& s, uint32_t* d) { s.fadeRow(d + offset, f, t, n, a); });
                }
                for (uint32_t limit : kValues) {
                    check("threshold", limit,
                          [&](const blit::Kernels& s, uint32_t* d) { s.thresholdRow(d + offset, f, t, m, n, limit); });
                }
                check("dissolve", 0, [&](const blit::Kernels& s, uint32_t* d) { s.dissolveRow(d + offset, f, t, m, n); });
                check("pick", 0, [&](const blit::Kernels& s, uint32_t* d) { s.pickRow(d + offset, f, t, m, n); });
                const std::vector<int32_t>* tables[] = {&none, &full, &ramp};
                for (uint32_t i = 0; i < 3; ++i) {
                    check("soft", i, [&](const blit::Kernels& s, uint32_t* d) {
                        s.softRow(d + offset, f, t, m, n, tables[i]->data());
                    });
                }
            }
        }
    }
}

// The samplers along paths that leave the source on every side.
TEST(Kernels, SamplersMatchTheReference) {
    auto img = imgtest::Make(36, 36, [](int x, int y) { return Combination(x, y, 4); });
    // A source built from the image's pixels, width and height.
    const blit::Source src{img->GetPixels(), 36, 36};
    const struct {
        // Start u, v and per-sample steps du, dv, where 65536 is one pixel. The first path moves
        // half a pixel across and a quarter down per sample. 46341 ≈ 65536 × 0.7071 gives a 45°
        // turn.
        int64_t u, v, du, dv;
    } paths[] = {
        {0, 0, 32768, 16384},          {-70000, 5 << 16, 40000, 0},      {35 << 16, 35 << 16, -30000, -20000},
        {3 << 16, 0, 0, 65536 * 2},    {100, 200, 65535, 1},             {10 << 16, -(1 << 20), 7000, 90000},
        {int64_t{1} << 40, 0, -(int64_t{1} << 30), 12345},
        // Nearly one pixel across and little down: runs of one source row, breaking at either step.
        {(5 << 16) + 1000, (3 << 16) + 60000, 65536 + 300, -200}, {0x8000, 10 << 16, 65536, 0},
        {2 << 16, (30 << 16) + 0xFFFF, 65536 - 3000, -3000},      {-(3 << 16), 4 << 16, 65536 + 4096, 4096},
        // Turned: the unsmoothed positions go eight at a time.
        {(20 << 16) + 7, 100, 46341, 46341},                       {34 << 16, 2 << 16, -(65536 - 500), 150},
    };
    // 45 matches the largest sample count in the `n` list.
    std::vector<uint32_t> a(45), b(45);
    for (const blit::Kernels* k : blit::Available()) {
        for (const auto& p : paths) {
            for (bool smooth : {false, true}) {
                for (bool alphaOnly : {false, true}) {
                    for (int n : {1, 2, 3, 7, 45}) {
                        const blit::SampleSpan span{p.u, p.v, p.du, p.dv, smooth, alphaOnly};
                        blit::Reference().sampleRow(src, span, a.data(), n);
                        k->sampleRow(src, span, b.data(), n);
                        for (int i = 0; i < n; ++i) {
                            // Samples of alpha 0 may come back as 0 when only alpha counts.
                            if (alphaOnly && (a[i] >> 24) == 0 && b[i] == 0) continue;
                            ASSERT_EQ(a[i], b[i]) << k->name << " path u=" << p.u << " smooth=" << smooth
                                                  << " alphaOnly=" << alphaOnly << " n=" << n << " i=" << i;
                        }
                        // Sampling and blending in one pass equals the two passes.
                        for (uint32_t colour : {0xFFFFFFFFu, 0x807F40FFu}) {
                            std::vector<uint32_t> da(45), db(45), scratch(45);
                            for (int i = 0; i < 45; ++i) da[i] = db[i] = Combination(i, 3, 5);
                            // Both sets get the same scratch buffer and identical starting
                            // destination rows, so any difference comes from the kernels.
                            blit::Reference().sampleBlendRow(src, span, da.data(), n, colour, scratch.data());
                            k->sampleBlendRow(src, span, db.data(), n, colour, scratch.data());
                            ASSERT_EQ(da, db) << k->name << " sampleBlendRow path u=" << p.u << " n=" << n;
                        }
                    }
                }
            }
        }
    }
}

}  // namespace
