#pragma once
// CDIBFire: the fire effect. A heat-diffusion automaton of 800 × 150 cells
// whose bottom row is seeded with sparks and whose heat rises and cools row
// by row; the image itself receives the flames, rendered through a black,
// red, yellow and white palette, and is blended onto a target through the
// draw record. The Fire transition uses it; CDIBFireEx shapes the seeding.
//
// Sparks come from the engine generator, so a seeded run repeats itself.
// The buffers belong to Initialize: no step or frame allocates.

#include <cstdint>
#include <vector>

#include "graphics/image/DIBImage.h"

class CDIBFire : public CDIBImage {
public:
    static constexpr int32_t kWidth = 800, kHeight = 150;
    static constexpr int32_t kPaletteSize = 768;
    static constexpr int32_t kStepMs = 10;
    // Steps one Move runs at most: enough for heat to cross the whole image,
    // so a huge frame time (an effect told to end at once) cannot stall a frame.
    static constexpr int32_t kMaxSteps = 150;
    static constexpr int32_t kDefaultIntensity = 10000;
    // The spark heat base is kept inside this range, so that the sum of four
    // cells cannot overflow.
    static constexpr int32_t kMaxIntensity = 1 << 28;
    // The part of the image that is drawn: 0.1 of each side left out.
    static constexpr int32_t kSourceLeft = 80, kSourceTop = 15, kSourceRight = 720, kSourceBottom = 135;

    CDIBFire() = default;
    ~CDIBFire() override;

    // Frees the heat array and the palette, then the image.
    void Release() override;
    // Creates the image, the zeroed heat array and the palette, with the
    // defaults: intensity 10000, draw rectangle (0, 0, 800, 150), opaque
    // white, no tint, off. False when memory runs short.
    virtual bool Initialize();
    // Switches the effect on or off; `clear` zeroes the heat and the image.
    void SetMove(bool on, bool clear);
    void SetDrawParam(int32_t x, int32_t y, int32_t width, int32_t height, uint32_t color, int32_t tintRed,
                      int32_t tintGreen, int32_t tintBlue);
    // While on: one automaton step per full 10 ms of the clock (the rest is
    // kept), then the image is rendered from the heat. While off the clock is 0.
    virtual void Move(int32_t frameTime);
    // While on, blends the image onto the target through the draw record.
    virtual void Draw(CDIBImage* target);

    void SetIntensity(int32_t intensity);
    int32_t GetIntensity() const { return mIntensity; }
    bool IsOn() const { return mOn; }
    int32_t GetClock() const { return mClock; }
    // The heat of cell (x, y); 0 outside the array.
    int32_t GetHeat(int32_t x, int32_t y) const;
    void SetHeat(int32_t x, int32_t y, int32_t heat);
    // Palette entry i (0x00RRGGBB); 0 outside it.
    uint32_t GetPalette(int32_t i) const;
    const DIBVERTEX& GetRecord() const { return mRecord; }
    // Zeroes the draw record (and so draws nothing until it is built again).
    void ClearRecord();
    // Renders the image from the heat as Move does after its steps.
    void Render();

protected:
    // Seeds the bottom row with sparks.
    virtual void Seed();
    // Builds the draw record from the draw rectangle and colour.
    void BuildRecord();
    // Called at the end of Move: the plain fire builds its record there.
    virtual void AfterMove();
    // A spark: a random heat on top of the intensity.
    int32_t Spark() const;
    int32_t* Row(int32_t y) { return &mHeat[static_cast<size_t>(y) * kWidth]; }

private:
    void Rise();

    bool mOn = false;
    std::vector<int32_t> mHeat;
    std::vector<uint32_t> mPalette;
    std::vector<uint32_t> mShades;  // the rendered pixel of each clamped heat, made per render
    int32_t mIntensity = kDefaultIntensity;
    int32_t mDrawX = 0, mDrawY = 0, mDrawW = kWidth, mDrawH = kHeight;
    uint32_t mColor = 0xFFFFFFFFu;
    int32_t mTint[3] = {0, 0, 0};
    DIBVERTEX mRecord = {};
    bool mRecordDrawable = false;
    int32_t mClock = 0;
};
