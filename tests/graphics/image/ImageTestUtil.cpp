/*
 * Writes a test image to disk and compares two images pixel by pixel. Save builds the output
 * directory under the build tree, creates it if needed, and writes the image there as a PNG named
 * after `name`. SamePixels first checks that the sizes match, then scans rows top to bottom and
 * each row left to right. At the first differing pixel it saves both images and returns a failure
 * carrying the position, both values and both paths, so a mismatch report points straight at files
 * to inspect.
 */
#include "tests/graphics/image/ImageTestUtil.h"

#include <filesystem>
#include <sstream>
#include <vector>

#include "platform/Png.h"
#include "tests/support/TestSupport.h"

namespace imgtest {

std::string Save(const CDIBImage& img, const std::string& name) {
    const std::string dir = pktest::BinaryDir() + "/test-output";
    std::error_code ec;
    // The error_code overload reports failure through `ec` instead of throwing. `ec` is not
    // checked, so the PNG write is attempted either way.
    std::filesystem::create_directories(dir, ec);
    const std::string path = dir + "/" + name + ".png";
    platform::WritePngRgb(path, img.GetPixels(), img.GetWidth(), img.GetHeight());
    return path;
}

::testing::AssertionResult SamePixels(const CDIBImage& got, const CDIBImage& want, const std::string& name) {
    if (got.GetWidth() != want.GetWidth() || got.GetHeight() != want.GetHeight()) {
        return ::testing::AssertionFailure() << name << ": sizes differ";
    }
    for (int32_t y = 0; y < got.GetHeight(); ++y) {
        for (int32_t x = 0; x < got.GetWidth(); ++x) {
            if (got.At(x, y) != want.At(x, y)) {
                std::ostringstream s;
                // Images are saved only on this first mismatch, with "-got" and "-want" suffixes,
                // so one failing comparison writes two files.
                s << name << ": first difference at (" << x << ", " << y << "): got 0x" << std::hex << got.At(x, y)
                  << ", want 0x" << want.At(x, y) << "; saved " << Save(got, name + "-got") << " and "
                  << Save(want, name + "-want");
                return ::testing::AssertionFailure() << s.str();
            }
        }
    }
    return ::testing::AssertionSuccess();
}

}  // namespace imgtest
