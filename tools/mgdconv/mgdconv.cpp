// mgdconv: converts PNG pictures to MGD files and MGD files back to PNG.
//
//   mgdconv [--to mgd|png] [--encoding stored|sgd|png] [--cells X,Y,W,H[,A,B];... | --grid COLSxROWS] IN OUT
//
// The direction follows the output's name (.mgd or .png, any case) unless
// --to names it; the input must then be a PNG (to make an MGD) or an MGD
// (read with the engine's own reader, written as an 8-bit RGBA PNG, its
// cells listed). Without --cells or --grid the MGD gets one cell covering
// the picture.

#include <png.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "graphics/sprite/DIBSprite.h"
#include "graphics/sprite/MgdFormat.h"
#include "platform/Files.h"
#include "tools/mgdconv/PngFile.h"

namespace {

// --help prints this text to standard output; Usage prints it to standard error.
constexpr const char kUsage[] =
    "usage: mgdconv [--to mgd|png] [--encoding stored|sgd|png] [--cells CELLS | --grid COLSxROWS] IN OUT\n"
    "\n"
    "Makes an MGD picture from a PNG (OUT ends in .mgd), or a PNG from an MGD\n"
    "(OUT ends in .png; the MGD's cells are listed). --to mgd|png sets the\n"
    "direction whatever OUT is called.\n"
    "\n"
    "  --encoding stored|sgd|png  how the MGD keeps its pixels (default sgd)\n"
    "  --cells CELLS              the MGD's cells: X,Y,W,H or X,Y,W,H,A,B for\n"
    "                             each, separated by ';' (all of one length)\n"
    "  --grid COLSxROWS           equal cells, row by row\n"
    "  --help                     this text\n";

// A mistake in the command line: the reason and the usage on standard error, status 2.
int Usage(const std::string& why = std::string()) {
    if (!why.empty()) std::fprintf(stderr, "mgdconv: %s\n", why.c_str());
    std::fputs(kUsage, stderr);
    return 2;
}

enum class Direction { None, ToMgd, ToPng };

// The direction a file name asks for by its extension.
Direction DirectionOfName(const std::string& path) {
    // A dot before the last slash belongs to a directory, so "a.d/pic" has no extension. The
    // comparison ignores case: "PIC.MGD" gives ToMgd. A trailing dot gives an empty extension,
    // which is None.
    const size_t dot = path.rfind('.');
    const size_t slash = path.rfind('/');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return Direction::None;
    std::string ext = path.substr(dot + 1);
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (ext == "mgd") return Direction::ToMgd;
    if (ext == "png") return Direction::ToPng;
    return Direction::None;
}

// Parses a decimal integer that fits 16 signed bits.
bool ParseI16(const std::string& text, int16_t& value) {
    // Empty text is refused up front, because strtol would turn it into 0. Trailing characters
    // fail through `end`, and strtol's clamped overflow fails the range check.
    if (text.empty()) return false;
    char* end = nullptr;
    const long v = std::strtol(text.c_str(), &end, 10);
    if (*end != 0 || v < -32768 || v > 32767) return false;
    value = static_cast<int16_t>(v);
    return true;
}

// Always returns at least one part. Empty text gives {""}, and "a;;b" gives "a", "", "b".
std::vector<std::string> Split(const std::string& text, char sep) {
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
        const size_t at = text.find(sep, start);
        parts.push_back(text.substr(start, at == std::string::npos ? std::string::npos : at - start));
        if (at == std::string::npos) return parts;
        start = at + 1;
    }
}

// "x,y,w,h[,a,b];..." -> cells; every cell must have the same number of values.
bool ParseCells(const std::string& text, std::vector<MgdCell>& cells, uint16_t& values, std::string& why) {
    // `values` is 0 until the first cell sets it to 4 or 6. Empty items are skipped, so a trailing
    // ';' is allowed. Cells are appended to `cells`, not replacing what it holds.
    values = 0;
    for (const std::string& item : Split(text, ';')) {
        if (item.empty()) continue;
        const std::vector<std::string> fields = Split(item, ',');
        if (fields.size() != 4 && fields.size() != 6) {
            why = "a cell has 4 or 6 values: \"" + item + "\"";
            return false;
        }
        if (values != 0 && values != fields.size()) {
            why = "all cells need the same number of values";
            return false;
        }
        values = static_cast<uint16_t>(fields.size());
        // The zero start leaves extra[0] and extra[1] at 0 for 4-value cells.
        int16_t v[6] = {};
        for (size_t i = 0; i < fields.size(); ++i) {
            if (!ParseI16(fields[i], v[i])) {
                why = "not a 16-bit number: \"" + fields[i] + "\"";
                return false;
            }
        }
        MgdCell c;
        c.x = v[0];
        c.y = v[1];
        c.width = v[2];
        c.height = v[3];
        c.extra[0] = v[4];
        c.extra[1] = v[5];
        cells.push_back(c);
    }
    // Text made only of separators, such as ";", gives no cells and fails.
    if (cells.empty()) {
        why = "no cells given";
        return false;
    }
    return true;
}

// COLSxROWS equal cells, row by row; the picture must divide evenly.
bool GridCells(const std::string& text, int32_t width, int32_t height, std::vector<MgdCell>& cells, std::string& why) {
    // Splits on lowercase 'x' only. Both counts must be at least 1, which also keeps the divisions
    // below from dividing by zero.
    const std::vector<std::string> parts = Split(text, 'x');
    int16_t cols = 0, rows = 0;
    if (parts.size() != 2 || !ParseI16(parts[0], cols) || !ParseI16(parts[1], rows) || cols < 1 || rows < 1) {
        why = "--grid takes COLSxROWS";
        return false;
    }
    if (width % cols != 0 || height % rows != 0) {
        why = "a " + std::to_string(width) + " x " + std::to_string(height) + " picture does not divide into " + text;
        return false;
    }
    // A 64 × 32 picture with 4x2 gives eight 16 × 16 cells: x 0, 16, 32, 48 at y 0, then the same
    // at y 16.
    const int32_t cw = width / cols, ch = height / rows;
    for (int32_t r = 0; r < rows; ++r) {
        for (int32_t c = 0; c < cols; ++c) {
            MgdCell cell;
            cell.x = static_cast<int16_t>(c * cw);
            cell.y = static_cast<int16_t>(r * ch);
            cell.width = static_cast<int16_t>(cw);
            cell.height = static_cast<int16_t>(ch);
            cells.push_back(cell);
        }
    }
    return true;
}

bool WriteFile(const std::string& path, const std::vector<uint8_t>& data) {
    if (platform::WriteFileAtomic(path, data.data(), data.size())) return true;
    std::fprintf(stderr, "mgdconv: cannot write %s\n", path.c_str());
    return false;
}

// `in` is used only in messages; the caller has already read `data`.
int PngToMgd(const std::string& in, const std::vector<uint8_t>& data, const std::string& out, uint16_t encoding,
             const std::string& cellText, const std::string& grid) {
    int32_t width, height;
    std::vector<uint32_t> pixels;
    std::string why;
    if (!ReadPngRgba(data, width, height, pixels, why)) {
        std::fprintf(stderr, "mgdconv: %s: %s\n", in.c_str(), why.c_str());
        return 1;
    }
    std::vector<MgdCell> cells;
    // Grid and whole-picture cells have 4 values. ParseCells replaces this with the count it
    // finds.
    uint16_t values = 4;
    bool ok = true;
    if (!cellText.empty()) {
        ok = ParseCells(cellText, cells, values, why);
    } else if (!grid.empty()) {
        ok = GridCells(grid, width, height, cells, why);
    } else {
        MgdCell whole;
        whole.width = static_cast<int16_t>(width);
        whole.height = static_cast<int16_t>(height);
        cells.push_back(whole);
    }
    std::vector<uint8_t> mgd;
    // BuildMgd runs only if the cells were made, and `why` carries the message from whichever step
    // failed.
    if (!ok || !BuildMgd(encoding, width, height, pixels.data(), cells, values, mgd, why)) {
        std::fprintf(stderr, "mgdconv: %s\n", why.c_str());
        return 1;
    }
    return WriteFile(out, mgd) ? 0 : 1;
}

int MgdToPng(const std::string& in, const std::vector<uint8_t>& data, const std::string& out) {
    CDIBSprite sprite;
    // The input name is passed to the reader along with the bytes already read.
    if (!sprite.ReadMemory(in.c_str(), data.data(), data.size())) {
        std::fprintf(stderr, "mgdconv: %s is not a readable MGD file\n", in.c_str());
        return 1;
    }
    std::vector<uint8_t> png;
    if (!EncodeMgdPNG(sprite.GetPixels(), sprite.GetWidth(), sprite.GetHeight(), png)) {
        std::fprintf(stderr, "mgdconv: the PNG encoder failed\n");
        return 1;
    }
    // The cell listing is printed only after the PNG has been written.
    if (!WriteFile(out, png)) return 1;
    std::printf("%d x %d, %d cells of %d values\n", sprite.GetWidth(), sprite.GetHeight(), sprite.GetCellCount(),
                sprite.GetValuesPerCell());
    for (int32_t i = 0; i < sprite.GetCellCount(); ++i) {
        const int16_t* c = sprite.GetCell(i);
        std::printf("cell %d: %d,%d,%d,%d", i, c[0], c[1], c[2], c[3]);
        // Each cell is printed with its 4 values, plus the two extra values when the file has 6
        // per cell.
        if (sprite.GetValuesPerCell() == 6) std::printf(",%d,%d", c[4], c[5]);
        std::printf("\n");
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    uint16_t encoding = kMgdSGD;
    bool encodingGiven = false;
    Direction to = Direction::None;
    std::string cells, grid;
    std::vector<std::string> files;
    // Options and files may come in any order, and a repeated option keeps its last value.
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (arg == "--encoding" || arg == "--cells" || arg == "--grid" || arg == "--to") {
            if (i + 1 >= argc) return Usage(arg + " needs a value");
            // The next argument is taken as the value even if it starts with '-'.
            const std::string value = argv[++i];
            if (arg == "--cells") {
                cells = value;
            } else if (arg == "--grid") {
                grid = value;
            } else if (arg == "--to") {
                if (value == "mgd") to = Direction::ToMgd;
                else if (value == "png") to = Direction::ToPng;
                else return Usage("--to takes mgd or png");
            } else {
                // An explicit --encoding is recorded separately, because even "sgd" must be
                // refused when the output is a PNG.
                encodingGiven = true;
                if (value == "stored") encoding = kMgdStored;
                else if (value == "sgd") encoding = kMgdSGD;
                else if (value == "png") encoding = kMgdPNG;
                else return Usage("--encoding takes stored, sgd or png");
            }
        } else if (arg.size() > 1 && arg[0] == '-') {
            return Usage("unknown option " + arg);
        } else {
            files.push_back(arg);
        }
    }
    if (files.size() != 2) return Usage("give one input and one output file");
    if (!cells.empty() && !grid.empty()) return Usage("give --cells or --grid, not both");

    const std::string& in = files[0];
    const std::string& out = files[1];
    // --to overrides the output's extension.
    if (to == Direction::None) to = DirectionOfName(out);
    if (to == Direction::None) {
        return Usage("cannot tell from the name " + out + " what to write: name it .mgd or .png, or give --to mgd|png");
    }
    if (to == Direction::ToPng && (!cells.empty() || !grid.empty() || encodingGiven)) {
        return Usage("--encoding, --cells and --grid are for making an MGD; " + out + " would be a PNG");
    }

    std::vector<uint8_t> data;
    if (!platform::ReadWholeFile(in, data)) {
        std::fprintf(stderr, "mgdconv: cannot read %s\n", in.c_str());
        return 1;
    }
    // The input's kind is found from the PNG signature, not its name. Anything else is left for
    // the MGD reader to accept or refuse.
    const bool inputIsPng = data.size() >= 8 && png_sig_cmp(data.data(), 0, 8) == 0;
    if (to == Direction::ToMgd) {
        if (!inputIsPng) {
            std::fprintf(stderr, "mgdconv: %s would be written as an MGD picture, but %s is not a PNG\n", out.c_str(),
                         in.c_str());
            return 1;
        }
        return PngToMgd(in, data, out, encoding, cells, grid);
    }
    // A PNG input cannot become a PNG, so this stops with advice on how to make an MGD instead.
    if (inputIsPng) {
        std::fprintf(stderr,
                     "mgdconv: %s would be written as a PNG from an MGD picture, but %s is a PNG; to make an MGD, "
                     "name the output .mgd or give --to mgd\n",
                     out.c_str(), in.c_str());
        return 1;
    }
    return MgdToPng(in, data, out);
}
