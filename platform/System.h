#pragma once
// The platform seam: everything the engine needs from the operating system's
// window, clock, input devices and message boxes. One implementation opens a
// real SDL window; the headless one keeps a window image in memory, runs on a
// virtual clock and reads its input from a script, so whole games can be run
// and checked without a display.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/Display.h"

namespace platform {

class AudioDevice;
struct CursorImage;

// A rectangle with exclusive right and bottom edges.
struct Rect {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
};

// The keys the engine can sample. Only these are ever reported as down.
enum class Key : uint8_t {
    LButton, RButton, Enter, Escape, Ctrl, Shift, Space, Tab,
    Up, Down, Left, Right, PageUp, PageDown, Z, X, LAlt, RAlt,
    Count
};

// Name of a key as used in input scripts ("LButton", "PageUp", ...); nullptr for Count.
const char* KeyName(Key key);
// The key with that script name; false when there is none.
bool KeyFromName(const std::string& name, Key& key);

enum class EventType : uint8_t {
    Close,        // the window's close button (or the desktop asked the game to quit)
    Activate,     // focus gained or lost; `active`, `minimized`
    ActivateApp,  // the application as a whole became active or inactive; `active`
    Expose,       // the window's content must be shown again
    Move,         // the window moved; `x`, `y` of its outer top-left corner
    Wheel,        // mouse wheel; `delta` in 120ths of a notch, positive away from the player; `x`, `y` the pointer in game coordinates
    Char,         // a typed character; `ch` (UTF-32)
    FullScreen,   // the window manager changed the window's form by itself; `active`: full screen now
    ToggleFullScreen,  // the player asked for the other form (F11)
    Resize,       // the client area changed; `x`, `y`: its size in desktop units
};

struct Event {
    EventType type = EventType::Expose;
    bool active = false;
    bool minimized = false;
    int32_t x = 0, y = 0;
    int32_t delta = 0;
    uint32_t ch = 0;
};

enum class BoxKind : uint8_t { Error, Question };
enum class BoxResult : uint8_t { Ok, Yes, No };

struct DisplayInfo {
    int32_t left = 0, top = 0, width = 0, height = 0;
    int32_t bitsPerPixel = 32;
    int32_t refreshRate = 60;
};

class System {
public:
    virtual ~System() = default;

    // Whether the window's place on the desktop is worth keeping for the
    // next run (false where there is no desktop a player looks at).
    virtual bool KeepsWindowPosition() const = 0;

    // --- Clock -----------------------------------------------------------
    // Milliseconds from a fixed start, monotonic. The headless clock only
    // moves in BeginLoopPass.
    virtual uint32_t Milliseconds() = 0;
    // Called once at the top of every pass of the main loop. The headless
    // clock advances by one 30 ms frame and applies that frame's scripted input.
    virtual void BeginLoopPass() = 0;
    // Blocks until an event arrives or `ms` have passed; never spins.
    virtual void WaitForEvents(uint32_t ms) = 0;
    // Sleeps for `ms` (no-op on the headless clock).
    virtual void Delay(uint32_t ms) = 0;

    // --- Display and window ---------------------------------------------
    // The desktop the window opens on: its usable area and mode. False when
    // there is no display to ask.
    virtual bool GetDesktop(DisplayInfo& info) = 0;
    // Creates the one window with the given client size, hidden. The caption is UTF-8.
    virtual bool CreateWindow(const std::string& captionUtf8, int32_t x, int32_t y,
                              int32_t width, int32_t height) = 0;
    // Closes the window; safe without one and to repeat.
    virtual void DestroyWindow() = 0;
    // Shows the window created hidden.
    virtual void ShowWindow() = 0;
    // Brings the window back from minimised, to its place and size before.
    virtual void RestoreWindow() = 0;
    // Minimises the window (to the taskbar or dock).
    virtual void MinimizeWindow() = 0;
    // Moves the window's outer top-left corner to (x, y) on the desktop.
    virtual void MoveWindow(int32_t x, int32_t y) = 0;
    // Outer rectangle of the window on the desktop.
    virtual bool GetWindowRect(Rect& rect) = 0;
    // Whether the window is minimised now.
    virtual bool IsMinimized() = 0;
    // Switches between the window and the desktop's full-screen form, on
    // the display that holds the window. False when the switch failed.
    virtual bool SetFullScreen(bool on) = 0;
    // Whether the window is in its full-screen form now.
    virtual bool IsFullScreen() = 0;
    // Whether the window manager maximised the window.
    virtual bool IsMaximized() = 0;
    // The client area's size in desktop units (the window's, not the drawable's).
    virtual bool GetClientSize(int32_t& width, int32_t& height) = 0;
    // Sizes the client area in window mode.
    virtual void SetClientSize(int32_t width, int32_t height) = 0;
    // The fit zoom's client size on the display that holds the window (or
    // the first display before there is a window).
    virtual bool GetFitClientSize(bool integerScale, int32_t& width, int32_t& height) = 0;
    // Whether (x, y) lies on any display.
    virtual bool IsOnDisplay(int32_t x, int32_t y) = 0;
    // How the 800 × 600 picture is scaled into the drawable.
    virtual void SetScaling(bool integerScale, ScaleFilter filter) = 0;
    // Typed text: stopped while the game is active, so that no input method
    // composes over the game.
    virtual void SetTextInput(bool on) = 0;
    // Lets the desktop's screen saver start (true) or holds it off (false).
    virtual void SetScreenSaverAllowed(bool allowed) = 0;
    // Raises another running copy of the game, found by its caption, when the
    // platform can; false otherwise.
    virtual bool RaiseOtherInstance(const std::string& captionUtf8) = 0;
    // The native window (for an attached debug monitor); null when there is none.
    virtual void* NativeWindow() = 0;

    // Copies the given rectangles of a 32-bit 0xAARRGGBB picture into the
    // window and shows the result. Pixels outside the rectangles keep what
    // the window showed before. Alpha is ignored.
    virtual void Present(const uint32_t* pixels, int32_t width, int32_t height,
                         int32_t pitchBytes, const Rect* rects, int32_t count) = 0;
    // Shows the window's current picture again (after an expose).
    virtual void Repaint() = 0;
    // How many texture uploads and presents reached the window so far (a
    // still frame must add to neither).
    virtual void GetPresentCounts(int64_t& uploads, int64_t& presents) const = 0;
    // Nanoseconds spent so far in those uploads (`uploadNs`: the copy into
    // the window image and the texture upload, the engine's own work, in the
    // calling thread's processor time) and in showing the picture (`showNs`:
    // clear, copy and present, the renderer's, on the steady clock). Zero
    // where no renderer shows anything.
    virtual void GetPresentTimes(int64_t& uploadNs, int64_t& showNs) const = 0;
    // The picture the window shows now, as 0x00RRGGBB words, width × height.
    virtual bool CaptureWindow(std::vector<uint32_t>& pixels, int32_t& width, int32_t& height) = 0;

    // --- Events and input --------------------------------------------------
    // Takes the next pending window event without waiting; false when none.
    virtual bool PollEvent(Event& event) = 0;
    // Whether the key (or mouse button, by its physical position) is down now,
    // or was pressed at any time since the previous call for this key: a press
    // released before it was asked for reads as down once, and its release is
    // seen by the call after. The engine asks once per key and frame.
    virtual bool IsKeyDown(Key key) = 0;
    // The pointer in game coordinates (the 800 × 600 picture's pixels,
    // whatever its scale). A pointer over the bars around the picture, or
    // outside the window, lies outside 0..799 × 0..599.
    virtual void GetMousePosition(int32_t& x, int32_t& y) = 0;
    // Whether the desktop exchanges the left and right mouse buttons.
    virtual bool MouseButtonsSwapped() = 0;
    // Shows the pointer as one of the standard cursors, by the engine's
    // system cursor number (0 arrow ... 15 up arrow).
    virtual void SetSystemCursor(int32_t number) = 0;
    // Hides the pointer over the window until the next SetSystemCursor.
    virtual void HideCursor() = 0;
    // Makes a colour cursor (animated when it has steps) from the image;
    // 0 when it cannot be made. The handle stays valid until FreeCursor.
    virtual int32_t CreateCursor(const CursorImage& image) = 0;
    // Frees a cursor made by CreateCursor; 0 is ignored. A cursor shown when
    // freed gives way to the arrow.
    virtual void FreeCursor(int32_t handle) = 0;
    // Shows a cursor made by CreateCursor, its animation starting now.
    virtual void SetImageCursor(int32_t handle) = 0;

    // --- Message boxes ---------------------------------------------------
    // A modal box. Text and caption are Shift-JIS, as everywhere in the
    // engine. It is never parented to a minimised window. When no box can be
    // shown, an error goes to standard error and a question answers Yes, so
    // that a game without a way to ask can still be closed.
    virtual BoxResult MessageBox(const std::string& textSjis, const std::string& captionSjis,
                                 BoxKind kind) = 0;
    // How many error boxes were shown so far.
    virtual int32_t ErrorBoxCount() const = 0;

    // --- Sound -------------------------------------------------------------
    // Opens the sound device, its stream named `streamNameUtf8` where the
    // desktop lists sound streams. Never null: without a usable device the
    // null device runs. The system owns it; it stays valid until CloseAudio.
    virtual AudioDevice* OpenAudio(const std::string& streamNameUtf8) = 0;
    virtual void CloseAudio() = 0;
};

// The system the engine runs on. Set once by the program's entry before the
// engine starts, cleared after it ends.
System* GetSystem();
void SetSystem(System* system);

struct HeadlessOptions {
    std::string inputScript;  // path of the scripted input, empty for none
    int32_t desktopWidth = 1920;
    int32_t desktopHeight = 1080;
    std::string audioOut;     // WAV file that receives every mixed block, empty for none
};

// Returns null (with a reason) when the input script cannot be read or
// parsed, or the audio record cannot be created.
std::unique_ptr<System> CreateHeadlessSystem(const HeadlessOptions& options, std::string& error);
// The real window. Returns null (with a reason) when no display can be opened.
std::unique_ptr<System> CreateSdlSystem(std::string& error);

}  // namespace platform
