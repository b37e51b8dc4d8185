#pragma once
// The display settings of Novel.ini's [Display] section: the window zoom,
// integer scaling and the scaling filter. Garbage in any key gives its default.

#include <cstdint>
#include <string>

class CSettings;

struct DisplaySettings {
    enum Zoom : uint8_t {
        kZoom1,    // an 800 × 600 client area in desktop units
        kZoom2,    // 1600 × 1200
        kZoomFit,  // the largest 4:3 client area that fits the display
        kZoomSize, // `width` × `height`, a size the player made by resizing
    };
    enum Filter : uint8_t { kFilterAuto, kFilterNearest, kFilterLinear };

    Zoom zoom = kZoom1;
    int32_t width = 800, height = 600;  // the client size of kZoomSize
    bool integerScale = false;
    Filter filter = kFilterAuto;

    // The section's values over the defaults.
    static DisplaySettings Read(const CSettings& settings);
    // Parses a zoom: "1", "2", "fit", and with `allowSize` "W,H". False for anything else.
    static bool ParseZoom(const std::string& text, bool allowSize, DisplaySettings& out);
    // The zoom as the settings file writes it.
    std::string ZoomText() const;
};
