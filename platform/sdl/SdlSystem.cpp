// The SDL2 platform: one window, a streaming texture that receives only the
// dirty rectangles of each frame and that the renderer scales into the
// window, SDL's clock, keyboard and mouse state, the game's colour cursors
// and SDL's message boxes.

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <cstring>

#include "platform/CursorFile.h"
#include "platform/Display.h"
#include "platform/System.h"
#include "platform/sdl/SdlAudio.h"
#include "platform/WindowImage.h"
#include "platform/Text.h"

namespace platform {

namespace {

class SdlSystem final : public System {
public:
    ~SdlSystem() override {
        mAudio.reset();
        DestroyWindow();
        SDL_SetCursor(SDL_GetDefaultCursor());
        for (auto& made : mImageCursors) FreeMade(made.second);
        mImageCursors.clear();
        for (SDL_Cursor*& c : mCursors) {
            if (c) SDL_FreeCursor(c);
            c = nullptr;
        }
        SDL_Quit();
    }

    bool Init(std::string& error) {
        // The screen saver is held off only while the game is active (SetScreenSaverAllowed).
        SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
        // Only the engine minimises, and only a full-screen game that lost the focus.
        SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
        // The engine samples the buttons itself; a click that activates the
        // window is an ordinary click.
        SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
        // Termination signals are the engine's own: they close the game without the question.
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        // Native Wayland in a Wayland session, else X11; the player's
        // SDL_VIDEODRIVER decides when set. Outside a Wayland session, trying
        // Wayland first only makes its library complain on standard error.
        const char* chosen = std::getenv("SDL_VIDEODRIVER");
        const bool ownOrder = !chosen || !*chosen;
        const char* session = std::getenv("WAYLAND_DISPLAY");
        if (ownOrder) SDL_SetHint(SDL_HINT_VIDEODRIVER, session && *session ? "wayland,x11" : "x11,wayland");
        if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_TIMER | SDL_INIT_EVENTS) != 0) {
            // Neither exists: let SDL pick from all it has.
            if (!ownOrder) {
                error = SDL_GetError();
                return false;
            }
            SDL_ResetHint(SDL_HINT_VIDEODRIVER);
            if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_TIMER | SDL_INIT_EVENTS) != 0) {
                error = SDL_GetError();
                return false;
            }
        }
        const char* driver = SDL_GetCurrentVideoDriver();
        // A Wayland window can neither read nor set its position.
        mCanPlace = !(driver && std::strcmp(driver, "wayland") == 0);
        return true;
    }

    bool KeepsWindowPosition() const override { return mCanPlace; }
    uint32_t Milliseconds() override { return SDL_GetTicks(); }
    // Animated cursors step on the engine's clock, once per pass.
    void BeginLoopPass() override { StepCursor(); }
    void WaitForEvents(uint32_t ms) override {
        if (ms > 0) SDL_WaitEventTimeout(nullptr, static_cast<int>(ms));
    }
    void Delay(uint32_t ms) override { SDL_Delay(ms); }

    bool GetDesktop(DisplayInfo& info) override {
        SDL_DisplayMode mode;
        SDL_Rect bounds;
        if (SDL_GetDesktopDisplayMode(0, &mode) != 0 || SDL_GetDisplayBounds(0, &bounds) != 0) return false;
        info.left = bounds.x;
        info.top = bounds.y;
        info.width = mode.w;
        info.height = mode.h;
        info.bitsPerPixel = static_cast<int32_t>(SDL_BITSPERPIXEL(mode.format));
        if (info.bitsPerPixel < 16) info.bitsPerPixel = 32;  // some drivers report 0 for their native format
        info.refreshRate = mode.refresh_rate;
        return true;
    }

    // The picture is `width` × `height` (800 × 600); the client area starts
    // at that size in desktop units, and the renderer scales the picture
    // into whatever drawable the window gets.
    bool CreateWindow(const std::string& captionUtf8, int32_t x, int32_t y, int32_t width, int32_t height) override {
        DestroyWindow();
        const int px = mCanPlace ? x : static_cast<int>(SDL_WINDOWPOS_UNDEFINED);
        const int py = mCanPlace ? y : static_cast<int>(SDL_WINDOWPOS_UNDEFINED);
        mWindow = SDL_CreateWindow(captionUtf8.c_str(), px, py, width, height,
                                   SDL_WINDOW_HIDDEN | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_RESIZABLE);
        if (!mWindow) return false;
        // No vsync: the engine paces its own frames.
        mRenderer = SDL_CreateRenderer(mWindow, -1, 0);
        if (!mRenderer) mRenderer = SDL_CreateRenderer(mWindow, -1, SDL_RENDERER_SOFTWARE);
        if (!mRenderer) {
            DestroyWindow();
            return false;
        }
        mTexture = SDL_CreateTexture(mRenderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, width, height);
        if (!mTexture) {
            DestroyWindow();
            return false;
        }
        mImage.Create(width, height);
        SDL_UpdateTexture(mTexture, nullptr, mImage.Row(0), width * 4);
        mFullScreen = false;
        SDL_StopTextInput();
        if (std::getenv("PK_REPORT_RENDERER")) {
            SDL_RendererInfo info;
            if (SDL_GetRendererInfo(mRenderer, &info) == 0)
                std::fprintf(stderr, "pelkora: video driver %s, renderer %s\n", SDL_GetCurrentVideoDriver(), info.name);
        }
        return true;
    }

    void DestroyWindow() override {
        if (mWindow && mRenderer && std::getenv("PK_REPORT_RENDERER")) {
            int ww = 0, wh = 0, dw = 0, dh = 0;
            SDL_GetWindowSize(mWindow, &ww, &wh);
            SDL_GetRendererOutputSize(mRenderer, &dw, &dh);
            std::fprintf(stderr, "pelkora: window %dx%d, drawable %dx%d, %lld uploads, %lld presents\n", ww, wh, dw,
                         dh, static_cast<long long>(mUploads), static_cast<long long>(mPresents));
        }
        if (mTexture) SDL_DestroyTexture(mTexture);
        if (mRenderer) SDL_DestroyRenderer(mRenderer);
        if (mWindow) SDL_DestroyWindow(mWindow);
        mTexture = nullptr;
        mRenderer = nullptr;
        mWindow = nullptr;
    }

    void ShowWindow() override {
        if (!mWindow) return;
        SDL_ShowWindow(mWindow);
        SDL_RaiseWindow(mWindow);
        Repaint();
    }
    void RestoreWindow() override {
        if (mWindow) SDL_RestoreWindow(mWindow);
    }
    void MinimizeWindow() override {
        if (mWindow) SDL_MinimizeWindow(mWindow);
    }

    // The engine keeps the outer corner of the window; SDL places the client area.
    void MoveWindow(int32_t x, int32_t y) override {
        if (!mWindow || !mCanPlace) return;
        int top = 0, left = 0;
        SDL_GetWindowBordersSize(mWindow, &top, &left, nullptr, nullptr);
        SDL_SetWindowPosition(mWindow, x + left, y + top);
    }
    bool GetWindowRect(Rect& rect) override {
        if (!mWindow) return false;
        int x, y, w, h, top = 0, left = 0, bottom = 0, right = 0;
        SDL_GetWindowPosition(mWindow, &x, &y);
        SDL_GetWindowSize(mWindow, &w, &h);
        SDL_GetWindowBordersSize(mWindow, &top, &left, &bottom, &right);
        rect = {x - left, y - top, x + w + right, y + h + bottom};
        return true;
    }
    bool IsMinimized() override {
        return mWindow && (SDL_GetWindowFlags(mWindow) & SDL_WINDOW_MINIMIZED) != 0;
    }
    bool SetFullScreen(bool on) override {
        if (!mWindow) return false;
        if (on && IsMinimized()) SDL_RestoreWindow(mWindow);
        const bool ok = SDL_SetWindowFullscreen(mWindow, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) == 0;
        mFullScreen = IsFullScreen();
        Repaint();
        return ok;
    }
    bool IsFullScreen() override {
        return mWindow && (SDL_GetWindowFlags(mWindow) & SDL_WINDOW_FULLSCREEN_DESKTOP) == SDL_WINDOW_FULLSCREEN_DESKTOP;
    }
    bool IsMaximized() override { return mWindow && (SDL_GetWindowFlags(mWindow) & SDL_WINDOW_MAXIMIZED) != 0; }
    bool GetClientSize(int32_t& width, int32_t& height) override {
        if (!mWindow) return false;
        SDL_GetWindowSize(mWindow, &width, &height);
        return true;
    }
    void SetClientSize(int32_t width, int32_t height) override {
        if (!mWindow) return;
        if (IsMaximized()) SDL_RestoreWindow(mWindow);
        SDL_SetWindowSize(mWindow, width, height);
        Repaint();
    }
    bool GetFitClientSize(bool integerScale, int32_t& width, int32_t& height) override {
        const int display = mWindow ? std::max(0, SDL_GetWindowDisplayIndex(mWindow)) : 0;
        SDL_Rect usable;
        if (SDL_GetDisplayUsableBounds(display, &usable) != 0) return false;
        int top = 0, left = 0, bottom = 0, right = 0;
        if (mWindow) SDL_GetWindowBordersSize(mWindow, &top, &left, &bottom, &right);
        FitZoomClient(usable.w, usable.h, left + right, top + bottom, integerScale, width, height);
        return true;
    }
    bool IsOnDisplay(int32_t x, int32_t y) override {
        const int n = SDL_GetNumVideoDisplays();
        for (int i = 0; i < n; ++i) {
            SDL_Rect r;
            if (SDL_GetDisplayBounds(i, &r) == 0 && x >= r.x && y >= r.y && x < r.x + r.w && y < r.y + r.h)
                return true;
        }
        return false;
    }
    void SetScaling(bool integerScale, ScaleFilter filter) override {
        mIntegerScale = integerScale;
        mFilter = filter;
        Repaint();
    }
    void SetTextInput(bool on) override {
        if (on) SDL_StartTextInput();
        else SDL_StopTextInput();
    }
    void SetScreenSaverAllowed(bool allowed) override {
        if (allowed) SDL_EnableScreenSaver();
        else SDL_DisableScreenSaver();
    }
    bool RaiseOtherInstance(const std::string&) override { return false; }
    void* NativeWindow() override { return mWindow; }

    void Present(const uint32_t* pixels, int32_t width, int32_t height, int32_t pitchBytes, const Rect* rects,
                 int32_t count) override {
        if (!mWindow) return;
        // Nothing changed: no upload and no present, so a still scene costs nothing.
        const int64_t start = ThreadCpuNow();
        Rect c;
        if (!mImage.Present(pixels, width, height, pitchBytes, rects, count, c)) return;
        const SDL_Rect area{c.left, c.top, c.right - c.left, c.bottom - c.top};
        SDL_UpdateTexture(mTexture, &area, mImage.Row(c.top) + c.left, mImage.Width() * 4);
        ++mUploads;
        mUploadNs += ThreadCpuNow() - start;
        Repaint();
    }

    // Shows the texture again: SDL keeps no back buffer between presents,
    // so every present clears, copies the whole picture and presents.
    void Repaint() override {
        if (!mRenderer) return;
        const Viewport vp = CurrentViewport();
        // A window shrunk to nothing shows nothing.
        if (vp.Empty()) return;
        const bool nearest = UsesNearest(mFilter, vp);
        if (nearest != mNearest || !mScaleModeSet) {
            SDL_SetTextureScaleMode(mTexture, nearest ? SDL_ScaleModeNearest : SDL_ScaleModeLinear);
            mNearest = nearest;
            mScaleModeSet = true;
        }
        const int64_t start = Now();
        SDL_RenderSetViewport(mRenderer, nullptr);
        SDL_SetRenderDrawColor(mRenderer, 0, 0, 0, 255);
        SDL_RenderClear(mRenderer);
        const SDL_Rect dst{vp.x, vp.y, vp.w, vp.h};
        SDL_RenderCopy(mRenderer, mTexture, nullptr, &dst);
        SDL_RenderPresent(mRenderer);
        ++mPresents;
        mShowNs += Now() - start;
        // The game's cursor follows the picture's scale.
        const int32_t scale = CursorScale(vp);
        if (scale != mCursorScale) {
            mCursorScale = scale;
            if (mShownImage) ShowImageFrame(true);
        }
    }

    bool CaptureWindow(std::vector<uint32_t>& pixels, int32_t& width, int32_t& height) override {
        return mWindow && mImage.Capture(pixels, width, height);
    }
    void GetPresentCounts(int64_t& uploads, int64_t& presents) const override {
        uploads = mUploads;
        presents = mPresents;
    }
    void GetPresentTimes(int64_t& uploadNs, int64_t& showNs) const override {
        uploadNs = mUploadNs;
        showNs = mShowNs;
    }

    AudioDevice* OpenAudio(const std::string& streamNameUtf8) override {
        if (!mAudio) {
            mAudio = std::make_unique<SdlAudioDevice>();
            mAudio->Open(streamNameUtf8);
        }
        return mAudio.get();
    }
    void CloseAudio() override { mAudio.reset(); }

    bool PollEvent(Event& event) override {
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
            if (e.type == SDL_AUDIODEVICEREMOVED && !e.adevice.iscapture && mAudio) {
                mAudio->OnDeviceRemoved(e.adevice.which);
                continue;
            }
            if (Translate(e, event)) return true;
        }
        return false;
    }

    bool IsKeyDown(Key key) override {
        const size_t k = static_cast<size_t>(key);
        if (k >= static_cast<size_t>(Key::Count)) return false;
        const bool latched = mLatched[k];
        mLatched[k] = false;
        return latched || IsPhysicallyDown(key);
    }

    bool IsPhysicallyDown(Key key) {
        if (key == Key::LButton || key == Key::RButton) {
            int gx, gy;
            const uint32_t buttons = SDL_GetGlobalMouseState(&gx, &gy);
            return (buttons & SDL_BUTTON(key == Key::LButton ? SDL_BUTTON_LEFT : SDL_BUTTON_RIGHT)) != 0;
        }
        const uint8_t* state = SDL_GetKeyboardState(nullptr);
        switch (key) {
            case Key::Enter: return state[SDL_SCANCODE_RETURN] || state[SDL_SCANCODE_KP_ENTER];
            case Key::Escape: return state[SDL_SCANCODE_ESCAPE];
            case Key::Ctrl: return state[SDL_SCANCODE_LCTRL] || state[SDL_SCANCODE_RCTRL];
            case Key::Shift: return state[SDL_SCANCODE_LSHIFT] || state[SDL_SCANCODE_RSHIFT];
            case Key::Space: return state[SDL_SCANCODE_SPACE];
            case Key::Tab: return state[SDL_SCANCODE_TAB];
            case Key::Up: return state[SDL_SCANCODE_UP];
            case Key::Down: return state[SDL_SCANCODE_DOWN];
            case Key::Left: return state[SDL_SCANCODE_LEFT];
            case Key::Right: return state[SDL_SCANCODE_RIGHT];
            case Key::PageUp: return state[SDL_SCANCODE_PAGEUP];
            case Key::PageDown: return state[SDL_SCANCODE_PAGEDOWN];
            case Key::Z: return state[SDL_SCANCODE_Z];
            case Key::X: return state[SDL_SCANCODE_X];
            case Key::LAlt: return state[SDL_SCANCODE_LALT];
            case Key::RAlt: return state[SDL_SCANCODE_RALT];
            default: return false;
        }
    }

    // The window's own mouse state while it has the mouse focus (the global
    // state may lie outside the window, and a Wayland window does not know
    // its place), through the same viewport the picture is drawn in.
    void GetMousePosition(int32_t& x, int32_t& y) override {
        x = kOutside;
        y = kOutside;
        if (!mWindow || !mRenderer || SDL_GetMouseFocus() != mWindow) return;
        int wx = 0, wy = 0, ww = 0, wh = 0, dw = 0, dh = 0;
        SDL_GetMouseState(&wx, &wy);
        SDL_GetWindowSize(mWindow, &ww, &wh);
        if (SDL_GetRendererOutputSize(mRenderer, &dw, &dh) != 0) return;
        WindowToGame(ComputeViewport(dw, dh, mIntegerScale), ww, wh, dw, dh, wx, wy, x, y);
    }

    // SDL already reports the buttons by their logical meaning.
    bool MouseButtonsSwapped() override { return false; }

    void SetSystemCursor(int32_t number) override {
        mShownImage = 0;
        static constexpr SDL_SystemCursor kCursors[16] = {
            SDL_SYSTEM_CURSOR_ARROW,    SDL_SYSTEM_CURSOR_WAIT,     SDL_SYSTEM_CURSOR_WAITARROW, SDL_SYSTEM_CURSOR_ARROW,
            SDL_SYSTEM_CURSOR_CROSSHAIR, SDL_SYSTEM_CURSOR_HAND,    SDL_SYSTEM_CURSOR_IBEAM,     SDL_SYSTEM_CURSOR_ARROW,
            SDL_SYSTEM_CURSOR_NO,       SDL_SYSTEM_CURSOR_SIZEALL,  SDL_SYSTEM_CURSOR_SIZEALL,   SDL_SYSTEM_CURSOR_SIZENESW,
            SDL_SYSTEM_CURSOR_SIZENS,   SDL_SYSTEM_CURSOR_SIZENWSE, SDL_SYSTEM_CURSOR_SIZEWE,    SDL_SYSTEM_CURSOR_ARROW,
        };
        if (number < 0 || number >= 16) number = 0;
        if (!mCursors[number]) mCursors[number] = SDL_CreateSystemCursor(kCursors[number]);
        if (mCursors[number]) SDL_SetCursor(mCursors[number]);
        SDL_ShowCursor(SDL_ENABLE);
    }
    void HideCursor() override { SDL_ShowCursor(SDL_DISABLE); }

    int32_t CreateCursor(const CursorImage& image) override {
        if (image.frames.empty()) return 0;
        const int32_t handle = ++mLastCursorHandle;
        MadeCursor& made = mImageCursors[handle];
        made.image = image;
        made.made.assign(image.frames.size(), nullptr);
        // Made now at the current scale, so that a cursor SDL refuses is known at once.
        if (!Make(made, 0)) {
            FreeMade(made);
            mImageCursors.erase(handle);
            return 0;
        }
        return handle;
    }
    void FreeCursor(int32_t handle) override {
        auto it = mImageCursors.find(handle);
        if (it == mImageCursors.end()) return;
        if (mShownImage == handle) {
            mShownImage = 0;
            SetSystemCursor(0);
        }
        FreeMade(it->second);
        mImageCursors.erase(it);
    }
    void SetImageCursor(int32_t handle) override {
        if (mImageCursors.find(handle) == mImageCursors.end()) {
            SetSystemCursor(0);
            return;
        }
        mShownImage = handle;
        mCursorStart = Milliseconds();
        ShowImageFrame(true);
        SDL_ShowCursor(SDL_ENABLE);
    }

    BoxResult MessageBox(const std::string& textSjis, const std::string& captionSjis, BoxKind kind) override {
        const std::string text = SjisToUtf8(textSjis);
        const std::string caption = SjisToUtf8(captionSjis);
        SDL_MessageBoxButtonData ok[] = {
            {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT | SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, 0, "OK"}};
        SDL_MessageBoxButtonData yesNo[] = {
            {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, 2, "No"},
            {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, 1, "Yes"},
        };
        SDL_MessageBoxData data{};
        data.flags = kind == BoxKind::Error ? SDL_MESSAGEBOX_ERROR : SDL_MESSAGEBOX_INFORMATION;
        // Some window managers hide a box with its minimised or hidden parent.
        const bool parentable =
            mWindow && (SDL_GetWindowFlags(mWindow) & (SDL_WINDOW_MINIMIZED | SDL_WINDOW_HIDDEN)) == 0;
        data.window = parentable ? mWindow : nullptr;
        data.title = caption.c_str();
        data.message = text.c_str();
        data.numbuttons = kind == BoxKind::Error ? 1 : 2;
        data.buttons = kind == BoxKind::Error ? ok : yesNo;
        if (kind == BoxKind::Error) ++mErrorBoxes;
        int pressed = -1;
        bool shown = SDL_ShowMessageBox(&data, &pressed) == 0;
        // Without its parent SDL tries every way it has (on Wayland also XWayland or zenity).
        if (!shown && data.window) {
            data.window = nullptr;
            shown = SDL_ShowMessageBox(&data, &pressed) == 0;
        }
        if (!shown) {
            // Without a way to ask, an error is still reported, and a question
            // that cannot be asked counts as Yes: otherwise a run without a box
            // server could never be closed.
            std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
            return kind == BoxKind::Error ? BoxResult::Ok : BoxResult::Yes;
        }
        if (kind == BoxKind::Error) return BoxResult::Ok;
        return pressed == 1 ? BoxResult::Yes : BoxResult::No;
    }
    int32_t ErrorBoxCount() const override { return mErrorBoxes; }

private:
    // The key of a scancode, or Key::Count for one the engine does not sample.
    static Key KeyOfScancode(SDL_Scancode code) {
        switch (code) {
            case SDL_SCANCODE_RETURN: case SDL_SCANCODE_KP_ENTER: return Key::Enter;
            case SDL_SCANCODE_ESCAPE: return Key::Escape;
            case SDL_SCANCODE_LCTRL: case SDL_SCANCODE_RCTRL: return Key::Ctrl;
            case SDL_SCANCODE_LSHIFT: case SDL_SCANCODE_RSHIFT: return Key::Shift;
            case SDL_SCANCODE_SPACE: return Key::Space;
            case SDL_SCANCODE_TAB: return Key::Tab;
            case SDL_SCANCODE_UP: return Key::Up;
            case SDL_SCANCODE_DOWN: return Key::Down;
            case SDL_SCANCODE_LEFT: return Key::Left;
            case SDL_SCANCODE_RIGHT: return Key::Right;
            case SDL_SCANCODE_PAGEUP: return Key::PageUp;
            case SDL_SCANCODE_PAGEDOWN: return Key::PageDown;
            case SDL_SCANCODE_Z: return Key::Z;
            case SDL_SCANCODE_X: return Key::X;
            case SDL_SCANCODE_LALT: return Key::LAlt;
            case SDL_SCANCODE_RALT: return Key::RAlt;
            default: return Key::Count;
        }
    }

    void Latch(Key key) {
        if (key != Key::Count) mLatched[static_cast<size_t>(key)] = true;
    }

    bool Translate(const SDL_Event& e, Event& out) {
        out = Event{};
        switch (e.type) {
            // Presses are latched as they arrive, so one that is released
            // before the next frame samples the keys is still seen once.
            case SDL_KEYDOWN:
                if (e.key.repeat) return false;
                // F11 is the window's own shortcut, not one of the game's keys.
                if (e.key.keysym.scancode == SDL_SCANCODE_F11) {
                    out.type = EventType::ToggleFullScreen;
                    return true;
                }
                Latch(KeyOfScancode(e.key.keysym.scancode));
                return false;
            case SDL_MOUSEBUTTONDOWN:
                if (e.button.button == SDL_BUTTON_LEFT) Latch(Key::LButton);
                else if (e.button.button == SDL_BUTTON_RIGHT) Latch(Key::RButton);
                return false;
            case SDL_QUIT:
                out.type = EventType::Close;
                return true;
            case SDL_WINDOWEVENT:
                switch (e.window.event) {
                    case SDL_WINDOWEVENT_CLOSE: out.type = EventType::Close; return true;
                    case SDL_WINDOWEVENT_EXPOSED: out.type = EventType::Expose; return true;
                    case SDL_WINDOWEVENT_SIZE_CHANGED:
                    case SDL_WINDOWEVENT_DISPLAY_CHANGED: {
                        // A new size, a full-screen change or another display's DPI:
                        // the picture is shown again from the texture.
                        Repaint();
                        const bool full = IsFullScreen();
                        if (full != mFullScreen) {
                            mFullScreen = full;
                            out.type = EventType::FullScreen;
                            out.active = full;
                            return true;
                        }
                        out.type = EventType::Resize;
                        GetClientSize(out.x, out.y);
                        return true;
                    }
                    case SDL_WINDOWEVENT_MOVED: {
                        Rect r;
                        GetWindowRect(r);
                        out.type = EventType::Move;
                        out.x = r.left;
                        out.y = r.top;
                        return true;
                    }
                    case SDL_WINDOWEVENT_FOCUS_GAINED:
                        QueueActivateApp(true);
                        out.type = EventType::Activate;
                        out.active = true;
                        return true;
                    case SDL_WINDOWEVENT_FOCUS_LOST:
                        QueueActivateApp(false);
                        out.type = EventType::Activate;
                        out.active = false;
                        return true;
                    case SDL_WINDOWEVENT_MINIMIZED:
                        out.type = EventType::Activate;
                        out.active = false;
                        out.minimized = true;
                        return true;
                    case SDL_WINDOWEVENT_RESTORED:
                        out.type = EventType::Activate;
                        out.active = (SDL_GetWindowFlags(mWindow) & SDL_WINDOW_INPUT_FOCUS) != 0;
                        return true;
                    default: return false;
                }
            case SDL_USEREVENT:
                if (e.user.code == kActivateAppCode) {
                    out.type = EventType::ActivateApp;
                    out.active = e.user.data1 != nullptr;
                    return true;
                }
                return false;
            case SDL_MOUSEWHEEL: {
                int dy = e.wheel.y;
                if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) dy = -dy;
                if (dy == 0) return false;
                out.type = EventType::Wheel;
                out.delta = dy * 120;
                GetMousePosition(out.x, out.y);
                return true;
            }
            case SDL_TEXTINPUT: {
                // One event per pass is enough for typed text; take the first character.
                const auto* s = reinterpret_cast<const uint8_t*>(e.text.text);
                uint32_t ch = s[0];
                int extra = ch >= 0xF0 ? 3 : ch >= 0xE0 ? 2 : ch >= 0xC0 ? 1 : 0;
                if (extra) ch &= 0x3F >> extra;
                for (int i = 1; i <= extra && s[i]; ++i) ch = (ch << 6) | (s[i] & 0x3F);
                out.type = EventType::Char;
                out.ch = ch;
                return true;
            }
            default: return false;
        }
    }

    // SDL has no separate application activation; focus of the one window stands for it.
    void QueueActivateApp(bool active) {
        SDL_Event u{};
        u.type = SDL_USEREVENT;
        u.user.code = kActivateAppCode;
        u.user.data1 = active ? this : nullptr;
        SDL_PushEvent(&u);
    }

    // A game cursor: its image and the SDL cursor of each frame at mMadeScale.
    struct MadeCursor {
        CursorImage image;
        std::vector<SDL_Cursor*> made;
        int32_t scale = 0;
    };

    // The upload is the engine's own work, counted as this thread's processor
    // time: a texture still in use by the renderer's threads makes the upload
    // wait, and that wait belongs to the renderer.
    static int64_t ThreadCpuNow() {
        timespec t{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return int64_t{t.tv_sec} * 1'000'000'000 + t.tv_nsec;
    }
    static int64_t Now() {
        return std::chrono::duration_cast<std::chrono::nanoseconds>(
                   std::chrono::steady_clock::now().time_since_epoch())
            .count();
    }

    Viewport CurrentViewport() const {
        int dw = 0, dh = 0;
        if (!mRenderer || SDL_GetRendererOutputSize(mRenderer, &dw, &dh) != 0) return Viewport{};
        return ComputeViewport(dw, dh, mIntegerScale);
    }

    static void FreeMade(MadeCursor& m) {
        for (SDL_Cursor*& c : m.made) {
            if (c) SDL_FreeCursor(c);
            c = nullptr;
        }
    }

    // Makes frame `index` at the current cursor scale, nearest-neighbour,
    // with its hot spot scaled; a scale change makes every frame again.
    bool Make(MadeCursor& m, int32_t index) {
        const int32_t scale = std::max(1, mCursorScale);
        if (m.scale != scale) {
            FreeMade(m);
            m.scale = scale;
        }
        SDL_Cursor*& c = m.made[static_cast<size_t>(index)];
        if (c) return true;
        const CursorFrame& f = m.image.frames[static_cast<size_t>(index)];
        SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, f.width * scale, f.height * scale, 32,
                                                              SDL_PIXELFORMAT_ARGB8888);
        if (!surface) return false;
        for (int32_t y = 0; y < surface->h; ++y) {
            auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(surface->pixels) + y * surface->pitch);
            const uint32_t* src = f.pixels.data() + static_cast<size_t>(y / scale) * f.width;
            for (int32_t x = 0; x < surface->w; ++x) row[x] = src[x / scale];
        }
        c = SDL_CreateColorCursor(surface, f.hotX * scale, f.hotY * scale);
        SDL_FreeSurface(surface);
        return c != nullptr;
    }

    // Shows the shown game cursor's frame of now (`force`: also when it did not change).
    void ShowImageFrame(bool force) {
        auto it = mImageCursors.find(mShownImage);
        if (it == mImageCursors.end()) return;
        const int32_t frame = CursorFrameAt(it->second.image, Milliseconds() - mCursorStart);
        if (!force && frame == mShownFrame && it->second.scale == mCursorScale) return;
        mShownFrame = frame;
        if (Make(it->second, frame)) SDL_SetCursor(it->second.made[static_cast<size_t>(frame)]);
    }

    void StepCursor() {
        if (mShownImage) ShowImageFrame(false);
    }

    static constexpr int32_t kActivateAppCode = 0x5041;
    static constexpr int32_t kOutside = -10000;
    std::unique_ptr<SdlAudioDevice> mAudio;
    SDL_Window* mWindow = nullptr;
    SDL_Renderer* mRenderer = nullptr;
    SDL_Texture* mTexture = nullptr;
    WindowImage mImage;
    bool mCanPlace = true;
    bool mFullScreen = false;
    bool mIntegerScale = false;
    ScaleFilter mFilter = ScaleFilter::Auto;
    bool mNearest = false, mScaleModeSet = false;
    int64_t mUploads = 0, mPresents = 0;
    int64_t mUploadNs = 0, mShowNs = 0;
    std::map<int32_t, MadeCursor> mImageCursors;
    int32_t mLastCursorHandle = 0;
    int32_t mShownImage = 0, mShownFrame = -1;
    int32_t mCursorScale = 1;
    uint32_t mCursorStart = 0;
    SDL_Cursor* mCursors[16] = {};
    int32_t mErrorBoxes = 0;
    bool mLatched[static_cast<size_t>(Key::Count)] = {};
};

}  // namespace

std::unique_ptr<System> CreateSdlSystem(std::string& error) {
    auto sys = std::make_unique<SdlSystem>();
    if (!sys->Init(error)) return nullptr;
    return sys;
}

}  // namespace platform
