/*
 * Builds what a screen test runs on: an opener screen filled with one colour that records the
 * answers sent back to it, plus pictures and hit maps registered with the engine harness. Start
 * makes the opener the first screen and runs past the input's activation delay. Input turns
 * relative frame numbers into absolute ones using the system's current pass count. Settle and the
 * read-back helpers inspect the running game through the global main window. Blended works out
 * expected colours by running the engine's own blend on single pixels.
 */
#include "tests/screens/ScreenRig.h"

#include <gtest/gtest.h>

#include <sstream>

#include "app/MainWindow_local.h"
#include "base/MainWindow.h"
#include "flow/RootFlow.h"
#include "graphics/image/DIBImage.h"
#include "platform/headless/HeadlessSystem.h"

namespace pktest {

// Returns false without drawing when Initialize fails, since the back image is only usable after
// it.
bool OpenerScreen::Build() {
    if (!CDIBBaseScreen::Initialize()) return false;
    mpBackImage->FillFull(kColor);
    CopyImage(mpDrawImage);
    return true;
}

// Keeps every (code, answer) pair in arrival order and returns 0, so a test can see what a child
// screen reported.
int32_t OpenerScreen::Reaction(int32_t code, int32_t answer) {
    answers.push_back({code, answer});
    return 0;
}

// Uses the engine's own BltBlend through a full-white vertex onto an opaque one-pixel copy of
// `under`, so expectations match the renderer bit for bit. The alpha byte is dropped from the
// result.
uint32_t ScreenRig::Blended(uint32_t src, uint32_t under) {
    CDIBImage a, b;
    a.Create(1, 1);
    b.Create(1, 1);
    a.At(0, 0) = src;
    b.At(0, 0) = 0xFF000000u | under;
    DIBVERTEX v;
    a.SetVertex(&v, 0, 0, 0, 0, 1, 1, 0xFFFFFFFFu);
    a.BltBlend(&b, v);
    return b.At(0, 0) & 0xFFFFFFu;
}

void ScreenRig::AddParts(const std::string& name, int32_t cells) {
    // The cells lie side by side in one row 20 pixels high. With cells = 3 the picture is 120 ×
    // 20, and cell 2 covers x 80..119 with the rect {80, 0, 40, 20}.
    const int32_t width = 40 * cells;
    std::vector<uint32_t> pixels(static_cast<size_t>(width) * 20);
    std::vector<std::array<int32_t, 4>> rects;
    for (int32_t c = 0; c < cells; ++c) {
        for (int32_t y = 0; y < 20; ++y)
            for (int32_t x = 0; x < 40; ++x) pixels[static_cast<size_t>(y) * width + 40 * c + x] = CellColor(c);
        rects.push_back({40 * c, 0, 40, 20});
    }
    engine.AddPicture(name, width, 20, pixels, rects);
}

void ScreenRig::AddHitMap(const std::string& name, const std::vector<ButtonPlace>& places) {
    // The places are captured by value, so the hit map outlives the caller's vector. The first
    // place whose 40 × 20 box holds the point wins; a point in none gives 255.
    engine.AddHitMap(name, [places](int32_t x, int32_t y) -> uint8_t {
        for (const ButtonPlace& p : places) {
            if (x >= p.x && x < p.x + 40 && y >= p.y && y < p.y + 20) return static_cast<uint8_t>(p.hit);
        }
        return 255;
    });
}

void ScreenRig::AddPanel(const std::string& name, uint32_t color) {
    std::vector<uint32_t> pixels(800 * 600, color);
    // Everything starts as `color`; the top-left 400 × 300 quarter is then set to 0, with zero
    // alpha.
    for (int32_t y = 0; y < 300; ++y)
        for (int32_t x = 0; x < 400; ++x) pixels[static_cast<size_t>(y) * 800 + x] = 0;
    engine.AddPicture(name, 800, 600, pixels, {{0, 0, 800, 600}});
}

void ScreenRig::Start() {
    ASSERT_TRUE(engine.Start([this] {
        // A failed Build is reported but the screen is still returned. `opener` is kept so tests
        // can compare it with the current screen.
        opener = new OpenerScreen;
        if (!opener->Build()) ADD_FAILURE() << "the opener could not be built";
        return opener;
    }));
    // Past the input's activation delay.
    engine.RunFrames(40);
}

int32_t ScreenRig::Settle(int32_t limit) {
    int32_t n = 0;
    // At least one frame always runs. If the change never ends, `limit` is returned.
    do {
        engine.RunFrames(1);
        ++n;
    } while (Flow()->IsChanging() && n < limit);
    return n;
}

void ScreenRig::Input(const std::string& lines, int32_t delay) {
    // Each line's frame counts from now.
    const int64_t now = engine.System().Pass();
    std::istringstream in(lines);
    std::ostringstream out;
    std::string line;
    while (std::getline(in, line)) {
        // Each line reads "<frame> <rest>". Only the frame number is shifted, and the rest is kept
        // from its space on. With now 100 and delay 1, "3 key Enter down" becomes "104 key Enter
        // down".
        const size_t space = line.find(' ');
        out << now + delay + std::stoll(line.substr(0, space)) << line.substr(space) << '\n';
    }
    engine.SetInput(out.str());
}

int32_t ScreenRig::Sounds(int32_t i) const { return engine.Window()->GetSysSERequests(i); }

const std::vector<std::string>& ScreenRig::Boxes() { return engine.System().Boxes(); }

CRootFlow* ScreenRig::Flow() const { return gpMainWindow->GetRootFlow(); }

}  // namespace pktest
