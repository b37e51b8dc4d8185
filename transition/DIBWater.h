#pragma once
// CDIBWater: the water effect. The image holds a picture; a height field on
// a coarse grid (50 points along the longer side) ripples from drops, and
// the picture is drawn warped through a mesh of one quadrilateral per grid
// cell. A drawn map keeps every target pixel from being blended twice in a
// frame where displaced cells overlap. The Water transition uses it.
//
// The buffers belong to Initialize: no step or frame allocates.

#include <cstdint>
#include <vector>

#include "graphics/image/DIBImage.h"

class CDIBWater : public CDIBImage {
public:
    static constexpr int32_t kGridPoints = 50;  // along the picture's longer side
    static constexpr int32_t kStepMs = 33;
    // Steps one Move runs at most, so a huge frame time cannot stall a frame;
    // by then any ripple has long died down.
    static constexpr int32_t kMaxSteps = 100;

    CDIBWater() = default;
    ~CDIBWater() override;

    void Release() override;
    // Creates the picture of width × height (all 0), the grid, the two height
    // buffers, the mesh and the drawn map, all heights 0; drawn at (0, 0) in
    // its own size, opaque white, off. False for sizes whose grid would have
    // fewer than 2 points along a side, or when memory runs short.
    virtual bool Initialize(int32_t width, int32_t height);
    // Switches the effect on or off; `clear` zeroes both height buffers.
    void SetMove(bool on, bool clear);
    void SetDrawParam(int32_t x, int32_t y, int32_t width, int32_t height, uint32_t color);
    // Adds `strength` to a w × h block of cells around the picture point
    // (x, y); cells outside the buffers are left alone.
    void Drop(int32_t x, int32_t y, int32_t w, int32_t h, int32_t strength);
    // While on: one step per full 33 ms (the rest kept), then the mesh is rebuilt.
    void Move(int32_t frameTime);
    // While on: clears the drawn map and draws every mesh cell.
    void Draw(CDIBImage* target);
    // Draws one mesh record: blends each target pixel not yet marked in the
    // drawn map whose source pixel shows, and marks it.
    void BltWater(CDIBImage* target, const DIBVERTEX& record);

    bool IsOn() const { return mOn; }
    int32_t GetClock() const { return mClock; }
    int32_t GetGridWidth() const { return mGw; }
    int32_t GetGridHeight() const { return mGh; }
    // The current height of cell (column, row) of the grid, margins included
    // (negative or past the grid); 0 outside the buffers.
    int32_t GetLevel(int32_t column, int32_t row) const;
    // The mesh record of cell (column, row) and whether it is drawn (its
    // corners fit the record's 16 bits); null outside the mesh.
    const DIBVERTEX* GetMesh(int32_t column, int32_t row) const;
    bool IsMeshDrawn(int32_t column, int32_t row) const;
    // The drawn map's byte of target pixel (x, y); 0 outside it.
    uint8_t GetDrawn(int32_t x, int32_t y) const;

private:
    // The buffer index of grid cell (column, row), or -1 outside the buffers.
    int64_t Index(int64_t column, int64_t row) const;
    void Step();
    void RebuildMesh();
    // Blends n samples into target row y from column x on, where the drawn
    // map is clear, and marks the pixels whose sample shows.
    void BlendRun(CDIBImage* target, int32_t x, int32_t y, int32_t n, const uint32_t* samples, uint32_t color);

    bool mOn = false;
    int32_t mGw = 0, mGh = 0;            // grid points along x and y
    int32_t mBufW = 0, mBufH = 0;        // the buffers' size: (2 gw) × (2 gh)
    int32_t mMarginX = 0, mMarginY = 0;  // gw / 2 and gh / 2
    std::vector<int32_t> mLevels[2];
    int32_t mCurrent = 0;
    std::vector<int32_t> mPointX, mPointY;  // the mesh's grid points of the last rebuild
    std::vector<DIBVERTEX> mMesh;
    std::vector<uint8_t> mMeshDrawn;
    std::vector<uint8_t> mDrawn;  // the drawn map, one byte per pixel of the picture's size
    std::vector<uint32_t> mSamples;  // one span's samples
    int32_t mDrawX = 0, mDrawY = 0, mDrawW = 0, mDrawH = 0;
    uint32_t mColor = 0xFFFFFFFFu;
    int32_t mClock = 0;
};
