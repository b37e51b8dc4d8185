#pragma once
// The thin window object: it owns the one platform window and routes the
// platform's window events to virtual handlers.

#include <cstdint>

class CAppBaseWindow {
public:
    CAppBaseWindow() = default;
    virtual ~CAppBaseWindow();
    CAppBaseWindow(const CAppBaseWindow&) = delete;
    CAppBaseWindow& operator=(const CAppBaseWindow&) = delete;

    virtual const char* GetKindName() const { return "CAppBaseWindow"; }

    // Creates the window, hidden, with a client area of `width` × `height` and
    // its outer top-left corner at (x, y). The caption is Shift-JIS.
    bool CreateWnd(const char* caption, int32_t x, int32_t y, int32_t width, int32_t height);
    // Runs OnDestroy, then destroys the platform window. Safe to repeat.
    void DestroyWnd();
    bool HasWindow() const { return mHasWindow; }

    // Delivers every pending window event (and a posted close request) to its handler.
    void PumpMessages();
    // Asks for the window to be closed; OnClose runs at the next PumpMessages.
    void PostClose() { mClosePosted = true; }
    // Ends the main loop after the current pass with `code` as the exit code.
    void PostQuit(int32_t code) {
        mQuitPosted = true;
        mQuitCode = code;
    }
    bool QuitPosted() const { return mQuitPosted; }
    int32_t QuitCode() const { return mQuitCode; }

    // Handlers. The defaults do what the platform does by itself.
    virtual void OnCreate() {}
    virtual void OnDestroy() {}
    // Closing destroys the window.
    virtual void OnClose() { DestroyWnd(); }
    virtual void OnMove(int32_t x, int32_t y);
    virtual void OnActivate(bool active, bool minimized);
    virtual void OnActivateApp(bool active);
    virtual void OnEraseBkGnd() {}
    virtual void OnPaint();
    virtual void OnMouseWheel(uint16_t keyFlags, int16_t delta, int32_t x, int32_t y);
    // A typed character, as Shift-JIS bytes (one or two).
    virtual void OnChar(uint16_t sjisChar);
    // The window manager changed the window's form by itself.
    virtual void OnFullScreenChange(bool fullScreen);
    // The player asked for the other form with the window's shortcut.
    virtual void OnToggleFullScreen() {}
    // The client area changed its size (desktop units).
    virtual void OnResize(int32_t width, int32_t height);

private:
    bool mHasWindow = false;
    bool mClosePosted = false;
    bool mQuitPosted = false;
    int32_t mQuitCode = 0;
};
