#pragma once
// The geometry of showing the 800 × 600 picture in a window of any size: the
// picture's rectangle in the drawable, the way back from a pointer position
// to game coordinates, and the client size of the fit zoom. Drawing and the
// pointer both use these, so they cannot disagree.

#include <cstdint>

namespace platform {

inline constexpr int32_t kGameWidth = 800;
inline constexpr int32_t kGameHeight = 600;

// The picture's place in the drawable, in drawable pixels. Empty (w or h 0)
// when the drawable is too small to show anything.
struct Viewport {
    int32_t x = 0, y = 0, w = 0, h = 0;
    bool Empty() const { return w <= 0 || h <= 0; }
};

// How the picture's pixels are filtered when scaled.
enum class ScaleFilter : uint8_t { Auto, Nearest, Linear };

// The largest 4:3 rectangle that fits `drawW` × `drawH`, centred; with
// `integerScale` the largest whole multiple of 800 × 600 that fits, falling
// back to the aspect-correct rectangle where not even 1× fits.
Viewport ComputeViewport(int32_t drawW, int32_t drawH, bool integerScale);

// Whether the viewport shows the picture at a whole-number scale.
bool IsWholeScale(const Viewport& vp);
// Whether pixels are drawn nearest-neighbour: `Auto` does so at whole scales.
bool UsesNearest(ScaleFilter filter, const Viewport& vp);
// The scale of the picture rounded to a whole number, at least 1 (the scale
// the game's cursors are drawn at).
int32_t CursorScale(const Viewport& vp);

// Maps a pointer position in window units (a `winW` × `winH` window whose
// drawable is `drawW` × `drawH` pixels) to game coordinates (floored).
// Positions in the bars come out outside 0..799 × 0..599; with an empty
// viewport every position does.
void WindowToGame(const Viewport& vp, int32_t winW, int32_t winH, int32_t drawW, int32_t drawH, int32_t wx,
                  int32_t wy, int32_t& gx, int32_t& gy);

// The client size of the fit zoom: the largest 4:3 client area that, with
// borders of `borderW` × `borderH` in total, fits a usable area of
// `usableW` × `usableH` (a whole multiple of 800 × 600 with `integerScale`
// when one fits). Never smaller than 1 × 1.
void FitZoomClient(int32_t usableW, int32_t usableH, int32_t borderW, int32_t borderH, bool integerScale,
                   int32_t& clientW, int32_t& clientH);

}  // namespace platform
