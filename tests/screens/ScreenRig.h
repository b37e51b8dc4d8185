#pragma once
// A headless game with an opener screen of one flat colour, a parts image
// whose cells are flat colours too, and a hit map that gives each button
// place its own number; the question and choice screens are laid over the
// opener as its own code would open them.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/EngineHarness.h"
#include "ui/DIBBaseScreen.h"

class CRootFlow;

namespace pktest {

class OpenerScreen : public CDIBBaseScreen {
public:
    static constexpr uint32_t kColor = 0xFF203040u;
    OpenerScreen() : CDIBBaseScreen(nullptr) {}
    bool Build();
    int32_t Reaction(int32_t code, int32_t answer) override;
    std::vector<std::array<int32_t, 2>> answers;  // (code, answer) in order
};

// Two button places: a 40 × 20 cell at each of these corners.
struct ButtonPlace {
    int32_t x, y, hit;
};

class ScreenRig {
public:
    // Parts image "name" with `cells` cells of 40 × 20, cell c coloured CellColor(c).
    static uint32_t CellColor(int32_t c) { return 0xFF000000u | static_cast<uint32_t>(30 + 20 * c) << 16 | 0x60u; }
    void AddParts(const std::string& name, int32_t cells);
    // What `src` looks like blended with colour 0xFFFFFFFF over `under` (the
    // colour scales the alpha to 254, so a little of what is under it shows).
    static uint32_t Blended(uint32_t src, uint32_t under);
    // An 8-bit hit map: each place's rectangle holds its hit number, the rest 255.
    void AddHitMap(const std::string& name, const std::vector<ButtonPlace>& places);
    // A full-screen picture of one colour, with a transparent top-left quarter.
    void AddPanel(const std::string& name, uint32_t color);
    // Starts the engine on the opener.
    void Start();
    // Runs frames until the root flow's change has ended (at most `limit`); the frames run.
    int32_t Settle(int32_t limit = 60);
    // Scripted input starting `delay` frames from now.
    void Input(const std::string& lines, int32_t delay = 1);
    uint32_t Shown(int32_t x, int32_t y) { return engine.Capture()[static_cast<size_t>(y) * 800 + x]; }
    int32_t Sounds(int32_t i) const;
    // The texts of the boxes shown so far.
    const std::vector<std::string>& Boxes();
    CRootFlow* Flow() const;

    EngineHarness engine;
    OpenerScreen* opener = nullptr;
};

}  // namespace pktest
