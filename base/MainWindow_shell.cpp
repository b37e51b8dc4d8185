// The main window's face: the start-up record, the error boxes, the display
// form around them and the frame clock reset. They use nothing but the
// platform, so they sit below the subsystems. The destructor is defined here
// so that the face's type information lives in the base library.

#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

#include "base/MainWindow.h"
#include "base/Trace.h"
#include "platform/Sjis.h"
#include "platform/System.h"

CMainWindow* gpMainWindow = nullptr;

namespace {

constexpr size_t kBoxTextLimit = 1023;

// Cuts `text` to at most 1023 bytes on a character boundary.
std::string CutBoxText(const std::string& text) {
    std::vector<char> buf(kBoxTextLimit + 1);
    platform::SjisCopyCut(buf.data(), buf.size(), text.c_str());
    return std::string(buf.data());
}

std::string Format(const char* format, va_list args) {
    va_list copy;
    va_copy(copy, args);
    const int n = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    if (n < 0) return std::string();
    std::string out(static_cast<size_t>(n) + 1, '\0');
    std::vsnprintf(out.data(), out.size(), format, args);
    out.resize(static_cast<size_t>(n));
    return out;
}

std::string FormatText(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::string s = Format(format, args);
    va_end(args);
    return s;
}

}  // namespace

CMainWindow::CMainWindow() = default;

CMainWindow::~CMainWindow() = default;

void CMainWindow::SetStartup(const CStartup& startup) {
    mInstPath = startup.instPath;
    mWritePath = startup.writePath;
    mGameConfig = startup.config;
    mOptions = startup.options;
    mSettings.Initialize(startup.instPath + "Novel.ini", startup.writePath + "Novel.ini");
}

void CMainWindow::ShowBox(const char* text) {
    platform::System* sys = platform::GetSystem();
    if (!sys) return;
    // A box over a full-screen game would be hidden: leave full screen while it is up.
    const bool wasFull = mFullScreenNow;
    if (wasFull) ChangeActivate(false);
    sys->MessageBox(CutBoxText(text), GetTitle(), platform::BoxKind::Error);
    if (wasFull) sys->RestoreWindow();
}

void CMainWindow::ErrorMsg(const char* format, ...) {
    PK_TRACE();
    va_list args;
    va_start(args, format);
    const std::string text = Format(format, args);
    va_end(args);
    ShowBox(text.c_str());
}

void CMainWindow::ErrorRead(const char* object, const char* file) {
    PK_TRACE();
    // "読み込みエラー\nOBJECT:%s\nFILE:%s"
    ShowBox(FormatText("\x93\xC7\x82\xDD\x8D\x9E\x82\xDD\x83G\x83\x89\x81[\nOBJECT:%s\nFILE:%s", object ? object : "",
                       file ? file : "")
                .c_str());
}

void CMainWindow::ErrorMemory(const char* object, const char* name) {
    PK_TRACE();
    // "メモリエラー\nOBJECT:%s\nNAME:%s"
    ShowBox(FormatText("\x83\x81\x83\x82\x83\x8A\x83G\x83\x89\x81[\nOBJECT:%s\nNAME:%s", object ? object : "",
                       name ? name : "")
                .c_str());
}

void CMainWindow::ErrorETC(const char* object, const char* name) {
    PK_TRACE();
    // "エラー\nOBJECT:%s\nNAME:%s"
    ShowBox(FormatText("\x83G\x83\x89\x81[\nOBJECT:%s\nNAME:%s", object ? object : "", name ? name : "").c_str());
}

void CMainWindow::ResetLossTime() {
    PK_TRACE();
    mOverrun = 0;
    if (platform::System* sys = platform::GetSystem()) mLastFrameTime = sys->Milliseconds();
}

void CMainWindow::ChangeActivate(bool active) {
    PK_TRACE();
    platform::System* sys = platform::GetSystem();
    if (!sys) return;
    if (active) {
        if (mDeactivated == 0) return;
        if (mRestoreFullScreen) {
            SetDisplayMode(1);
            mRestoreFullScreen = false;
        }
        mDeactivated = 0;
    } else {
        if (mDeactivated == 1) return;
        if (mFullScreenNow) {
            SetDisplayMode(0);
            sys->MinimizeWindow();
            mRestoreFullScreen = true;
        }
        mDeactivated = 1;
    }
}

void CMainWindow::GetZoomClientSize(int32_t& width, int32_t& height) const {
    width = platform::kGameWidth;
    height = platform::kGameHeight;
    switch (mDisplay.zoom) {
        case DisplaySettings::kZoom1: break;
        case DisplaySettings::kZoom2:
            width *= 2;
            height *= 2;
            break;
        case DisplaySettings::kZoomFit: {
            platform::System* sys = platform::GetSystem();
            int32_t w = 0, h = 0;
            if (sys && sys->GetFitClientSize(mDisplay.integerScale, w, h)) {
                width = w;
                height = h;
            }
            break;
        }
        case DisplaySettings::kZoomSize:
            width = mDisplay.width;
            height = mDisplay.height;
            break;
    }
}

void CMainWindow::KeepResizedZoom() {
    platform::System* sys = platform::GetSystem();
    int32_t w = 0, h = 0, zw = 0, zh = 0;
    if (!sys || mFullScreenNow || sys->IsMaximized() || sys->IsMinimized() || !sys->GetClientSize(w, h)) return;
    GetZoomClientSize(zw, zh);
    if (w == zw && h == zh) return;
    mDisplay.zoom = DisplaySettings::kZoomSize;
    mDisplay.width = w;
    mDisplay.height = h;
    mZoomResized = true;
}

void CMainWindow::SetDisplayMode(int32_t mode) {
    PK_TRACE();
    platform::System* sys = platform::GetSystem();
    if (!sys || !HasWindow()) return;
    if (mode == 1) {
        // The size the player gave the window is what it comes back to.
        KeepResizedZoom();
        // A failed switch leaves the window a window, and says so.
        sys->SetFullScreen(true);
        mFullScreenNow = sys->IsFullScreen();
    } else {
        sys->SetFullScreen(false);
        mFullScreenNow = false;
        // Some window managers keep the full-screen size, and without one the
        // window keeps it: the zoom's size and the saved place are set again.
        int32_t w = 0, h = 0;
        GetZoomClientSize(w, h);
        sys->SetClientSize(w, h);
        if (sys->KeepsWindowPosition()) sys->MoveWindow(mWindowRect[0], mWindowRect[1]);
    }
    sys->Repaint();
}
