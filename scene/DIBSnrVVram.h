#pragma once
// CDIBSnrVVram: the picture side of the scenario screen. Two pages, each an
// 800 × 600 image composed from sixteen layers seen through the page's
// camera; 256 layer actions shared by both; and the transition engine that
// blends from one page to the other. The layer commands work on the prepared
// page while the other is on display; OVERLAP starts a transition to the
// prepared page, and when it ends the pages swap roles and the layers of the
// page that went out of view are reset.
//
// A page is recomposed only in frames in which one of its layers (or their
// actions) or its camera changed, and the screen is repainted only through
// the presentation's update list unless a transition or a screen action runs,
// so a still scene costs almost nothing per frame.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "graphics/image/Region.h"

class CDIBImage;
class CDIBOverlap;
class CDIBSnrAction;
class CDIBSnrLayer;
class CDIBCamera;

class CDIBSnrVVram {
public:
    static constexpr int32_t kPageWidth = 800;
    static constexpr int32_t kPageHeight = 600;
    static constexpr int32_t kPages = 2;
    static constexpr int32_t kLayers = 16;
    static constexpr int32_t kActions = 256;

    CDIBSnrVVram();
    virtual ~CDIBSnrVVram();
    CDIBSnrVVram(const CDIBSnrVVram&) = delete;
    CDIBSnrVVram& operator=(const CDIBSnrVVram&) = delete;

    // Creates the transition engine, both page images, the actions, the
    // layers and the cameras, page 0 on display; then reports every layer to
    // the debug monitor. False when anything cannot be created.
    virtual bool Initialize();
    // Deletes everything Initialize made; safe to repeat.
    virtual void Release();
    // Writes the compositor record (display index, screen action, the 256
    // actions, the 32 layers, the two cameras) into `room` bytes at `dest`:
    // the address after it, or null when it does not fit.
    virtual uint8_t* Save(uint8_t* dest, size_t room) const;
    // Reads a compositor record from `size` bytes at `src` and composes both
    // pages: the address after it, or null when it is cut short or malformed.
    virtual const uint8_t* Load(const uint8_t* src, size_t size);
    // Once per frame, under the frame record of the main window: moves
    // cameras, actions and layers, recomposes the pages that changed and runs
    // the transition, swapping the pages at its end. `skip` ends running
    // effects as the frame's own skip rule does. Always 0.
    virtual int32_t Move(bool skip);
    // Renders the scenario picture into `target`: only the rectangles of
    // `updates` when given, else the whole picture.
    virtual void Draw(CDIBImage* target, const std::vector<RgnRect>* updates);
    // The same, always whole.
    virtual void Blt(CDIBImage* target);

    virtual CDIBOverlap* GetOverlap() { return mpOverlap; }
    // Action `number` (1-256), or null.
    virtual CDIBSnrAction* GetAction(int32_t number);
    // The images and layers (0-15) of the page on display and of the prepared page.
    virtual CDIBImage* GetImage() { return mpPage[mDisplay]; }
    virtual CDIBImage* GetPrepImage() { return mpPage[1 - mDisplay]; }
    virtual CDIBSnrLayer* GetLayer(int32_t index) { return Layer(mDisplay, index); }
    virtual CDIBSnrLayer* GetPrepLayer(int32_t index) { return Layer(1 - mDisplay, index); }
    virtual CDIBCamera* GetCamera() { return mpCamera[mDisplay]; }
    virtual CDIBCamera* GetPrepCamera() { return mpCamera[1 - mDisplay]; }
    // 0, or the action (1-256) that draws the whole page on display; the
    // screen is repainted when it changes.
    virtual void SetScreenAction(int32_t number);
    virtual int32_t GetScreenAction() const { return mScreenAction; }
    // Tells the debug monitor every property of layer `index` of the page on
    // display (`page` 0) or of the prepared page (`page` 1).
    virtual void SendToDebug_LayerInfo(int32_t page, int32_t index);
    // The same for the layer's picture alone (name, size and pixels).
    void SendToDebug_LayerImage(int32_t page, int32_t index);

    // Index (0 or 1) of the page on display.
    int32_t GetDisplayIndex() const { return mDisplay; }
    // Page recompositions since Initialize.
    int64_t GetComposeCount() const { return mComposeCount; }

private:
    CDIBSnrLayer* Layer(int32_t page, int32_t index) {
        return index >= 0 && index < kLayers ? mpLayers[page][index] : nullptr;
    }
    // Makes the owned objects; false when one cannot be made.
    bool Create();
    // Fills the page's image with 0 and draws its layers bottom to top.
    void ComposePage(int32_t page);
    // The screen action's picture of the page on display over black.
    void DrawScreenAction(CDIBImage* target);
    // Draws the running transition or the screen action, which always paint
    // the whole target; false when neither runs.
    bool DrawWhole(CDIBImage* target);
    void AddDirtyAll();

    CDIBOverlap* mpOverlap = nullptr;
    CDIBImage* mpPage[kPages] = {};
    int32_t mDisplay = 0;
    int32_t mScreenAction = 0;
    CDIBSnrAction* mpActions[kActions] = {};
    CDIBSnrLayer* mpLayers[kPages][kLayers] = {};
    CDIBCamera* mpCamera[kPages] = {};
    uint8_t mScreenActionChanged = 0;
    int64_t mComposeCount = 0;
};
