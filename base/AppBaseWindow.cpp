/*
 * Owns the one platform window and turns the platform's event queue into virtual handler calls.
 * CreateWnd makes the window and runs OnCreate, PumpMessages drains events into the handlers and
 * then delivers a posted close, and DestroyWnd runs OnDestroy before freeing the window. The
 * mHasWindow, mClosePosted and mQuitPosted flags steer all three.
 */
#include "base/AppBaseWindow.h"

#include <string>

#include "base/Trace.h"
#include "platform/System.h"
#include "platform/Text.h"

// OnDestroy is not called from here, so a derived window that needs it must go through DestroyWnd
// before it is destroyed.
CAppBaseWindow::~CAppBaseWindow() {
    // The derived part is gone here; only the platform window is left to free.
    if (mHasWindow) {
        if (platform::System* sys = platform::GetSystem()) sys->DestroyWindow();
        mHasWindow = false;
    }
}

bool CAppBaseWindow::CreateWnd(const char* caption, int32_t x, int32_t y, int32_t width, int32_t height) {
    PK_TRACE();
    platform::System* sys = platform::GetSystem();
    // A second call while a window exists fails without touching it.
    if (!sys || mHasWindow) return false;
    if (!sys->CreateWindow(platform::SjisToUtf8(caption), x, y, width, height)) return false;
    // The window is moved after creation. mHasWindow is set before OnCreate, so the handler
    // already sees HasWindow true.
    sys->MoveWindow(x, y);
    mHasWindow = true;
    OnCreate();
    return true;
}

void CAppBaseWindow::DestroyWnd() {
    PK_TRACE();
    // The guard makes repeated calls do nothing. OnDestroy runs while the platform window still
    // exists.
    if (!mHasWindow) return;
    OnDestroy();
    if (platform::System* sys = platform::GetSystem()) sys->DestroyWindow();
    mHasWindow = false;
}

void CAppBaseWindow::PumpMessages() {
    platform::System* sys = platform::GetSystem();
    if (!sys) return;
    platform::Event e;
    // Once a quit is posted, the rest of the queue is left unread. Events that arrive after the
    // window is gone are still taken off the queue but dropped.
    while (!mQuitPosted && sys->PollEvent(e)) {
        if (!mHasWindow) continue;
        switch (e.type) {
            case platform::EventType::Close: OnClose(); break;
            case platform::EventType::Activate: OnActivate(e.active, e.minimized); break;
            case platform::EventType::ActivateApp: OnActivateApp(e.active); break;
            case platform::EventType::Expose:
                OnEraseBkGnd();
                OnPaint();
                break;
            case platform::EventType::Move: OnMove(e.x, e.y); break;
            case platform::EventType::FullScreen: OnFullScreenChange(e.active); break;
            case platform::EventType::ToggleFullScreen: OnToggleFullScreen(); break;
            case platform::EventType::Resize: OnResize(e.x, e.y); break;
            case platform::EventType::Wheel:
                OnMouseWheel(0, static_cast<int16_t>(e.delta), e.x, e.y);
                break;
            case platform::EventType::Char: {
                // The zeroed buffer keeps the UTF-8 text terminated. For U+3042 the three-byte
                // branch gives 0xE3 0x81 0x82.
                char utf8[8] = {};
                uint32_t c = e.ch;
                // Encode the character back to UTF-8, then to Shift-JIS.
                if (c < 0x80) {
                    utf8[0] = static_cast<char>(c);
                } else if (c < 0x800) {
                    utf8[0] = static_cast<char>(0xC0 | (c >> 6));
                    utf8[1] = static_cast<char>(0x80 | (c & 0x3F));
                } else if (c < 0x10000) {
                    utf8[0] = static_cast<char>(0xE0 | (c >> 12));
                    utf8[1] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
                    utf8[2] = static_cast<char>(0x80 | (c & 0x3F));
                } else {
                    break;  // no Shift-JIS form
                }
                std::string sjis;
                if (platform::Utf8ToSjis(utf8, sjis) && !sjis.empty()) {
                    // A two-byte result packs the lead byte high, so the bytes 0x82 and 0xA0
                    // become 0x82A0. A single byte stays as it is.
                    const uint16_t ch = sjis.size() == 2 ? static_cast<uint16_t>((static_cast<uint8_t>(sjis[0]) << 8) |
                                                                                 static_cast<uint8_t>(sjis[1]))
                                                         : static_cast<uint8_t>(sjis[0]);
                    OnChar(ch);
                }
                break;
            }
        }
    }
    // The posted close is cleared before OnClose, so a handler may post another one for the next
    // pass.
    if (mClosePosted && !mQuitPosted) {
        mClosePosted = false;
        if (mHasWindow) OnClose();
    }
}

void CAppBaseWindow::OnMove(int32_t, int32_t) {}
void CAppBaseWindow::OnActivate(bool, bool) {}
void CAppBaseWindow::OnActivateApp(bool) {}
void CAppBaseWindow::OnPaint() {
    if (platform::System* sys = platform::GetSystem()) sys->Repaint();
}
void CAppBaseWindow::OnMouseWheel(uint16_t, int16_t, int32_t, int32_t) {}
void CAppBaseWindow::OnChar(uint16_t) {}
void CAppBaseWindow::OnFullScreenChange(bool) {}
void CAppBaseWindow::OnResize(int32_t, int32_t) {}
