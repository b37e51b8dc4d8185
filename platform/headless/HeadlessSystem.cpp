// The headless platform.

#include "platform/headless/HeadlessSystem.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <sstream>

#include "platform/Files.h"
#include "platform/Text.h"

namespace platform {

// Parses the script one line at a time. Each line reads "FRAME VERB args", and anything from '#'
// onward is dropped. The first bad line stops the parse with a message naming that line, and
// `actions` keeps the lines already read, unsorted. For example, "3 key A down # press" becomes a
// KeyDown at frame 3, provided KeyFromName accepts A.
bool ParseInputScript(const std::string& text, std::vector<ScriptAction>& actions, std::string& error) {
    actions.clear();
    std::istringstream in(text);
    std::string line;
    int lineNo = 0;
    while (std::getline(in, line)) {
        ++lineNo;
        const size_t hash = line.find('#');
        if (hash != std::string::npos) line.erase(hash);
        std::istringstream ls(line);
        std::string frameText, verb;
        if (!(ls >> frameText)) continue;  // blank or comment
        auto fail = [&](const char* why) {
            error = "input script line " + std::to_string(lineNo) + ": " + why;
            return false;
        };
        ScriptAction a;
        char* end = nullptr;
        // With base 10, `*end != 0` rejects trailing text such as "3x", and `f < 1` rejects zero
        // and negative frames.
        const long long f = std::strtoll(frameText.c_str(), &end, 10);
        if (*end != 0 || f < 1) return fail("the frame must be a number of at least 1");
        a.frame = f;
        if (!(ls >> verb)) return fail("missing action");
        // Only an F11 release clears this: the line is still fully checked but adds no action.
        bool keep = true;
        if (verb == "key") {
            std::string name, state;
            if (!(ls >> name >> state)) return fail("expected: F key NAME down|up");
            if (state != "down" && state != "up") return fail("a key is 'down' or 'up'");
            if (name == "F11") {
                // The window's shortcut acts when pressed; its release means nothing.
                a.type = ScriptAction::Type::FullScreenKey;
                keep = state == "down";
            } else {
                if (!KeyFromName(name, a.key)) return fail("unknown key name");
                a.type = state == "down" ? ScriptAction::Type::KeyDown : ScriptAction::Type::KeyUp;
            }
        } else if (verb == "focus") {
            std::string how;
            if (!(ls >> how) || (how != "in" && how != "out")) return fail("expected: F focus in|out");
            a.type = ScriptAction::Type::Focus;
            // Focus carries its direction in x, 1 for in and 0 for out, which BeginLoopPass reads
            // back as `a.x != 0`.
            a.x = how == "in" ? 1 : 0;
        } else if (verb == "minimize") {
            a.type = ScriptAction::Type::Minimize;
        } else if (verb == "restore") {
            a.type = ScriptAction::Type::Restore;
        } else if (verb == "move") {
            a.type = ScriptAction::Type::Move;
            if (!(ls >> a.x >> a.y)) return fail("expected: F move X Y");
        } else if (verb == "wheel") {
            a.type = ScriptAction::Type::Wheel;
            if (!(ls >> a.delta)) return fail("expected: F wheel DELTA");
        } else if (verb == "close") {
            a.type = ScriptAction::Type::Close;
        } else {
            return fail("unknown action (key, move, wheel, focus, minimize, restore or close)");
        }
        std::string extra;
        // Any word left after the expected arguments rejects the line, so "5 close now" fails.
        if (ls >> extra) return fail("unexpected text after the action");
        if (keep) actions.push_back(a);
    }
    // Lines of one frame keep their file order.
    std::stable_sort(actions.begin(), actions.end(),
                     [](const ScriptAction& l, const ScriptAction& r) { return l.frame < r.frame; });
    return true;
}

HeadlessSystem::HeadlessSystem(const HeadlessOptions& options) : mOptions(options) {}

// Replaces the script and restarts from its first action. Actions whose frame is at or below the
// current pass all run together at the next BeginLoopPass.
void HeadlessSystem::SetScript(std::vector<ScriptAction> actions) {
    mScript = std::move(actions);
    mScriptNext = 0;
}

// Mixes one block of kAudioBlock stereo pairs (2 × 1323 int16 values) and counts it. It keeps a
// copy only while capture is on and always hands the block to the WAV writer.
void HeadlessSystem::MixAudioBlock() {
    int16_t block[kAudioBlock * 2];
    mAudio.Mixer().Mix(block, kAudioBlock, true);
    ++mAudioBlocks;
    if (mCapture) mAudioSamples.insert(mAudioSamples.end(), block, block + kAudioBlock * 2);
    mWav.Append(block, kAudioBlock);
}

// Runs in this order: mix the frame that just ran, advance the pass and the clock, then apply
// every due action. From mPass 0, the first call makes the pass 1, the clock 30 and runs all
// frame-1 actions.
void HeadlessSystem::BeginLoopPass() {
    // The block of the frame that just ran; the first pass mixes block 0.
    MixAudioBlock();
    ++mPass;
    // The clock is unsigned 32-bit, so it wraps to 0 after 2^32 ms, about 143 million passes.
    mClock += 30;
    // Stops at the first action not yet due, so the script must be sorted by frame, as
    // ParseInputScript leaves it. An out-of-order earlier action would wait for the later one.
    while (mScriptNext < mScript.size() && mScript[mScriptNext].frame <= mPass) {
        const ScriptAction& a = mScript[mScriptNext++];
        switch (a.type) {
            // Key and move actions only change state that is polled later; they queue no event.
            case ScriptAction::Type::KeyDown: SetKey(a.key, true); break;
            case ScriptAction::Type::KeyUp: SetKey(a.key, false); break;
            case ScriptAction::Type::Move: mMouseX = a.x; mMouseY = a.y; break;
            case ScriptAction::Type::Wheel: {
                Event e;
                e.type = EventType::Wheel;
                e.delta = a.delta;
                // A wheel event carries the position of the latest move, or the off-window start
                // position if there was none.
                e.x = mMouseX;
                e.y = mMouseY;
                mEvents.push_back(e);
                break;
            }
            case ScriptAction::Type::Close: {
                Event e;
                e.type = EventType::Close;
                mEvents.push_back(e);
                break;
            }
            case ScriptAction::Type::FullScreenKey: {
                Event e;
                e.type = EventType::ToggleFullScreen;
                mEvents.push_back(e);
                break;
            }
            case ScriptAction::Type::Focus: SetFocus(a.x != 0); break;
            case ScriptAction::Type::Minimize: MinimizeWindow(); break;
            case ScriptAction::Type::Restore: RestoreWindow(); break;
        }
    }
}

// Queues Activate and then ActivateApp, both with `active = in`. Gaining focus also clears the
// minimised state without queuing a separate restore event.
void HeadlessSystem::SetFocus(bool in) {
    // A minimised window that gets the focus comes back first, as on a desktop.
    if (in && mMinimized) mMinimized = false;
    mFocus = in;
    Event e;
    e.type = EventType::Activate;
    e.active = in;
    mEvents.push_back(e);
    e.type = EventType::ActivateApp;
    mEvents.push_back(e);
}

// Does nothing unless minimised; otherwise queues one Activate that reports the current focus.
void HeadlessSystem::RestoreWindow() {
    if (!mMinimized) return;
    mMinimized = false;
    Event e;
    e.type = EventType::Activate;
    e.active = mFocus;
    mEvents.push_back(e);
}

void HeadlessSystem::MinimizeWindow() {
    if (mMinimized) return;
    mMinimized = true;
    Event e;
    e.type = EventType::Activate;
    e.minimized = true;
    mEvents.push_back(e);
}

// Entering full screen first restores a minimised window, which queues its Activate. Leaving full
// screen leaves the minimised state alone, and the call never fails.
bool HeadlessSystem::SetFullScreen(bool on) {
    if (on) RestoreWindow();
    mFullScreen = on;
    return true;
}

// Fails before CreateWindow succeeds and after DestroyWindow.
bool HeadlessSystem::GetClientSize(int32_t& width, int32_t& height) {
    if (!mWindow) return false;
    width = mWidth;
    height = mHeight;
    return true;
}

void HeadlessSystem::SetClientSize(int32_t width, int32_t height) {
    mWidth = width;
    mHeight = height;
}

bool HeadlessSystem::GetFitClientSize(bool integerScale, int32_t& width, int32_t& height) {
    // The headless desktop has no panels, and its windows no borders.
    FitZoomClient(mOptions.desktopWidth, mOptions.desktopHeight, 0, 0, integerScale, width, height);
    return true;
}

// The ranges are half-open: on an 800-wide desktop x 799 is on the display and 800 is not.
bool HeadlessSystem::IsOnDisplay(int32_t x, int32_t y) {
    return x >= 0 && y >= 0 && x < mOptions.desktopWidth && y < mOptions.desktopHeight;
}

// Handles start at 1 and are never reused, so 0 stays "no game cursor". An image with no frames
// gets 0 and is not stored.
int32_t HeadlessSystem::CreateCursor(const CursorImage& image) {
    if (image.frames.empty()) return 0;
    const int32_t handle = ++mLastCursorHandle;
    mCursorImages[handle] = image;
    return handle;
}

// Unknown handles are ignored. Freeing the shown cursor falls back to standard cursor 0.
void HeadlessSystem::FreeCursor(int32_t handle) {
    if (mCursorImages.erase(handle) == 0) return;
    if (mShownImage == handle) SetSystemCursor(0);
}

// An unknown handle shows standard cursor 0 instead. A known one hides the standard cursor (-1)
// and restarts its animation at the current clock.
void HeadlessSystem::SetImageCursor(int32_t handle) {
    if (mCursorImages.count(handle) == 0) {
        SetSystemCursor(0);
        return;
    }
    mShownImage = handle;
    mCursor = -1;
    mCursorStart = mClock;
}

const CursorImage* HeadlessSystem::CursorImageOf(int32_t handle) const {
    const auto it = mCursorImages.find(handle);
    return it == mCursorImages.end() ? nullptr : &it->second;
}

int32_t HeadlessSystem::ShownCursorFrame() const {
    const CursorImage* image = CursorImageOf(mShownImage);
    // The frame comes from time elapsed since SetImageCursor, and unsigned subtraction stays
    // correct across a clock wrap.
    return image ? CursorFrameAt(*image, mClock - mCursorStart) : -1;
}

void HeadlessSystem::SetKey(Key key, bool down) {
    const size_t k = static_cast<size_t>(key);
    if (k >= static_cast<size_t>(Key::Count)) return;
    mKeys[k] = down;
    // The latch keeps a press visible to the next IsKeyDown even after release, so "down" then
    // "up" in one pass still reads as down once.
    if (down) mLatched[k] = true;
}

bool HeadlessSystem::IsKeyDown(Key key) {
    const size_t k = static_cast<size_t>(key);
    if (k >= static_cast<size_t>(Key::Count)) return false;
    const bool down = mKeys[k] || mLatched[k];
    // Reading clears the latch, so a second call in the same pass sees only the live state.
    mLatched[k] = false;
    return down;
}

bool HeadlessSystem::GetDesktop(DisplayInfo& info) {
    info = DisplayInfo{};
    info.width = mOptions.desktopWidth;
    info.height = mOptions.desktopHeight;
    return true;
}

bool HeadlessSystem::CreateWindow(const std::string&, int32_t x, int32_t y, int32_t width, int32_t height) {
    // The caption is ignored. If the image cannot be created the call fails and the earlier window
    // state stays.
    if (!mImage.Create(width, height)) return false;
    mWindow = true;
    mX = x;
    mY = y;
    mWidth = width;
    mHeight = height;
    return true;
}

void HeadlessSystem::DestroyWindow() {
    // Only the flags change; mImage keeps its pixels, but CaptureWindow refuses while mWindow is
    // false.
    mWindow = false;
    mShown = false;
}

bool HeadlessSystem::GetWindowRect(Rect& rect) {
    if (!mWindow) return false;
    rect = {mX, mY, mX + mWidth, mY + mHeight};
    return true;
}

void HeadlessSystem::Present(const uint32_t* pixels, int32_t width, int32_t height, int32_t pitchBytes,
                             const Rect* rects, int32_t count) {
    if (!mWindow) return;
    Rect changed;
    // Counts only presents that the image reports as changing something; the changed rectangle is
    // discarded.
    if (mImage.Present(pixels, width, height, pitchBytes, rects, count, changed)) ++mWindowUpdates;
}

bool HeadlessSystem::CaptureWindow(std::vector<uint32_t>& pixels, int32_t& width, int32_t& height) {
    return mWindow && mImage.Capture(pixels, width, height);
}

bool HeadlessSystem::PollEvent(Event& event) {
    if (mEvents.empty()) return false;
    // Events come out in the order they were queued.
    event = mEvents.front();
    mEvents.pop_front();
    return true;
}

// Records "caption|text" together with the full-screen and minimised state of that moment, and
// counts error boxes. It then returns at once: Yes for questions, Ok for every other kind.
BoxResult HeadlessSystem::MessageBox(const std::string& textSjis, const std::string& captionSjis, BoxKind kind) {
    const std::string text = SjisToUtf8(textSjis);
    mBoxes.push_back(SjisToUtf8(captionSjis) + "|" + text);
    mBoxFullScreen.push_back(mFullScreen);
    mBoxMinimized.push_back(mMinimized);
    if (kind == BoxKind::Error) ++mErrorBoxes;
    // One "error box:" line per line of the text, so tests can grep them.
    std::string out;
    // "a\nb" prints "error box: a" and "error box: b". A trailing newline adds a final "error box:
    // " line with nothing after it.
    size_t i = 0;
    for (;;) {
        const size_t nl = text.find('\n', i);
        out += "error box: " + text.substr(i, nl == std::string::npos ? std::string::npos : nl - i) + "\n";
        if (nl == std::string::npos) break;
        i = nl + 1;
    }
    std::fputs(out.c_str(), stderr);
    std::fflush(stderr);
    return kind == BoxKind::Question ? BoxResult::Yes : BoxResult::Ok;
}

// Reads and parses the script before opening the audio record. Any failure sets `error` and
// returns null, and an empty option skips its step.
std::unique_ptr<System> CreateHeadlessSystem(const HeadlessOptions& options, std::string& error) {
    auto sys = std::make_unique<HeadlessSystem>(options);
    if (!options.inputScript.empty()) {
        std::vector<uint8_t> data;
        if (!ReadWholeFile(options.inputScript, data)) {
            error = "cannot read the input script " + options.inputScript;
            return nullptr;
        }
        std::vector<ScriptAction> actions;
        if (!ParseInputScript(std::string(data.begin(), data.end()), actions, error)) return nullptr;
        sys->SetScript(std::move(actions));
    }
    if (!options.audioOut.empty() && !sys->RecordAudio(options.audioOut)) {
        error = "cannot create the audio record " + options.audioOut;
        return nullptr;
    }
    return sys;
}

}  // namespace platform
