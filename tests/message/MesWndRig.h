#pragma once
// A message window on the fake main window with the headless platform's
// input, small pictures made in code (window base, button states, wait
// mark, three name plates, two picture-font glyphs) and a hit map of the
// buttons: what the window's tests and benchmark drive frame by frame.

#include <cstdint>
#include <memory>
#include <string>

#include "input/Input.h"
#include "graphics/sprite/SpriteCache.h"
#include "message/DIBMesWnd.h"
#include "platform/headless/HeadlessSystem.h"
#include "resources/FileJoin.h"
#include "save/SaveData.h"
#include "tests/support/FakeMainWindow.h"

namespace mesrig {

// The pictures' layout.
inline constexpr int32_t kBaseW = 785, kBaseH = 131;    // cell 0, the window base
inline constexpr int32_t kButtonW = 20, kButtonH = 10;  // every button state cell
inline constexpr int32_t kMarkW = 16, kMarkH = 12;      // cell 67, the wait mark
inline constexpr int32_t kPlates = 3;
inline constexpr int32_t kGlyphs = 2;
inline constexpr uint32_t kBaseColor = 0xC0304050u;

class Rig {
public:
    Rig();
    ~Rig();
    Rig(const Rig&) = delete;
    Rig& operator=(const Rig&) = delete;

    // Makes and initialises the window (or `window`, which the rig then
    // owns) as the scenario screen does: closed at once, its controls
    // enabled, its buttons live; then one frame.
    bool Start(CDIBMesWnd* window = nullptr);
    // Opens the window at once and lets the motion end.
    void OpenNow();
    // One 30 ms frame: the clock, the input poll, the window's Move.
    void Frame();
    void Frames(int32_t n);
    // Frames until the message has ended (at most `limit`); the number run.
    int32_t RunToEnd(int32_t limit = 1000);

    // A press seen by the next frame's poll (pressed and released between frames).
    void Tap(platform::Key key);
    void Hold(platform::Key key, bool down) { sys.SetKey(key, down); }
    void MoveMouse(int32_t x, int32_t y) { sys.SetMouse(x, y); }
    // A left click at the button's place (hovered first so that it has the focus).
    void ClickButton(int32_t id);

    // One MSG: clear, the text, a click mark.
    void Message(const std::string& sjis, int32_t id = -1, int32_t plate = -1, const char* voice = "");

    CDIBMesWnd& Wnd() { return *wnd; }

    platform::HeadlessSystem sys;
    pktest::FakeMainWindow face;
    std::string dir;
    CFileJoin data;
    CInput input;
    CSpriteCache cache;
    CSaveData save;
    std::unique_ptr<CDIBMesWnd> wnd;
};

// `n` different full-width characters (Shift-JIS), from the hiragana row.
std::string Kana(int32_t n);

}  // namespace mesrig
