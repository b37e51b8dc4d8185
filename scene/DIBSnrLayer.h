#pragma once
// CDIBSnrLayer: one of the sixteen picture slots of a scenario page. The
// layer commands set its picture (from the sprite cache), position, size,
// colour, blending, smoothing, action and camera state; the page asks it each
// frame whether it changed and, when the page is recomposed, has it draw
// itself as a stretched picture, through the page camera or through one of
// the page's actions.

#include <cstddef>
#include <cstdint>

#include "graphics/image/DIBImage.h"
#include "scene/DIBCamera.h"

class CDIBSprite;
class CDIBSnrAction;

// The properties of a layer (what the debug monitor is told).
struct SnrLayerProp {
    uint8_t changed = 0;
    CDIBSprite* image = nullptr;
    int32_t x = 0, y = 0, z = 0;
    int32_t baseWidth = 0, baseHeight = 0;  // 0: the picture's own width or height
    uint32_t color = 0xFFFFFFFFu;
    uint8_t blend = 1;
    uint8_t anti = 0;
    int32_t action = 0;  // 0 none, 1-256 the action that draws the layer
    uint8_t camera = 1;
    uint8_t billboard = 0;
    float xyRate = 1.0f;
    float wRate = 1.0f;
};

class CDIBSnrLayer {
public:
    static constexpr int32_t kActionCount = 256;
    static constexpr size_t kNameField = 64;
    // Save record sizes: a still picture (or none), and a movie picture,
    // whose playback rate and paused flag follow the name.
    static constexpr size_t kRecordSize = 105;
    static constexpr size_t kMovieRecordSize = 110;

    // `actions` is the page's table of 256 actions (action n at index n - 1).
    explicit CDIBSnrLayer(CDIBSnrAction* const* actions);
    virtual ~CDIBSnrLayer();
    CDIBSnrLayer(const CDIBSnrLayer&) = delete;
    CDIBSnrLayer& operator=(const CDIBSnrLayer&) = delete;

    // Release, then the default properties; always true.
    virtual bool Initialize();
    // Returns the picture to the cache.
    virtual void Release();
    // Writes the save record into `room` bytes at `dest`: the address after
    // it, or null when it does not fit.
    virtual uint8_t* Save(uint8_t* dest, size_t room) const;
    // Reads a save record from `size` bytes at `src` (reading its picture
    // through the cache): the address after it, or null when it is cut short
    // or names no action of the table.
    virtual const uint8_t* Load(const uint8_t* src, size_t size);
    // Returns the picture and restores every default; the layer is then
    // marked changed, since whatever it showed must leave the page.
    virtual void SetDefaultProp();
    // Recomputes the changed flag for the next frame (after the page read it).
    virtual void Move();
    // Draws into `dst`, through `camera` when one is given.
    virtual void Draw(CDIBImage* dst, CDIBCamera* camera);
    // Returns the current picture and, with a name, reads the new one; false
    // when it cannot be read, leaving no picture. Either way the layer is changed.
    virtual bool SetImage(const char* name);
    virtual void SetPos(int32_t x, int32_t y, int32_t z);
    virtual void SetBaseSize(int32_t width, int32_t height);
    // Clamps each value to 0..255 and stores 0xAARRGGBB; returns it.
    virtual uint32_t SetColor(int32_t alpha, int32_t red, int32_t green, int32_t blue);
    virtual void SetBlend(uint8_t blend);
    virtual void SetAnti(uint8_t anti);
    virtual void SetAction(int32_t action);
    virtual void SetCameraState(uint8_t camera, uint8_t billboard, float xyRate, float wRate);
    virtual const SnrLayerProp& GetProp() const { return mProp; }
    virtual bool IsChanged() const { return mProp.changed != 0; }

    // The name the layer's picture is cached under ("" without one).
    const char* GetImageName() const;
    bool IsMovie() const;

    // The record of `picture` stretched onto width × height at (x, y), all
    // corners at depth z; the far corner saturates instead of wrapping.
    static SceneVertex MakeRecord(int32_t x, int32_t y, int32_t z, int32_t width, int32_t height,
                                  const CDIBImage* picture, uint32_t color);
    // The drawing record of a placed record: false (nothing to draw) when a
    // corner lies outside ±kDrawLimit, where 16 bits would wrap it.
    static bool ToDrawRecord(const SceneVertex& record, DIBVERTEX& out);
    // Draws a layer record as every layer and action does: blended (smoothed
    // when `anti`), else an opaque copy, tinted unless the colour is white.
    // A record outside the drawable range draws nothing.
    static void DrawRecord(CDIBImage* picture, CDIBImage* dst, const SceneVertex& record, bool blend, bool anti);
    static constexpr int32_t kDrawLimit = 16383;
    // Whether a picture name stands for a movie: its extension begins with ".mpg" in any case.
    static bool IsMovieName(const char* name);

private:
    // The save record, written once for both directions: the properties and
    // the picture's name, whose kind decides whether movie fields follow it.
    template <class IO, class Prop>
    static bool Fields(IO& io, Prop& prop, char (&name)[kNameField]);
    CDIBSnrAction* Action() const;
    void FreeImage();

    CDIBSnrAction* const* mpActions;
    SnrLayerProp mProp;
};
