// The demo's message-window pictures, drawn by their program, agree with
// the window's layout and the demo's MESWND: every cell the layout names
// exists, each button's cells have the size of its place in the hit map,
// and the hit map holds the button ids there and 255 everywhere else.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "graphics/sprite/DIBSprite.h"
#include "scenario/SnrBuffer.h"
#include "tests/support/TestSupport.h"
#include "tests/tools/ToolRun.h"
#include "tools/pksc/Compiler.h"

namespace {

constexpr int32_t kButtons = 12;

// The window's built-in layout: button places (items 30-41) and first cells
// (items 50-61); SKIP and AUTO have ten cells, the others five.
struct ButtonLayout {
    int32_t x, y;
    int32_t cells[10];
};

ButtonLayout DefaultLayout(int32_t id) {
    static const int32_t places[kButtons][3] = {
        {180, 429, 2},  {640, 441, 7},  {666, 441, 12}, {701, 451, 17}, {749, 451, 22}, {701, 472, 27},
        {701, 482, 27}, {701, 493, 32}, {701, 514, 42}, {701, 535, 52}, {701, 556, 57}, {701, 577, 62},
    };
    ButtonLayout b{places[id][0], places[id][1], {}};
    for (int32_t i = 0; i < 10; ++i) b.cells[i] = places[id][2] + i;
    return b;
}

bool IsCheck(int32_t id) { return id == 7 || id == 8; }

class DemoWindow : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(pktest::RunTool(PK_DEMO_WINDOW, {mDir.Path(), mDir.Path()}), 0)
            << "the picture program failed (is a Japanese font installed?)";
        ASSERT_TRUE(Read("GAME_P.MGD", mParts));
        ASSERT_TRUE(Read("NAME_P.MGD", mPlates));
        ASSERT_TRUE(Read("FONT.MGD", mGlyphs));
        const std::string bmp = pktest::ReadFile(mDir.File("GAME_C.BMP"));
        ASSERT_EQ(bmp.size(), 1078u + 800u * 600u);
        mHit.assign(bmp.begin() + 1078, bmp.end());

        const pksc::CompileResult r = pksc::CompileFile(pktest::SourceDir() + "/demo/scenario/MESWND.txt");
        ASSERT_TRUE(r.ok()) << r.errors[0].Format();
        const std::vector<uint8_t> file = r.image.Build(nullptr);
        ASSERT_TRUE(mSetup.ReadData("MESWND", file.data(), file.size(), nullptr));
    }

    bool Read(const char* name, CDIBSprite& sprite) {
        const std::string data = pktest::ReadFile(mDir.File(name));
        return sprite.ReadMemory(name, reinterpret_cast<const uint8_t*>(data.data()), data.size());
    }

    // The built-in layout with what MESWND gives for the button.
    ButtonLayout Layout(int32_t id) {
        ButtonLayout b = DefaultLayout(id);
        mSetup.SeekBegin(0);
        mSetup.GetSetupParam(3, 30 + id, "NN", {&b.x, &b.y});
        mSetup.SeekBegin(0);
        if (IsCheck(id)) {
            int32_t* c = b.cells;
            mSetup.GetSetupParam(3, 50 + id, "NNNNNNNNNN",
                                 {&c[0], &c[1], &c[2], &c[3], &c[4], &c[5], &c[6], &c[7], &c[8], &c[9]});
        } else {
            mSetup.GetSetupParam(3, 50 + id, "NNNNN", {&b.cells[0], &b.cells[1], &b.cells[2], &b.cells[3], &b.cells[4]});
        }
        return b;
    }

    // Whether a cell shows anything: some pixel of it is not transparent.
    static bool Drawn(const CDIBSprite& sprite, int32_t cell) {
        const int16_t* c = sprite.GetCell(cell);
        if (!c) return false;
        for (int32_t y = c[1]; y < c[1] + c[3]; ++y) {
            for (int32_t x = c[0]; x < c[0] + c[2]; ++x) {
                if (sprite.At(x, y) >> 24 != 0) return true;
            }
        }
        return false;
    }

    pktest::TempDir mDir;
    CDIBSprite mParts, mPlates, mGlyphs;
    std::vector<uint8_t> mHit;
    CSnrBuffer mSetup;
};

TEST_F(DemoWindow, ButtonCellsMatchTheirPlacesInTheHitMap) {
    std::vector<int32_t> owner(800 * 600, 255);
    for (int32_t id = 0; id < kButtons; ++id) {
        SCOPED_TRACE(id);
        const ButtonLayout b = Layout(id);
        const int16_t* first = mParts.GetCell(b.cells[0]);
        ASSERT_NE(first, nullptr);
        for (int32_t i = 0; i < (IsCheck(id) ? 10 : 5); ++i) {
            const int16_t* c = mParts.GetCell(b.cells[i]);
            ASSERT_NE(c, nullptr) << "cell " << b.cells[i];
            EXPECT_EQ(c[2], first[2]);
            EXPECT_EQ(c[3], first[3]);
            EXPECT_TRUE(Drawn(mParts, b.cells[i])) << "cell " << b.cells[i];
        }
        for (int32_t y = b.y; y < b.y + first[3]; ++y) {
            for (int32_t x = b.x; x < b.x + first[2]; ++x) {
                ASSERT_EQ(owner[static_cast<size_t>(y) * 800 + x], 255) << "buttons overlap at " << x << ", " << y;
                owner[static_cast<size_t>(y) * 800 + x] = id;
            }
        }
    }
    for (size_t i = 0; i < mHit.size(); ++i) {
        ASSERT_EQ(mHit[i], owner[i]) << "hit map at " << i % 800 << ", " << i / 800;
    }
}

TEST_F(DemoWindow, TheWindowBaseWaitMarkPlatesAndGlyphsAreThere) {
    // Cell 0 holds the text area (8, 8 - 645, 116) inside the window.
    const int16_t* base = mParts.GetCell(0);
    ASSERT_NE(base, nullptr);
    EXPECT_GT(base[2], 645);
    EXPECT_GT(base[3], 116);
    EXPECT_LE(15 + base[2], 800);
    EXPECT_LE(469 + base[3], 600);
    EXPECT_TRUE(Drawn(mParts, 67)) << "the wait mark";
    // Plates 0-2: the unknown voice and the two speakers.
    ASSERT_GE(mPlates.GetCellCount(), 3);
    for (int32_t i = 0; i < 3; ++i) EXPECT_TRUE(Drawn(mPlates, i)) << "plate " << i;
    // Glyphs 100-103 draw cells 0-3 at the default text size.
    ASSERT_GE(mGlyphs.GetCellCount(), 4);
    for (int32_t i = 0; i < 4; ++i) {
        EXPECT_TRUE(Drawn(mGlyphs, i)) << "glyph " << i;
        EXPECT_EQ(mGlyphs.GetCell(i)[2], 24);
        EXPECT_EQ(mGlyphs.GetCell(i)[3], 24);
    }
}

}  // namespace
