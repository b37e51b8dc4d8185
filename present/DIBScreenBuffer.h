#pragma once
// CDIBScreenBuffer: the 800 × 600 back buffer and the only path by which
// pixels reach the window. Whatever changes something visible reports the
// area as dirty; once a frame, only the dirty parts are repainted and copied
// to the window. Two dirty regions alternate from frame to frame and both
// the repaint and the copy cover their union, so an area reported between
// frames still reaches the screen, and a moved object is repainted where it
// is and where it was one frame earlier.

#include <cstdint>
#include <memory>
#include <vector>

#include "graphics/image/DIBImage.h"
#include "graphics/image/Region.h"

class CDIBScreenBuffer {
public:
    static constexpr int32_t kWidth = 800;
    static constexpr int32_t kHeight = 600;

    CDIBScreenBuffer();
    virtual ~CDIBScreenBuffer();
    CDIBScreenBuffer(const CDIBScreenBuffer&) = delete;
    CDIBScreenBuffer& operator=(const CDIBScreenBuffer&) = delete;

    // Creates the back image (all 0) and two empty regions; false when the image cannot be made.
    bool Initialize();
    // Frees the image, the regions and the update list; safe to repeat.
    void Release();

    // Marks an inclusive rectangle dirty after clamping it to the screen;
    // the clamped values are stored back.
    void AddDirtyRect(int32_t& left, int32_t& top, int32_t& right, int32_t& bottom);
    // Marks the bounding box of the record's destination corners dirty, clamped to the screen.
    void AddDirtyQuad(const DIBVERTEX& vertex);
    // Marks the whole screen dirty.
    void AddDirtyAll();
    // Starts a frame: the current region becomes the previous one and a fresh region the current one.
    void BeginFrame(int32_t frameStep);
    // Builds the update list: the union of both regions, clamped to the screen.
    void MakeUpdateList();
    // The rectangles to repaint this frame (right and bottom exclusive; copy
    // them with CDIBImage::CopyRects), or null before the first MakeUpdateList.
    const std::vector<RgnRect>* GetUpdateList() const { return mpUpdateList.get(); }
    CDIBImage* GetBackImage() { return mpBackImage; }
    // Copies the union of both regions from the back image to the window.
    void Present();

    // The union of the current and the previous dirty region.
    CRegion DirtyUnion() const;

private:
    void AddClamped(int32_t left, int32_t top, int32_t right, int32_t bottom);

    CDIBImage* mpBackImage = nullptr;
    CRegion mDirty[2];
    int32_t mCurrent = 0;
    std::unique_ptr<std::vector<RgnRect>> mpUpdateList;
};
