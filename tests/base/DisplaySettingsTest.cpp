// The [Display] section: every key's values, and garbage giving the defaults.

#include <gtest/gtest.h>

#include "base/DisplaySettings.h"
#include "base/Settings.h"
#include "tests/support/TestSupport.h"

namespace {

// One row per Novel.ini content, with the fields Read should give for it.
struct DisplayCase {
    const char* file;
    DisplaySettings::Zoom zoom;
    int32_t width, height;
    bool integer;
    DisplaySettings::Filter filter;
};

class DisplaySettingsRead : public ::testing::TestWithParam<DisplayCase> {};

TEST_P(DisplaySettingsRead, GivesTheValueOrTheDefault) {
    const DisplayCase& c = GetParam();
    pktest::TempDir dir;
    const std::string path = dir.File("Novel.ini");
    ASSERT_TRUE(pktest::WriteFile(path, c.file));
    CSettings settings;
    settings.Initialize(path, path);
    const DisplaySettings d = DisplaySettings::Read(settings);
    EXPECT_EQ(d.zoom, c.zoom);
    // Width and height are compared only for a size zoom, so the zeros in the other rows are never
    // checked.
    if (c.zoom == DisplaySettings::kZoomSize) {
        EXPECT_EQ(d.width, c.width);
        EXPECT_EQ(d.height, c.height);
    }
    EXPECT_EQ(d.integerScale, c.integer);
    EXPECT_EQ(d.filter, c.filter);
}

using D = DisplaySettings;
// An empty file gives zoom 1, no integer scaling and the auto filter.
INSTANTIATE_TEST_SUITE_P(
    Cases, DisplaySettingsRead,
    ::testing::Values(
        DisplayCase{"", D::kZoom1, 0, 0, false, D::kFilterAuto},
        DisplayCase{"[Display]\nZoom=2\nIntegerScale=1\nFilter=nearest\n", D::kZoom2, 0, 0, true, D::kFilterNearest},
        DisplayCase{"[Display]\nZoom=fit\nFilter=linear\n", D::kZoomFit, 0, 0, false, D::kFilterLinear},
        DisplayCase{"[Display]\nZoom=1000,750\n", D::kZoomSize, 1000, 750, false, D::kFilterAuto},
        // Garbage: each key falls back on its own.
        DisplayCase{"[Display]\nZoom=3\nIntegerScale=yes\nFilter=cubic\n", D::kZoom1, 0, 0, false, D::kFilterAuto},
        DisplayCase{"[Display]\nZoom=0,600\n", D::kZoom1, 0, 0, false, D::kFilterAuto},
        DisplayCase{"[Display]\nZoom=-800,600\n", D::kZoom1, 0, 0, false, D::kFilterAuto},
        DisplayCase{"[Display]\nZoom=800,600x\n", D::kZoom1, 0, 0, false, D::kFilterAuto},
        DisplayCase{"[Display]\nZoom=99999,600\nIntegerScale=2\n", D::kZoom1, 0, 0, false, D::kFilterAuto}));

// Each accepted zoom text is turned back into the same text by ZoomText, so a value written out
// reads back unchanged.
TEST(DisplaySettings, ZoomTextReadsBack) {
    for (const char* text : {"1", "2", "fit", "1024,768"}) {
        DisplaySettings d;
        ASSERT_TRUE(DisplaySettings::ParseZoom(text, true, d)) << text;
        EXPECT_EQ(d.ZoomText(), text);
    }
    DisplaySettings d;
    // With the second argument false, a width,height size is refused while the other forms are
    // allowed.
    EXPECT_FALSE(DisplaySettings::ParseZoom("1024,768", false, d)) << "the command line takes no sizes";
}

}  // namespace
