// Draws the demo game's message-window pictures and writes them into the
// two archive folders named on the command line:
//
//   MGD_DIR/GAME_P.MGD   the window's parts: cell 0 the window base, the
//                        button states and the click-wait mark
//   MGD_DIR/NAME_P.MGD   one name plate per speaker
//   MGD_DIR/FONT.MGD     the picture-font glyphs
//   DATA_DIR/GAME_C.BMP  the buttons' hit map
//
// The places match the window's built-in layout (window at 15, 469, text
// area 8, 8 - 645, 116 inside it, the wait mark at 663, 563, the name plate
// at 15, 427) and the demo's MESWND, which gives LOAD its own place beside
// SAVE. Shapes are worked out per pixel with soft edges; every label and
// name is drawn with the engine's own text drawing, so the pictures show
// what the engine's fonts make of them.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "demo/images/PictureKit.h"
#include "graphics/image/DIBImage.h"
#include "graphics/sprite/MgdFormat.h"
#include "platform/Files.h"
#include "platform/Font.h"
#include "platform/Sjis.h"
#include "platform/Text.h"

namespace {

using namespace demo;

// --- GAME_P: the window base, the buttons and the wait mark ------------------

constexpr int32_t kBaseW = 780, kBaseH = 131;  // the window base, at 15, 469 on the screen

// The five looks of a button: normal, focused, pressed, disabled, focused while disabled.
struct Look {
    Rgba top, bottom, border, ink;
    int32_t shift;  // a pressed button's face sinks by a pixel
};

const Look kLooks[5] = {
    {{58, 72, 112, 0.86}, {34, 44, 76, 0.86}, {150, 170, 215, 0.9}, {226, 232, 246, 1}, 0},
    {{96, 130, 196, 0.94}, {58, 84, 140, 0.94}, {236, 242, 255, 1}, {255, 255, 255, 1}, 0},
    {{30, 40, 70, 0.96}, {52, 66, 108, 0.96}, {246, 206, 122, 1}, {250, 220, 150, 1}, 1},
    {{44, 48, 62, 0.6}, {34, 37, 50, 0.6}, {92, 98, 116, 0.7}, {112, 118, 134, 1}, 0},
    {{56, 60, 78, 0.7}, {44, 48, 64, 0.7}, {140, 146, 166, 0.8}, {148, 154, 170, 1}, 0},
};

uint32_t Ink(const Rgba& c) { return Pack({c.r, c.g, c.b, 1}); }

// What a button shows on its face, drawn after the face in the look's ink.
using Face = std::function<bool(CDIBImage&, int32_t x, int32_t y, int32_t w, int32_t h, const Look&, bool on)>;

Face Text(const std::string& label, int32_t size) {
    return [=](CDIBImage& img, int32_t x, int32_t y, int32_t w, int32_t h, const Look& look, bool) {
        return Label(img, PGothic(), size, 700, x + w / 2.0, y + (h - size) / 2 + look.shift, label, Ink(look.ink));
    };
}

// A check button's face: a lamp that lights when on, and the label.
Face Lamp(const std::string& label) {
    return [=](CDIBImage& img, int32_t x, int32_t y, int32_t w, int32_t h, const Look& look, bool on) {
        const double cx = x + 11.5, cy = y + h / 2.0 + look.shift;
        const Rgba lamp = on ? Rgba{255, 214, 110, look.ink.a} : Rgba{look.ink.r * 0.45, look.ink.g * 0.45, look.ink.b * 0.5, 1};
        Paint(img, x, y, 24, h, [=](double px, double py) { return Cover(std::hypot(px - cx, py - cy) - 4.0); },
              [=](double, double) { return lamp; });
        if (on) {
            Paint(img, x, y, 24, h,
                  [=](double px, double py) { return 0.45 * Cover(std::hypot(px - cx, py - cy) - 6.5); },
                  [=](double, double) { return Rgba{255, 226, 150, 0.5}; });
        }
        return Label(img, PGothic(), 13, 700, x + w / 2.0 + 6, y + (h - 13) / 2 + look.shift, label,
                     Ink(on && look.ink.r > 200 ? Rgba{255, 236, 190, 1} : look.ink));
    };
}

// An arrow pointing left (-1) or right (+1).
Face Arrow(int32_t direction) {
    return [=](CDIBImage& img, int32_t x, int32_t y, int32_t w, int32_t h, const Look& look, bool) {
        const double cx = x + w / 2.0, cy = y + h / 2.0 + look.shift, s = 5.5 * direction;
        Fill(img, x, y, w, h, Triangle(cx + s, cy, cx - s * 0.8, cy - 6, cx - s * 0.8, cy + 6), look.ink);
        return true;
    };
}

// A loudspeaker with two sound arcs, and the label.
Face Voice() {
    return [](CDIBImage& img, int32_t x, int32_t y, int32_t w, int32_t h, const Look& look, bool) {
        const double cx = x + 15, cy = y + h / 2.0 + look.shift;
        Fill(img, x, y, w, h,
             [=](double px, double py) {
                 const bool box = px >= cx - 6 && px <= cx - 2 && std::fabs(py - cy) <= 3;
                 return box || Triangle(cx - 3, cy - 3, cx + 3, cy - 8, cx + 3, cy + 8)(px, py) ||
                        Triangle(cx - 3, cy - 3, cx + 3, cy + 8, cx - 3, cy + 3)(px, py);
             },
             look.ink);
        for (double radius : {6.5, 10.5}) {
            Paint(img, x, y, w, h,
                  [=](double px, double py) {
                      if (px < cx + 4) return 0.0;
                      const double angle = std::atan2(py - cy, px - cx - 1);
                      if (std::fabs(angle) > 0.8) return 0.0;
                      return Cover(std::fabs(std::hypot(px - cx - 1, py - cy) - radius) - 0.8);
                  },
                  [=](double, double) { return look.ink; });
        }
        return Label(img, PGothic(), 14, 700, x + w / 2.0 + 13, y + (h - 14) / 2 + look.shift, "VOICE", Ink(look.ink));
    };
}

struct Button {
    const char* name;
    int32_t firstCell;
    int32_t w, h;
    double radius;
    Face face;
    bool check;
};

// Draws the states of one button in a row of the picture from (0, y): five
// cells, or ten (off, then on) for a check button, in two rows.
bool DrawButton(CDIBImage& img, const Button& b, int32_t y, std::vector<MgdCell>& cells) {
    bool ok = true;
    const int32_t states = b.check ? 10 : 5;
    for (int32_t s = 0; s < states; ++s) {
        const bool on = s >= 5;
        const int32_t x = (s % 5) * (b.w + 6), top = y + (on ? b.h + 4 : 0);
        Look look = kLooks[s % 5];
        if (on && s % 5 != 3 && s % 5 != 4) {
            // A check that is on is lit gold from inside.
            look.top = Lerp(look.top, {160, 118, 44, look.top.a}, 0.55);
            look.bottom = Lerp(look.bottom, {110, 76, 26, look.bottom.a}, 0.55);
        }
        Panel(img, x, top + look.shift, b.w, b.h - 1, b.radius, look.top, look.bottom, look.border);
        ok = b.face(img, x, top, b.w, b.h - 1, look, on) && ok;
        MgdCell& c = cells[static_cast<size_t>(b.firstCell + s)];
        c.x = static_cast<int16_t>(x);
        c.y = static_cast<int16_t>(top);
        c.width = static_cast<int16_t>(b.w);
        c.height = static_cast<int16_t>(b.h);
    }
    return ok;
}

void DrawWindowBase(CDIBImage& img) {
    const Rgba top{28, 36, 66, 0.74}, bottom{12, 16, 36, 0.82};
    Panel(img, 0, 0, kBaseW, kBaseH, 12, top, bottom, {170, 190, 232, 0.75});
    // A soft sheen along the upper edge and a gold thread under it.
    Paint(img, 0, 0, kBaseW, 24,
          [](double px, double py) {
              return Cover(RoundBox(px, py, 2, 2, kBaseW - 4, 40, 10)) * std::max(0.0, 1 - py / 22.0) * 0.22;
          },
          [](double, double) { return Rgba{200, 215, 255, 1}; });
    Paint(img, 14, 3, kBaseW - 28, 2,
          [](double px, double py) {
              const double fade = std::min(1.0, std::min(px - 14, kBaseW - 14 - px) / 120.0);
              return py < 4 ? 0.55 * fade : 0.0;
          },
          [](double, double) { return Rgba{236, 204, 130, 1}; });
    // The line between the text and the buttons.
    Paint(img, 680, 12, 1, kBaseH - 24,
          [](double, double py) { return 0.35 * std::min(1.0, std::min(py - 12, kBaseH - 12 - py) / 30.0); },
          [](double, double) { return Rgba{170, 190, 232, 1}; });
}

// The click-wait mark: a gold chevron with a dark rim, pointing down.
void DrawWaitMark(CDIBImage& img, int32_t x, int32_t y, int32_t size) {
    const double cx = x + size / 2.0;
    auto chevron = [=](double inset) {
        return Triangle(x + 2 + inset, y + 5 + inset * 0.6, x + size - 2 - inset, y + 5 + inset * 0.6, cx,
                        y + size - 3 - inset);
    };
    Fill(img, x, y, size, size, chevron(0), {40, 30, 10, 0.9});
    Fill(img, x, y, size, size, chevron(2), {250, 208, 120, 1});
    Fill(img, x, y, size, size, chevron(5), {255, 240, 200, 1});
}

bool WriteMgd(const std::string& path, const CDIBImage& img, const std::vector<MgdCell>& cells) {
    return demo::WriteMgd("window pictures", path, img, cells);
}

// The buttons by control id, as GAME_P draws them and GAME_C maps them:
// screen place and the size of every cell (the face is a pixel shorter, so
// that a pressed button can sink). LOAD stands beside SAVE, as the demo's
// MESWND says.
struct Place {
    int32_t x, y, w, h;
};
const Place kPlaces[12] = {
    {180, 429, 88, 35},  // VOICE, beside the name plate
    {640, 441, 24, 23},  // BLPREV
    {666, 441, 24, 23},  // BLNEXT
    {701, 451, 42, 19},  // QSAVE
    {749, 451, 42, 19},  // QLOAD
    {701, 472, 42, 19},  // SAVE
    {749, 472, 42, 19},  // LOAD
    {701, 493, 90, 19},  // SKIP
    {701, 514, 90, 19},  // AUTO
    {701, 535, 90, 19},  // SYSTEM
    {701, 556, 90, 19},  // TOTITLE
    {701, 577, 90, 19},  // EXIT
};

constexpr int32_t kWaitCell = 67, kLoadCell = 68, kPartsCells = 73;

bool WriteParts(const std::string& dir) {
    CDIBImage img;
    if (!img.Create(800, 600)) return false;
    std::vector<MgdCell> cells(kPartsCells);
    DrawWindowBase(img);
    cells[0].width = cells[1].width = kBaseW;
    cells[0].height = cells[1].height = kBaseH;

    auto size = [](int32_t id) { return kPlaces[id]; };
    const Button buttons[] = {
        {"VOICE", 2, size(0).w, size(0).h, 9, Voice(), false},
        {"BLPREV", 7, size(1).w, size(1).h, 5, Arrow(-1), false},
        {"BLNEXT", 12, size(2).w, size(2).h, 5, Arrow(1), false},
        {"QSAVE", 17, size(3).w, size(3).h, 4, Text("Q.SAVE", 11), false},
        {"QLOAD", 22, size(4).w, size(4).h, 4, Text("Q.LOAD", 11), false},
        {"SAVE", 27, size(5).w, size(5).h, 4, Text("SAVE", 12), false},
        {"SKIP", 32, size(7).w, size(7).h, 4, Lamp("SKIP"), true},
        {"AUTO", 42, size(8).w, size(8).h, 4, Lamp("AUTO"), true},
        {"SYSTEM", 52, size(9).w, size(9).h, 4, Text("SYSTEM", 13), false},
        {"TOTITLE", 57, size(10).w, size(10).h, 4, Text("TITLE", 13), false},
        {"EXIT", 62, size(11).w, size(11).h, 4, Text("EXIT", 13), false},
        {"LOAD", kLoadCell, size(6).w, size(6).h, 4, Text("LOAD", 12), false},
    };
    bool ok = true;
    int32_t y = kBaseH + 9;
    for (const Button& b : buttons) {
        ok = DrawButton(img, b, y, cells) && ok;
        y += (b.check ? 2 * (b.h + 4) : b.h + 4) + 4;
    }
    DrawWaitMark(img, 0, y, 22);
    cells[kWaitCell] = {0, static_cast<int16_t>(y), 22, 22, {0, 0}};
    return ok && WriteMgd(dir + "/GAME_P.MGD", img, cells);
}

// --- GAME_C: the hit map -----------------------------------------------------

// A button's hit number (its control id) under each button.
bool WriteHitMap(const std::string& dir) {
    std::vector<HitRect> rects;
    for (uint8_t id = 0; id < 12; ++id) rects.push_back({kPlaces[id].x, kPlaces[id].y, kPlaces[id].w, kPlaces[id].h, id});
    return demo::WriteHitMap("window pictures", dir + "/GAME_C.BMP", rects);
}

// --- NAME_P: the name plates ---------------------------------------------------

constexpr int32_t kPlateW = 156, kPlateH = 34;

// Plate 0 is the unknown voice, then the two speakers; each a tab in the
// speaker's colour with the name in white.
bool WritePlates(const std::string& dir) {
    struct Plate {
        const char* name;
        Rgba top, bottom;
    };
    const Plate plates[] = {
        {"？？？", {96, 92, 120, 0.9}, {52, 48, 72, 0.9}},
        {"朱音", {236, 136, 72, 0.93}, {170, 70, 34, 0.93}},
        {"蒼衣", {84, 146, 226, 0.93}, {34, 78, 158, 0.93}},
    };
    const int32_t count = static_cast<int32_t>(std::size(plates));
    CDIBImage img;
    if (!img.Create(kPlateW, (kPlateH + 2) * count)) return false;
    std::vector<MgdCell> cells;
    bool ok = true;
    for (int32_t i = 0; i < count; ++i) {
        const Plate& p = plates[i];
        const int32_t y = i * (kPlateH + 2);
        Panel(img, 0, y, kPlateW, kPlateH, 8, p.top, p.bottom, {255, 246, 230, 0.8});
        // A thin light line near the foot ties the plate to the window below it.
        Paint(img, 10, y + kPlateH - 5, kPlateW - 20, 1, [](double, double) { return 0.5; },
              [](double, double) { return Rgba{255, 240, 210, 1}; });
        ok = Label(img, Gothic(), 20, 700, kPlateW / 2.0, y + 6, p.name, 0xFFFFFFFF, 0xFF301810) && ok;
        cells.push_back({0, static_cast<int16_t>(y), kPlateW, kPlateH, {0, 0}});
    }
    return ok && WriteMgd(dir + "/NAME_P.MGD", img, cells);
}

// --- FONT: the picture-font glyphs ---------------------------------------------

constexpr int32_t kGlyph = 24;

// A glyph drawn as a dark rim, a coloured body and a light spot, each an
// inside test on coordinates centred in the cell (-1..1, y down).
void Glyph(CDIBImage& img, int32_t x0, const std::function<bool(double, double, double)>& inside, const Rgba& body,
           const Rgba& light) {
    auto at = [=](double grow) {
        return [=](double px, double py) {
            return inside((px - x0 - kGlyph / 2.0) / (kGlyph / 2.0), (py - kGlyph / 2.0) / (kGlyph / 2.0), grow);
        };
    };
    Fill(img, x0, 0, kGlyph, kGlyph, at(0), {40, 20, 30, 0.85});
    Fill(img, x0, 0, kGlyph, kGlyph, at(-0.12), body);
    Fill(img, x0, 0, kGlyph, kGlyph,
         [=](double px, double py) {
             const double u = (px - x0 - kGlyph / 2.0) / (kGlyph / 2.0), v = (py - kGlyph / 2.0) / (kGlyph / 2.0);
             return inside(u, v, -0.12) && std::hypot(u + 0.32, v + 0.3) < 0.22;
         },
         light);
}

bool WriteGlyphs(const std::string& dir) {
    CDIBImage img;
    constexpr int32_t kCount = 4;
    if (!img.Create(kGlyph * kCount, kGlyph)) return false;
    // Heart: the curve (x² + y² - 1)³ = x² y³, scaled into the cell.
    Glyph(img, 0,
          [](double u, double v, double grow) {
              const double s = 1.3 - grow * 1.3, x = u * s, y = -(v * s) + 0.2;
              const double a = x * x + y * y - 1;
              return a * a * a - x * x * y * y * y <= 0;
          },
          {236, 70, 110, 1}, {255, 200, 215, 1});
    // Note: a slanted head, a stem and a flag, drawn thick enough to keep a body inside the rim.
    Glyph(img, kGlyph,
          [](double u, double v, double grow) {
              const double g = -grow;
              const double du = u + 0.3, dv = v - 0.55;
              const double hx = du * std::cos(0.45) + dv * std::sin(0.45);
              const double hy = -du * std::sin(0.45) + dv * std::cos(0.45);
              const bool head = (hx * hx) / std::pow(0.44 - g, 2) + (hy * hy) / std::pow(0.31 - g, 2) <= 1;
              const bool stem = u >= -0.02 + g && u <= 0.3 - g && v >= -0.92 + g && v <= 0.5;
              const double top = -0.92 + (u - 0.15) * 0.6;
              const bool flag = u >= 0.15 && u <= 0.78 - g && v >= top + g && v <= top + 0.44 - g;
              return head || stem || flag;
          },
          {120, 200, 255, 1}, {230, 248, 255, 1});
    // Star: five points, a polygon of ten corners.
    Glyph(img, 2 * kGlyph,
          [](double u, double v, double grow) {
              double xs[10], ys[10];
              for (int32_t i = 0; i < 10; ++i) {
                  const double r = (i % 2 == 0 ? 1.0 : 0.45) + grow * (i % 2 == 0 ? 1.6 : 1.0);
                  const double a = i * 3.14159265 / 5;
                  xs[i] = r * std::sin(a);
                  ys[i] = -r * std::cos(a) + 0.08;
              }
              bool in = false;
              for (int32_t i = 0, j = 9; i < 10; j = i++) {
                  if ((ys[i] > v) != (ys[j] > v) && u < (xs[j] - xs[i]) * (v - ys[i]) / (ys[j] - ys[i]) + xs[i]) in = !in;
              }
              return in;
          },
          {255, 214, 64, 1}, {255, 248, 200, 1});
    // Sweat drop: a circle drawn out into a point at the top.
    Glyph(img, 3 * kGlyph,
          [](double u, double v, double grow) {
              const double r = 0.5 + grow;
              const double cy = 0.35;
              if (v >= cy) return std::hypot(u, v - cy) <= r;
              const double tip = -0.95 - grow;
              const double half = r * (v - tip) / (cy - tip);
              return v >= tip && std::fabs(u) <= half * std::sqrt(std::max(0.0, 2 - (v - tip) / (cy - tip)));
          },
          {110, 190, 250, 1}, {235, 250, 255, 1});
    std::vector<MgdCell> cells;
    for (int32_t i = 0; i < kCount; ++i) cells.push_back({static_cast<int16_t>(i * kGlyph), 0, kGlyph, kGlyph, {0, 0}});
    return WriteMgd(dir + "/FONT.MGD", img, cells);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: demo-window-pictures MGD_DIR DATA_DIR\n");
        return 2;
    }
    const std::string mgd = argv[1], data = argv[2];
    bool ok = WriteParts(mgd);
    ok = WritePlates(mgd) && ok;
    ok = WriteGlyphs(mgd) && ok;
    ok = WriteHitMap(data) && ok;
    if (!ok) std::fprintf(stderr, "window pictures: a picture could not be drawn (is a Japanese font installed?)\n");
    return ok ? 0 : 1;
}
