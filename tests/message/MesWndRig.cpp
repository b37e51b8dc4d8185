/*
 * Builds a headless test world for the message window: a per-rig temporary data directory holding
 * a generated button hit map, three sprites painted in code and registered in a sprite cache, and
 * a fake main window wired to input, sprites, save data and the file join. The constructor's order
 * matters, because the hit map reads the reset set-up and the input is initialised over the file
 * join. Start then hands the window to the rig. Frame advances the fake clock, polls input and
 * moves the window. ClickButton, Tap and Message drive it from the tests.
 */
#include "tests/message/MesWndRig.h"

#include <array>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

#include <unistd.h>

#include "graphics/sprite/DIBSprite.h"

namespace mesrig {

namespace {

using CellList = std::vector<std::array<int32_t, 4>>;

// A sprite with its cells, each painted in its own colour, cached under `name`.
bool AddSprite(CSpriteCache& cache, const char* name, int32_t w, int32_t h, const CellList& cells,
               uint32_t (*color)(int32_t cell)) {
    // The sprite has one cell record per entry, each with six int16 slots: four copied from the
    // list, the last two zeroed.
    auto* s = new CDIBSprite;
    if (!s->Create(w, h) || !s->InitSprtInfo(static_cast<int32_t>(cells.size()), 6)) {
        delete s;
        return false;
    }
    s->FillFull(0);
    for (size_t i = 0; i < cells.size(); ++i) {
        int16_t* c = s->GetCell(static_cast<int32_t>(i));
        for (int k = 0; k < 4; ++k) c[k] = static_cast<int16_t>(cells[i][k]);
        c[4] = c[5] = 0;
        s->FillBox(color(static_cast<int32_t>(i)), cells[i][0], cells[i][1], cells[i][2], cells[i][3]);
    }
    s->SetName(name);
    // On failure the rig still owns the sprite and frees it. On success the cache holds it and
    // Release frees it in the destructor.
    if (!cache.Add(s)) {
        delete s;
        return false;
    }
    return true;
}

uint32_t PartsColor(int32_t cell) {
    if (cell == 0) return kBaseColor;
    return 0xFF000000u | static_cast<uint32_t>(cell * 3) << 16 | 0x8000u | static_cast<uint32_t>(255 - cell * 3);
}
uint32_t PlateColor(int32_t cell) { return 0xFF800000u | static_cast<uint32_t>(cell * 60); }
uint32_t GlyphColor(int32_t cell) { return cell == 0 ? 0xFFFF8000u : 0xFF00FF80u; }

// The buttons' hit map: each button's hit number over its default place, 255 elsewhere.
std::string HitMap() {
    // BMP file header, info header and a 256-entry palette. The palette stays zeroed, since only
    // the index bytes are read as hit numbers.
    constexpr uint32_t kOffset = 14 + 40 + 1024;
    std::string f(kOffset + 800 * 600, '\xFF');
    auto put32 = [&f](size_t at, uint32_t v) { std::memcpy(&f[at], &v, 4); };
    std::memset(&f[0], 0, kOffset);
    f[0] = 'B';
    f[1] = 'M';
    put32(2, static_cast<uint32_t>(f.size()));
    put32(10, kOffset);
    put32(14, 40);
    put32(18, 800);
    // A negative height makes rows top-down, so pixel (x, y) is at kOffset + y * 800. An 800-byte
    // row is already a multiple of four, so no padding is needed.
    put32(22, static_cast<uint32_t>(-600));  // top-down
    f[26] = 1;
    f[28] = 8;
    const MesWndSetup& s = CDIBMesWnd::Setup();
    // For example, a button placed at (701, 482) gets its hit number in rows 482..491, columns
    // 701..720.
    for (int32_t b = 0; b < MesWndSetup::kButtons; ++b) {
        for (int32_t y = s.pos[b][1]; y < s.pos[b][1] + kButtonH; ++y) {
            for (int32_t x = s.pos[b][0]; x < s.pos[b][0] + kButtonW; ++x) {
                f[kOffset + static_cast<size_t>(y) * 800 + x] = static_cast<char>(s.hitNo[b]);
            }
        }
    }
    return f;
}

}  // namespace

Rig::Rig() : sys(platform::HeadlessOptions{}) {
    platform::SetSystem(&sys);
    // Reset before HitMap and the window read the set-up, so one test's changes don't reach the
    // next.
    CDIBMesWnd::ResetSetup();
    // The process id and the rig's address make the directory unique when rigs run in parallel or
    // one after another.
    dir = (std::filesystem::temp_directory_path() / ("pk_meswnd_" + std::to_string(::getpid()) + "_" +
                                                        std::to_string(reinterpret_cast<uintptr_t>(this))))
              .string();
    std::filesystem::create_directories(dir + "/DATA");
    // The hit map must be on disk before the file join is initialised over the directory.
    std::ofstream(dir + "/DATA/GAME_C.BMP", std::ios::binary) << HitMap();
    data.Initialize(dir.c_str(), "DATA", ".DAT");
    input.Initialize(&data);
    sys.AdvanceClock(1000);  // past the activation delay
    cache.Initialize(nullptr);
    CellList parts = {{0, 0, kBaseW, kBaseH}};
    // Cells 1..66 are laid out 30 per row from y = 140. For example, cell 31 sits at (20, 150).
    for (int32_t i = 1; i < 67; ++i) parts.push_back({(i % 30) * kButtonW, 140 + (i / 30) * kButtonH, kButtonW, kButtonH});
    parts.push_back({0, 180, kMarkW, kMarkH});
    AddSprite(cache, "GAME_P.MGD", 800, 200, parts, PartsColor);
    AddSprite(cache, "NAME_P.MGD", 200, 20, {{0, 0, 60, 20}, {60, 0, 60, 20}, {120, 0, 60, 20}}, PlateColor);
    AddSprite(cache, "FONT.MGD", 48, 24, {{0, 0, 24, 24}, {24, 0, 24, 24}}, GlyphColor);
    save.Initialize();
    face.SetInput(&input);
    face.SetSpriteCache(&cache);
    face.SetSaveData(&save);
    face.SetFileJoin(kArcDATA, &data);
}

Rig::~Rig() {
    // The window goes first because it uses the cache and input released below. Errors from
    // remove_all are ignored through the error code.
    wnd.reset();
    cache.Release();
    input.Release();
    data.Release();
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    CDIBMesWnd::ResetSetup();
    platform::SetSystem(nullptr);
}

bool Rig::Start(CDIBMesWnd* window) {
    wnd.reset(window ? window : new CDIBMesWnd(nullptr));
    // On failure the rig still owns the window.
    if (!wnd->Initialize()) return false;
    wnd->Close(false);
    wnd->SetAllCtrlInput(true);
    wnd->SetButtonsLive(true);
    MoveMouse(400, 300);
    Frame();
    return true;
}

void Rig::OpenNow() {
    wnd->Open(false);
    Frame();
}

void Rig::Frame() {
    sys.AdvanceClock(30);
    input.Poll();
    wnd->Move();
}

void Rig::Frames(int32_t n) {
    for (int32_t i = 0; i < n; ++i) Frame();
}

int32_t Rig::RunToEnd(int32_t limit) {
    int32_t n = 0;
    while (wnd->IsEnd() && n < limit) {
        Frame();
        ++n;
    }
    return n;
}

void Rig::Tap(platform::Key key) {
    sys.SetKey(key, true);
    sys.SetKey(key, false);
}

void Rig::ClickButton(int32_t id) {
    const MesWndSetup& s = CDIBMesWnd::Setup();
    // An offset of +5 lands inside the 20 × 10 button box.
    MoveMouse(s.pos[id][0] + 5, s.pos[id][1] + 5);
    Frames(2);
    Hold(platform::Key::LButton, true);
    Frame();
    Hold(platform::Key::LButton, false);
    Frame();
    // The release is decided in the next frame and dispatched in the one after.
    Frames(2);
    MoveMouse(400, 300);
    Frames(2);
}

void Rig::Message(const std::string& sjis, int32_t id, int32_t plate, const char* voice) {
    wnd->SetOutNameNo(plate);
    wnd->SetOutVFName(voice);
    wnd->AddOutFunc(FUNC_CLEAR);
    wnd->AddOutString(sjis.c_str());
    wnd->AddOutFunc(FUNC_CLICK);
    wnd->OutStart(id);
}

std::string Kana(int32_t n) {
    // Shift-JIS 0x82A0.. : the hiragana from "ぁ" on, one character per code.
    std::string s;
    for (int32_t i = 0; i < n; ++i) {
        s += static_cast<char>(0x82);
        s += static_cast<char>(0xA0 + i % 80);
    }
    return s;
}

}  // namespace mesrig
