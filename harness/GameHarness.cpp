/*
 * Builds a throwaway game directory under the temporary directory, fills it with compiled
 * scenarios, pictures and hit maps, then runs the engine in-process on a headless platform one
 * main-loop pass at a time. Calls go in order: Initialize makes the directory, the headless system
 * and the window pictures; the Add methods write files; Start installs the system and starts the
 * engine; RunFrame, SetInput and Capture drive and observe it. Release undoes all of this in
 * reverse order. The directory path, the owned headless system and the started and quit flags are
 * shared by all the methods, and every failure goes through Fail, which keeps the message for
 * LastError.
 */
#include "harness/GameHarness.h"

#include <cstdlib>
#include <filesystem>

#include "app/Application.h"
#include "app/MainWindow_local.h"
#include "base/MainWindow.h"
#include "base/Trace.h"
#include "graphics/sprite/MgdFormat.h"
#include "platform/Files.h"
#include "platform/Paths.h"
#include "platform/Png.h"
#include "platform/Text.h"
#include "platform/headless/HeadlessSystem.h"
#include "present/DIBScreenBuffer.h"
#include "scene/DIBSnrVVram.h"
#include "tools/pksc/Compiler.h"

CGameHarness::CGameHarness() = default;

CGameHarness::~CGameHarness() { Release(); }

// Release first, so initialising a second time drops the earlier directory and engine. mkdtemp
// rewrites the XXXXXX in place, so afterwards pattern holds the real directory name.
bool CGameHarness::Initialize() {
    Release();
    const std::string root = platform::TemporaryDirectory();
    std::string pattern = root + "/pelkora-game-XXXXXX";
    if (!::mkdtemp(pattern.data())) return Fail("cannot make a game directory under " + root);
    mDir = pattern + "/";
    // Each kArchives row names one folder to create directly under the game directory.
    for (const ArchiveRow& archive : kArchives) {
        if (!platform::MakeDirectories(mDir + archive.name))
            return Fail(std::string("cannot make the archive folder ") + archive.name);
    }
    mSystem = std::make_unique<platform::HeadlessSystem>(platform::HeadlessOptions{});
    // The window pictures are written here, so a failure to write them makes Initialize itself
    // fail.
    return AddWindowPictures();
}

void CGameHarness::Release() {
    // The engine is shut down and its trace dumped while the headless system is still installed,
    // and only then is the system detached and destroyed.
    if (mStarted) {
        ExitApplication();
        TraceDump(nullptr);
        mStarted = false;
    }
    if (mSystem) {
        // The global system is cleared only when it is this harness's own, so a system installed
        // by someone else stays in place.
        if (platform::GetSystem() == mSystem.get()) platform::SetSystem(nullptr);
        mSystem.reset();
    }
    if (!mDir.empty()) {
        std::error_code ec;
        // The error_code overload means a directory that cannot be removed is ignored rather than
        // thrown. mError is kept, so LastError still reads correctly after Release.
        std::filesystem::remove_all(mDir, ec);
        mDir.clear();
    }
    mQuit = false;
}

// Returns false so that callers can write return Fail(...).
bool CGameHarness::Fail(std::string why) {
    mError = std::move(why);
    return false;
}

bool CGameHarness::AddFile(const std::string& archive, const std::string& name, const std::string& bytes) {
    if (mDir.empty()) return Fail("the harness has no game directory");
    std::string stored;
    // The UTF-8 name becomes the Shift-JIS bytes used for the file name on disk.
    platform::Utf8ToSjis(name, stored);
    const std::string path = mDir + archive + "/" + stored;
    if (!platform::WriteFileAtomic(path, bytes.data(), bytes.size())) return Fail("cannot write " + path);
    return true;
}

bool CGameHarness::AddScenario(const std::string& name, const std::string& source) {
    const pksc::CompileResult r = pksc::CompileText(name + ".txt", source);
    if (!r.ok()) {
        std::string errors;
        // Each diagnostic is formatted on its own line, and the whole text becomes LastError. No
        // file is written in this case.
        for (const pksc::Diagnostic& d : r.errors) errors += d.Format() + "\n";
        return Fail(errors);
    }
    const std::vector<uint8_t> bytes = r.image.Build(nullptr);
    return AddFile("MSD", name + ".MSD", std::string(bytes.begin(), bytes.end()));
}

bool CGameHarness::AddPicture(const std::string& name, int32_t width, int32_t height,
                              const std::vector<uint32_t>& pixels, const std::vector<std::array<int32_t, 4>>& cells) {
    // Needs exactly width × height pixels: a 4 × 3 picture needs 12.
    if (pixels.size() != static_cast<size_t>(width) * static_cast<size_t>(height)) {
        return Fail("picture " + name + ": the pixels do not fill its size");
    }
    // Coordinates are narrowed to int16_t to fit the MGD cell record.
    auto cell = [](int32_t x, int32_t y, int32_t w, int32_t h) {
        MgdCell c;
        c.x = static_cast<int16_t>(x);
        c.y = static_cast<int16_t>(y);
        c.width = static_cast<int16_t>(w);
        c.height = static_cast<int16_t>(h);
        return c;
    };
    std::vector<MgdCell> table;
    for (const auto& c : cells) table.push_back(cell(c[0], c[1], c[2], c[3]));
    // With no cells given, the whole picture becomes cell 0.
    if (table.empty()) table.push_back(cell(0, 0, width, height));
    std::vector<uint8_t> out;
    std::string why;
    if (!BuildMgd(kMgdStored, width, height, pixels.data(), table, 4, out, why)) return Fail("picture " + name + ": " + why);
    return AddFile("MGD", name + ".MGD", std::string(out.begin(), out.end()));
}

bool CGameHarness::AddHitMap(const std::string& name, const std::function<uint8_t(int32_t, int32_t)>& value) {
    constexpr uint32_t kWidth = 800, kHeight = 600;
    // 14 + 40 + 1024 = 1078 bytes before the pixels.
    constexpr uint32_t kOffset = 14 + 40 + 1024;  // file header, info header, 256-entry palette
    // Holds 1078 + 800 × 600 = 481078 bytes. At one byte per pixel each row is 800 bytes, a
    // multiple of 4, so the bitmap needs no row padding.
    std::string f(kOffset + kWidth * kHeight, '\0');
    // Writes v as little-endian, the byte order the BMP header fields use.
    auto put32 = [&f](size_t at, uint32_t v) {
        for (size_t i = 0; i < 4; ++i) f[at + i] = static_cast<char>(v >> (8 * i));
    };
    f[0] = 'B';
    f[1] = 'M';
    put32(2, static_cast<uint32_t>(f.size()));
    put32(10, kOffset);
    put32(14, 40);
    put32(18, kWidth);
    // A negative height marks the rows as stored top-down, so row y starts at kOffset + y × 800.
    // The untouched fields stay zero, which includes compression.
    put32(22, static_cast<uint32_t>(-static_cast<int32_t>(kHeight)));  // top-down
    f[26] = 1;
    // Offset 26 holds the plane count and offset 28 the bits per pixel.
    f[28] = 8;
    for (uint32_t y = 0; y < kHeight; ++y) {
        for (uint32_t x = 0; x < kWidth; ++x) {
            f[kOffset + y * kWidth + x] = static_cast<char>(value(static_cast<int32_t>(x), static_cast<int32_t>(y)));
        }
    }
    return AddFile("DATA", name, f);
}

bool CGameHarness::AddWindowPictures() {
    // The parts image: cell 0 the window base (the window's size at its
    // built-in position), then 67 small cells for the button states and the
    // wait mark, in rows below the base.
    constexpr int32_t kBaseW = 770, kBaseH = 128, kCellW = 20, kCellH = 10, kPerRow = 38, kCells = 68;
    // The picture is 770 × 148: the base plus two rows of small cells, since 67 cells at 38 per
    // row need two rows. A row of small cells is 38 × 20 = 760 pixels wide, so it fits inside 770.
    constexpr int32_t kW = kBaseW, kH = kBaseH + 2 * kCellH;
    std::vector<uint32_t> parts(static_cast<size_t>(kW) * kH, 0);
    std::vector<std::array<int32_t, 4>> cells{{0, 0, kBaseW, kBaseH}};
    for (size_t i = 0; i < static_cast<size_t>(kBaseW) * kBaseH; ++i) parts[i] = 0xA0102040u;
    for (int32_t c = 1; c < kCells; ++c) {
        // Cells 1 to 38 fill the first row and 39 to 67 the second. For c = 39, x = 0 and y = 128
        // + 10 = 138.
        const int32_t x = (c - 1) % kPerRow * kCellW, y = kBaseH + (c - 1) / kPerRow * kCellH;
        cells.push_back({x, y, kCellW, kCellH});
        // Red is c × 3 and blue is 255 − c × 3, which stays within a byte up to c = 67 (201 and
        // 54). This gives each cell its own opaque colour.
        const uint32_t colour = 0xFF000000u | static_cast<uint32_t>(c * 3) << 16 | static_cast<uint32_t>(255 - c * 3);
        for (int32_t yy = y; yy < y + kCellH; ++yy) {
            for (int32_t xx = x; xx < x + kCellW; ++xx) parts[static_cast<size_t>(yy) * kW + static_cast<size_t>(xx)] = colour;
        }
    }
    if (!AddPicture("GAME_P", kW, kH, parts, cells)) return false;
    // One plate per speaker, side by side.
    constexpr int32_t kPlateW = 120, kPlateH = 30;
    // Four 120 × 30 plates side by side make a 480 × 30 picture.
    std::vector<uint32_t> plates(static_cast<size_t>(kPlateW) * kNamePlates * kPlateH);
    std::vector<std::array<int32_t, 4>> plateCells;
    for (int32_t n = 0; n < kNamePlates; ++n) {
        plateCells.push_back({n * kPlateW, 0, kPlateW, kPlateH});
        for (int32_t y = 0; y < kPlateH; ++y) {
            for (int32_t x = n * kPlateW; x < (n + 1) * kPlateW; ++x) {
                // Each plate's green is 0x40 + n × 0x30, which gives 0xD0 for n = 3, with alpha
                // 0xE0.
                plates[static_cast<size_t>(y) * kPlateW * kNamePlates + static_cast<size_t>(x)] =
                    0xE0000000u | static_cast<uint32_t>(0x40 + n * 0x30) << 8;
            }
        }
    }
    if (!AddPicture("NAME_P", kPlateW * kNamePlates, kPlateH, plates, plateCells)) return false;
    // The built-in button positions, each button's hit number its id; 255 elsewhere.
    static constexpr int32_t kButtonPos[12][2] = {{180, 429}, {640, 441}, {666, 441}, {701, 451}, {749, 451}, {701, 472},
                                                  {701, 482}, {701, 493}, {701, 514}, {701, 535}, {701, 556}, {701, 577}};
    // Each button is a 20 × 10 rectangle at its position, and the pixel's value is the button's
    // index. Where rectangles overlap, the earlier button wins.
    return AddHitMap("GAME_C.BMP", [](int32_t x, int32_t y) -> uint8_t {
        for (int32_t b = 0; b < 12; ++b) {
            if (x >= kButtonPos[b][0] && x < kButtonPos[b][0] + kCellW && y >= kButtonPos[b][1] &&
                y < kButtonPos[b][1] + kCellH)
                return static_cast<uint8_t>(b);
        }
        return 255;
    });
}

bool CGameHarness::Start(std::function<CDIBBaseScreen*()> firstScreen, CAppOptions options) {
    if (!mSystem) return Fail("the harness was not initialised");
    if (mStarted) return Fail("the engine has already started");
    // START.MSD is added only when missing, so a test's own START scenario survives.
    if (!std::filesystem::exists(mDir + "MSD/START.MSD") && !AddScenario("START", "END\n")) return false;
    // The headless system is installed before InitApplication, so the engine starts on it.
    platform::SetSystem(mSystem.get());
    options.headless = true;
    options.gameDir = mDir;
    // The default user directory lies inside the game directory, so Release removes it as well.
    if (options.userDir.empty()) options.userDir = mDir + "user";
    // Unless the options name a seed, every start uses seed 1.
    if (!options.haveSeed) {
        options.haveSeed = true;
        options.seed = 1;
    }
    const CStartPaths paths = ResolveStartPaths(options);
    // Marked before the start so that a half-finished start is still closed by Release.
    mStarted = true;
    if (!InitApplication(options, paths, std::move(firstScreen))) return Fail("the engine did not start");
    // Tracing starts only after a successful start.
    TraceInit();
    return true;
}

CAppOptions CGameHarness::ScenarioStart(const char* name) {
    CAppOptions options;
    options.scenario = name;
    return options;
}

CGameHarness* CGameHarness::Shared(const std::function<bool(CGameHarness&)>& prepare) {
    static CGameHarness* game = nullptr;
    // Later calls return the same harness, but only while the engine's main window exists.
    if (game) return gpMainWindow ? game : nullptr;
    game = new CGameHarness;
    if (!game->Initialize() || (prepare && !prepare(*game)) || !game->Start({}, ScenarioStart())) return nullptr;
    // The exit hook that deletes the harness is registered only after a successful start.
    std::atexit([] {
        delete game;
        game = nullptr;
    });
    return game;
}

// The one place that runs a frame of the whole engine.
bool CGameHarness::RunFrame() {
    if (!mStarted || mQuit || !gpMainWindow) return false;
    // The headless system is told that a new pass begins before messages are pumped.
    mSystem->BeginLoopPass();
    gpMainWindow->PumpMessages();
    // The quit check comes before OnIdle, so no idle work runs after a quit. mQuit then stays set,
    // so every later call returns false without pumping.
    if (gpMainWindow->QuitPosted()) {
        mQuit = true;
        return false;
    }
    // The main window is cast to CMainWindowLocal to reach OnIdle.
    static_cast<CMainWindowLocal*>(gpMainWindow)->OnIdle();
    return true;
}

void CGameHarness::RunFrames(int32_t count) {
    // Stops at the first pass that returns false.
    for (int32_t i = 0; i < count && RunFrame(); ++i) {
    }
}

void CGameHarness::ComposeFrame(CDIBSnrVVram& vvram, bool skip) {
    CDIBScreenBuffer* screen = gpMainWindow ? gpMainWindow->GetScreenBuffer() : nullptr;
    if (!screen) return;
    // Starts a new frame of 30, matching the main loop's 30 ms frame. Move runs before
    // MakeUpdateList so that this frame's movement is in the list Draw uses.
    screen->BeginFrame(30);
    vvram.Move(skip);
    screen->MakeUpdateList();
    vvram.Draw(screen->GetBackImage(), screen->GetUpdateList());
}

bool CGameHarness::SetInput(const std::string& script) {
    if (!mSystem) return Fail("the harness was not initialised");
    std::vector<platform::ScriptAction> actions;
    std::string error;
    // The script is parsed first, so a parse error leaves the current input script unchanged.
    if (!platform::ParseInputScript(script, actions, error)) return Fail(error);
    mSystem->SetScript(actions);
    return true;
}

bool CGameHarness::Capture(std::vector<uint32_t>& pixels, int32_t& width, int32_t& height) const {
    // The outputs are cleared first, so a failed capture leaves an empty 0 × 0 result.
    width = height = 0;
    pixels.clear();
    return mSystem && mSystem->CaptureWindow(pixels, width, height);
}

bool CGameHarness::SaveShot(const std::string& path) const {
    std::vector<uint32_t> pixels;
    int32_t w = 0, h = 0;
    // The PNG is written only when the capture succeeds.
    return Capture(pixels, w, h) && platform::WritePngRgb(path, pixels.data(), w, h);
}
