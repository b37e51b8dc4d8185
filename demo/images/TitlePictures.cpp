// Draws the demo game's title, question and choice pictures and writes
// them into the two archive folders named on the command line:
//
//   MGD_DIR/TITLE01.MGD, TITLE02.MGD   the presentation: dusk, then night over the hill
//   MGD_DIR/TITLE.MGD                  the menu picture, with a panel for the buttons
//   MGD_DIR/TITLE_P.MGD                cell 0 the game's name; cells 1-25 the five
//                                      states of the five buttons
//   MGD_DIR/CONF01_B.MGD ... CONF05_B  each question on a panel, clear around it
//   MGD_DIR/CONF_P.MGD                 cells 1-5 "はい", 6-10 "いいえ"
//   MGD_DIR/SEL_O.MGD, SEL_P.MGD       the story's choice: the veil with its
//                                      question, and the two choices' states
//   DATA_DIR/TITLE_C.BMP, CONF_C.BMP, SEL_C.BMP   the buttons' hit maps
//
// The places match the title's and the question's built-in layout and the
// demo's SELITEM lines; every text is drawn with the engine's own text drawing.

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "demo/images/PictureKit.h"
#include "graphics/image/DIBImage.h"
#include "graphics/sprite/MgdFormat.h"

namespace {

using namespace demo;

constexpr const char* kProgram = "title pictures";
constexpr int32_t kW = 800, kH = 600;

// --- The sky over the hill ----------------------------------------------------

// A repeatable noise value 0..1 for integer coordinates.
double Hash(int32_t x, int32_t y, uint32_t seed) {
    uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u + seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return ((h ^ (h >> 16)) & 0xFFFFFF) / 16777215.0;
}

struct Sky {
    Rgba top, middle, horizon;
    double stars;     // 0 none .. 1 a full night
    bool moon;
    bool milkyWay;
    Rgba hill, window;
};

// The hill's ridge at column x, and the observatory on its crest.
double Ridge(double x) { return 462 + 34 * std::sin((x - 40) / 150.0) + 18 * std::sin(x / 61.0 + 1.3) + 0.00022 * (x - 220) * (x - 220); }
constexpr double kDomeX = 218, kDomeR = 34;

bool Observatory(double px, double py) {
    const double base = Ridge(kDomeX) - 4;
    const bool body = px >= kDomeX - 30 && px <= kDomeX + 30 && py >= base - 40 && py <= base + 30;
    const bool dome = std::hypot(px - kDomeX, py - (base - 40)) <= kDomeR && py <= base - 40;
    const bool slit = false;
    return (body || dome) && !slit;
}

void DrawSky(CDIBImage& img, const Sky& s) {
    for (int32_t y = 0; y < kH; ++y) {
        const double t = y / 470.0;
        const Rgba c = t < 0.55 ? Lerp(s.top, s.middle, t / 0.55) : Lerp(s.middle, s.horizon, std::min(1.0, (t - 0.55) / 0.45));
        for (int32_t x = 0; x < kW; ++x) img.At(x, y) = Pack({c.r, c.g, c.b, 1});
    }
    if (s.milkyWay) {
        Paint(img, 0, 0, kW, kH,
              [](double px, double py) {
                  const double d = (py - (420 - 0.55 * px)) / 90.0;
                  return 0.16 * std::exp(-d * d) * (0.75 + 0.25 * std::sin(px / 23.0 + std::sin(py / 17.0) * 2));
              },
              [](double, double) { return Rgba{200, 190, 255, 1}; });
    }
    // Stars: small soft points, brighter and denser high in the sky.
    for (int32_t i = 0; i < static_cast<int32_t>(900 * s.stars); ++i) {
        const double x = Hash(i, 1, 3) * kW, y = std::pow(Hash(i, 2, 5), 1.6) * 440;
        const double r = 0.6 + 1.3 * std::pow(Hash(i, 3, 7), 3);
        const double k = (0.35 + 0.65 * Hash(i, 4, 11)) * (1 - y / 520);
        const Rgba tint = Hash(i, 5, 13) < 0.2 ? Rgba{255, 226, 180, 1} : Rgba{230, 236, 255, 1};
        Paint(img, static_cast<int32_t>(x) - 3, static_cast<int32_t>(y) - 3, 7, 7,
              [=](double px, double py) { return k * Cover(std::hypot(px - x, py - y) - r); },
              [=](double, double) { return tint; });
    }
    if (s.moon) {
        const double mx = 640, my = 118;
        Paint(img, 440, 0, 360, 320, [=](double px, double py) { return 0.25 * std::exp(-std::pow(std::hypot(px - mx, py - my) / 60, 2)); },
              [](double, double) { return Rgba{255, 240, 200, 1}; });
        Paint(img, 600, 78, 80, 80,
              [=](double px, double py) {
                  return Cover(std::hypot(px - mx, py - my) - 30) * (1 - Cover(std::hypot(px - mx - 13, py - my + 8) - 27));
              },
              [](double, double) { return Rgba{255, 244, 214, 1}; });
    }
    // The hill with the observatory, and a lit window in its side.
    Paint(img, 0, 380, kW, kH - 380,
          [](double px, double py) { return std::clamp(py - Ridge(px) + 0.5, 0.0, 1.0); },
          [&](double, double py) { return Lerp(s.hill, {s.hill.r * 0.5, s.hill.g * 0.5, s.hill.b * 0.5, 1}, (py - 420) / 180); });
    Fill(img, static_cast<int32_t>(kDomeX) - 40, 360, 80, 120, Observatory, s.hill);
    const double wy = Ridge(kDomeX) - 30;
    Paint(img, static_cast<int32_t>(kDomeX) - 30, static_cast<int32_t>(wy) - 20, 60, 40,
          [=](double px, double py) { return px >= kDomeX - 5 && px <= kDomeX + 5 && py >= wy && py <= wy + 12 ? 1.0 : 0.0; },
          [&](double, double) { return s.window; });
}

bool WriteSky(const std::string& mgd, const char* name, const Sky& s, bool panel) {
    CDIBImage img;
    if (!img.Create(kW, kH)) return false;
    DrawSky(img, s);
    if (panel) {
        // The menu's panel: a pane of dark glass behind the buttons.
        Panel(img, 602, 356, 188, 232, 14, {20, 26, 60, 0.42}, {10, 12, 34, 0.55}, {190, 200, 240, 0.35});
    }
    MgdCell cell{0, 0, kW, kH, {0, 0}};
    return WriteMgd(kProgram, mgd + "/" + name + ".MGD", img, {cell});
}

// --- Text as a mask ---------------------------------------------------------------

// The coverage (0..1) of UTF-8 text drawn by the engine, centred in a w × h box.
std::vector<double> TextMask(int32_t w, int32_t h, int32_t size, int32_t weight, const std::string& utf8, bool& ok) {
    CDIBImage scratch;
    std::vector<double> mask(static_cast<size_t>(w) * h, 0.0);
    if (!scratch.Create(w, h)) return ok = false, mask;
    scratch.FillFull(0xFF000000u);
    ok = Label(scratch, Gothic(), size, weight, w / 2.0, (h - size) / 2, utf8, 0xFFFFFFFFu) && ok;
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) mask[static_cast<size_t>(y) * w + x] = (scratch.At(x, y) >> 16 & 0xFF) / 255.0;
    return mask;
}

// Paints the mask at (x0, y0): a soft glow around it, then its body in a
// gradient from `top` to `bottom`.
void Emboss(CDIBImage& img, int32_t x0, int32_t y0, int32_t w, int32_t h, const std::vector<double>& mask,
            const Rgba& top, const Rgba& bottom, const Rgba& glow, int32_t radius) {
    auto at = [&](int32_t x, int32_t y) {
        return x < 0 || y < 0 || x >= w || y >= h ? 0.0 : mask[static_cast<size_t>(y) * w + x];
    };
    for (int32_t y = 0; y < h; ++y) {
        for (int32_t x = 0; x < w; ++x) {
            double g = 0;
            for (int32_t dy = -radius; dy <= radius; dy += 2)
                for (int32_t dx = -radius; dx <= radius; dx += 2) g = std::max(g, at(x + dx, y + dy) * (1 - std::hypot(dx, dy) / (radius + 1.0)));
            if (g > 0) Over(img.At(x0 + x, y0 + y), glow, g * glow.a);
        }
    }
    for (int32_t y = 0; y < h; ++y) {
        const Rgba c = Lerp(top, bottom, static_cast<double>(y) / h);
        for (int32_t x = 0; x < w; ++x) {
            const double k = at(x, y);
            if (k > 0) Over(img.At(x0 + x, y0 + y), c, k);
        }
    }
}

// --- Buttons ------------------------------------------------------------------------

// The five looks of a button: normal, focused, pressed, disabled, focused while disabled.
struct Look {
    Rgba top, bottom, border, ink;
    int32_t shift;
};
const Look kLooks[5] = {
    {{40, 52, 100, 0.80}, {22, 28, 62, 0.80}, {150, 166, 220, 0.75}, {222, 228, 248, 1}, 0},
    {{92, 120, 196, 0.92}, {52, 70, 140, 0.92}, {255, 222, 150, 1}, {255, 255, 255, 1}, 0},
    {{24, 30, 64, 0.95}, {44, 56, 104, 0.95}, {246, 206, 122, 1}, {250, 220, 150, 1}, 1},
    {{40, 44, 58, 0.55}, {30, 33, 46, 0.55}, {92, 98, 116, 0.6}, {120, 126, 142, 1}, 0},
    {{52, 56, 74, 0.65}, {40, 44, 60, 0.65}, {140, 146, 166, 0.8}, {150, 156, 172, 1}, 0},
};

// Draws the five states of a button labelled `utf8` in a row from (0, y)
// and records them as cells first .. first + 4.
bool ButtonRow(CDIBImage& img, int32_t y, int32_t w, int32_t h, int32_t size, const std::string& utf8, int32_t first,
               std::vector<MgdCell>& cells, const Rgba* card = nullptr) {
    bool ok = true;
    for (int32_t s = 0; s < 5; ++s) {
        const Look& look = kLooks[s];
        const int32_t x = s * (w + 6);
        if (card) img.FillBox(Pack(*card), x, y, w, h);
        Panel(img, x, y + look.shift, w, h - 1, h / 2.0 - 2, look.top, look.bottom, look.border);
        if (s == 1) {
            // Focus: a gold spark at the left end.
            Paint(img, x, y, 24, h, [=](double px, double py) { return Cover(std::hypot(px - x - 14, py - y - h / 2.0) - 3.5); },
                  [](double, double) { return Rgba{255, 226, 150, 1}; });
        }
        ok = Label(img, Gothic(), size, 700, x + w / 2.0, y + (h - size) / 2 + look.shift, utf8, Pack({look.ink.r, look.ink.g, look.ink.b, 1})) && ok;
        cells[static_cast<size_t>(first + s)] = {static_cast<int16_t>(x), static_cast<int16_t>(y), static_cast<int16_t>(w),
                                                 static_cast<int16_t>(h), {0, 0}};
    }
    return ok;
}

// The title's buttons: their places on the screen (the built-in layout) and size.
constexpr int32_t kBtnX = 621, kBtnY = 373, kBtnStep = 45, kBtnW = 150, kBtnH = 36;
constexpr int32_t kLogoW = 470, kLogoH = 150;

bool WriteTitleParts(const std::string& mgd) {
    CDIBImage img;
    const int32_t rows = kLogoH + 6;
    if (!img.Create(5 * (kBtnW + 6), rows + 5 * (kBtnH + 4))) return false;
    std::vector<MgdCell> cells(26);
    bool ok = true;
    // The name: large gold letters with a blue glow, and the English name under them.
    const auto name = TextMask(kLogoW, 86, 64, 700, "ペルコラ・デモ", ok);
    Emboss(img, 0, 14, kLogoW, 86, name, {255, 244, 210, 1}, {236, 176, 84, 1}, {120, 160, 255, 0.55}, 9);
    const auto sub = TextMask(kLogoW, 30, 20, 400, "P E L K O R A   D E M O", ok);
    Emboss(img, 0, 104, kLogoW, 30, sub, {210, 222, 255, 1}, {170, 186, 236, 1}, {60, 80, 160, 0.5}, 5);
    Paint(img, 60, 100, kLogoW - 120, 2,
          [](double px, double) { return 0.7 * std::min(1.0, std::min(px - 60, kLogoW - 60 - px) / 80.0); },
          [](double, double) { return Rgba{255, 222, 150, 1}; });
    cells[0] = {0, 0, kLogoW, kLogoH, {0, 0}};
    const char* const labels[5] = {"はじめから", "つづきから", "設定", "おまけ", "終了"};
    for (int32_t b = 0; b < 5; ++b) ok = ButtonRow(img, rows + b * (kBtnH + 4), kBtnW, kBtnH, 18, labels[b], 1 + 5 * b, cells) && ok;
    return WriteMgd(kProgram, mgd + "/TITLE_P.MGD", img, cells) && ok;
}

// --- The questions --------------------------------------------------------------------

// The built-in places of the question's OK and Cancel buttons.
constexpr int32_t kOkX = 240, kCancelX = 420, kConfY = 280, kConfW = 140, kConfH = 40;

bool WriteQuestion(const std::string& mgd, const char* name, const std::string& question) {
    CDIBImage img;
    if (!img.Create(kW, kH)) return false;
    img.FillFull(0);
    Panel(img, 180, 186, 440, 160, 16, {30, 38, 80, 0.92}, {14, 18, 44, 0.94}, {200, 210, 250, 0.8});
    Paint(img, 200, 190, 400, 2, [](double px, double) { return 0.6 * std::min(1.0, std::min(px - 200, 600 - px) / 60.0); },
          [](double, double) { return Rgba{255, 222, 150, 1}; });
    const bool ok = Label(img, Gothic(), 22, 700, 400, 222, question, 0xFFF4F0FFu, 0xFF101030u);
    MgdCell cell{0, 0, kW, kH, {0, 0}};
    return WriteMgd(kProgram, mgd + "/" + name + ".MGD", img, {cell}) && ok;
}

bool WriteConfParts(const std::string& mgd) {
    CDIBImage img;
    if (!img.Create(5 * (kConfW + 6), 2 * (kConfH + 4) + 2)) return false;
    img.FillFull(0);
    std::vector<MgdCell> cells(11);
    cells[0] = {0, static_cast<int16_t>(img.GetHeight() - 1), 1, 1, {0, 0}};
    bool ok = ButtonRow(img, 0, kConfW, kConfH, 20, "はい", 1, cells);
    ok = ButtonRow(img, kConfH + 4, kConfW, kConfH, 20, "いいえ", 6, cells) && ok;
    return WriteMgd(kProgram, mgd + "/CONF_P.MGD", img, cells) && ok;
}

// --- The story's choice -------------------------------------------------------------------

// Where the demo's SELITEM lines put the two choices.
constexpr int32_t kSelX = 220, kSelY = 262, kSelStep = 62, kSelW = 360, kSelH = 46;

bool WriteChoice(const std::string& mgd) {
    CDIBImage veil;
    if (!veil.Create(kW, kH)) return false;
    // A veil that darkens the scene towards the middle, and the question over the choices.
    for (int32_t y = 0; y < kH; ++y)
        for (int32_t x = 0; x < kW; ++x) {
            const double d = std::hypot((x - 400) / 420.0, (y - 300) / 330.0);
            veil.At(x, y) = Pack({6, 8, 24, std::clamp(0.55 - 0.25 * d, 0.2, 0.55)});
        }
    Panel(veil, 200, 178, 400, 54, 12, {34, 40, 84, 0.85}, {18, 22, 52, 0.9}, {255, 222, 150, 0.7});
    bool ok = Label(veil, Gothic(), 22, 700, 400, 193, "ふたりで、どこへ行こう？", 0xFFFFF4DCu, 0xFF101030u);
    MgdCell full{0, 0, kW, kH, {0, 0}};
    ok = WriteMgd(kProgram, mgd + "/SEL_O.MGD", veil, {full}) && ok;

    CDIBImage parts;
    if (!parts.Create(5 * (kSelW + 6), 2 * (kSelH + 4))) return false;
    parts.FillFull(0);
    std::vector<MgdCell> cells(10);
    // The choices' cells are copied, not blended: each is an opaque card.
    const Rgba card{12, 14, 34, 1};
    ok = ButtonRow(parts, 0, kSelW, kSelH, 20, "丘の上の天文台で、星を見る", 0, cells, &card) && ok;
    ok = ButtonRow(parts, kSelH + 4, kSelW, kSelH, 20, "坂を下りて、海辺の駅へ行く", 5, cells, &card) && ok;
    return WriteMgd(kProgram, mgd + "/SEL_P.MGD", parts, cells) && ok;
}

bool WriteHitMaps(const std::string& data) {
    std::vector<HitRect> title;
    for (uint8_t b = 0; b < 5; ++b) title.push_back({kBtnX, kBtnY + kBtnStep * b, kBtnW, kBtnH, b});
    bool ok = WriteHitMap(kProgram, data + "/TITLE_C.BMP", title);
    ok = WriteHitMap(kProgram, data + "/CONF_C.BMP",
                     {{kOkX, kConfY, kConfW, kConfH, 0}, {kCancelX, kConfY, kConfW, kConfH, 1}}) && ok;
    return WriteHitMap(kProgram, data + "/SEL_C.BMP",
                       {{kSelX, kSelY, kSelW, kSelH, 0}, {kSelX, kSelY + kSelStep, kSelW, kSelH, 1}}) && ok;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: demo-title-pictures MGD_DIR DATA_DIR\n");
        return 2;
    }
    const std::string mgd = argv[1], data = argv[2];
    const Sky dusk{{22, 30, 78, 1}, {112, 78, 142, 1}, {246, 168, 112, 1}, 0.25, false, false, {40, 26, 58, 1}, {255, 214, 140, 1}};
    const Sky night{{6, 10, 34, 1}, {22, 30, 80, 1}, {62, 56, 112, 1}, 0.8, true, false, {12, 12, 30, 1}, {255, 210, 120, 1}};
    const Sky menu{{4, 6, 26, 1}, {16, 24, 70, 1}, {48, 46, 100, 1}, 1.0, true, true, {10, 10, 26, 1}, {255, 210, 120, 1}};
    bool ok = WriteSky(mgd, "TITLE01", dusk, false);
    ok = WriteSky(mgd, "TITLE02", night, false) && ok;
    ok = WriteSky(mgd, "TITLE", menu, true) && ok;
    ok = WriteTitleParts(mgd) && ok;
    const char* const names[5] = {"CONF01_B", "CONF02_B", "CONF03_B", "CONF04_B", "CONF05_B"};
    const char* const questions[5] = {"ゲームを終了しますか？", "タイトル画面に戻りますか？", "このスロットにセーブしますか？",
                                      "このデータをロードしますか？", "回想を終了しますか？"};
    for (int32_t i = 0; i < 5; ++i) ok = WriteQuestion(mgd, names[i], questions[i]) && ok;
    ok = WriteConfParts(mgd) && ok;
    ok = WriteChoice(mgd) && ok;
    ok = WriteHitMaps(data) && ok;
    if (!ok) std::fprintf(stderr, "title pictures: a picture could not be drawn (is a Japanese font installed?)\n");
    return ok ? 0 : 1;
}
