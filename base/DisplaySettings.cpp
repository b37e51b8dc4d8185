/*
 * Turns the display section of the settings file into a DisplaySettings, and converts the zoom
 * setting between text and value.
 */
#include "base/DisplaySettings.h"

#include <cstdio>

#include "base/Settings.h"

namespace {

// A resized client area outside these bounds is not a size a window can have.
constexpr int32_t kMinClient = 1;
constexpr int32_t kMaxClient = 16384;

// The text without blanks around it.
std::string Trimmed(const std::string& s) {
    // Leading spaces and tabs are removed, and trailing ones with a carriage return too, so "
    // fit\r" becomes "fit". An all-blank text becomes empty.
    const size_t b = s.find_first_not_of(" \t");
    if (b == std::string::npos) return std::string();
    const size_t e = s.find_last_not_of(" \t\r");
    return s.substr(b, e - b + 1);
}

}  // namespace

bool DisplaySettings::ParseZoom(const std::string& raw, bool allowSize, DisplaySettings& out) {
    const std::string text = Trimmed(raw);
    if (text == "1") {
        out.zoom = kZoom1;
    } else if (text == "2") {
        out.zoom = kZoom2;
    } else if (text == "fit") {
        out.zoom = kZoomFit;
    } else {
        if (!allowSize) return false;
        int w = 0, h = 0, used = 0;
        // %n records how many characters were used, so trailing text fails: "640,480" uses 7 of 7
        // and passes, while "640,480x" uses 7 of 8. Nothing is written to out unless the size is
        // valid.
        if (std::sscanf(text.c_str(), "%d,%d%n", &w, &h, &used) != 2 || static_cast<size_t>(used) != text.size())
            return false;
        if (w < kMinClient || h < kMinClient || w > kMaxClient || h > kMaxClient) return false;
        out.zoom = kZoomSize;
        out.width = w;
        out.height = h;
    }
    return true;
}

std::string DisplaySettings::ZoomText() const {
    switch (zoom) {
        case kZoom1: return "1";
        case kZoom2: return "2";
        case kZoomFit: return "fit";
        case kZoomSize: break;
    }
    return std::to_string(width) + "," + std::to_string(height);
}

DisplaySettings DisplaySettings::Read(const CSettings& settings) {
    DisplaySettings d;
    DisplaySettings zoom;
    // Parsing into a scratch value leaves the defaults in place when the Zoom entry is invalid.
    if (ParseZoom(settings.GetString("Display", "Zoom", "1"), true, zoom)) {
        d.zoom = zoom.zoom;
        d.width = zoom.width;
        d.height = zoom.height;
    }
    const std::string integer = Trimmed(settings.GetString("Display", "IntegerScale", "0"));
    d.integerScale = integer == "1";
    const std::string filter = Trimmed(settings.GetString("Display", "Filter", "auto"));
    // Any other filter text, "auto" included, keeps the default filter.
    if (filter == "nearest") d.filter = kFilterNearest;
    else if (filter == "linear") d.filter = kFilterLinear;
    return d;
}
