/*
 * Turns platform key, pointer and wheel readings into per-frame records that screens query through
 * key condition tables, and loads 8-bit region bitmaps that map a screen point to a number. Poll
 * is the heartbeat: it copies the current records into mPrevKeys, samples every tracked key,
 * derives pressed, repeat and edge flags, then moves the wheel event stored by OnMouseWheel into
 * mWheel. Typed characters queue through OnChar and TakeChar outside that cycle. Hit maps share
 * one slot array, and a free slot is one whose pixel vector is empty.
 */
#include "input/Input.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "base/Record.h"
#include "base/Trace.h"
#include "platform/System.h"
#include "resources/FileJoin.h"

// Ctrl is tested as held, so it holds on every frame it stays down, while the pressed entries hold
// only on the frame their key goes down.
const KeyCondition kKeyTblTransitionSkip[] = {
    {kKeyLButton, kKeyPressed}, {kKeyRButton, kKeyPressed}, {kKeyCtrl, kKeyHeld}, {kKeyEnter, kKeyPressed}, {0, 0}};
const KeyCondition kKeyTblCancel[] = {{kKeyRButton, kKeyPressed}, {kKeyEscape, kKeyPressed}, {0, 0}};
const KeyCondition kKeyTblMovieSkip[] = {
    {kKeyLButton, kKeyPressed}, {kKeyRButton, kKeyPressed}, {kKeyEscape, kKeyPressed}, {kKeyCtrl, kKeyHeld}, {0, 0}};
const KeyCondition kKeyTblAdvance[] = {{kKeyEnter, kKeyPressed}, {kKeyLButton, kKeyPressed}, {0, 0}};
const KeyCondition kKeyTblSkipHeld[] = {{kKeyCtrl, kKeyHeld}, {0, 0}};

namespace {

// The sampled keys and the platform key behind each. Shift is tracked too:
// the message window lets Shift pass read text.
struct TrackedKey {
    // One of the EKeyCode values; it indexes both mKeys and mPrevKeys.
    uint8_t code;
    platform::Key key;
};
// Poll samples exactly these keys. Any other mKeys record keeps its default zeros.
constexpr TrackedKey kTracked[] = {
    {kKeyLButton, platform::Key::LButton}, {kKeyRButton, platform::Key::RButton},
    {kKeyEnter, platform::Key::Enter},     {kKeyEscape, platform::Key::Escape},
    {kKeyCtrl, platform::Key::Ctrl},       {kKeySpace, platform::Key::Space},
    {kKeyTab, platform::Key::Tab},         {kKeyUp, platform::Key::Up},
    {kKeyDown, platform::Key::Down},       {kKeyLeft, platform::Key::Left},
    {kKeyRight, platform::Key::Right},     {kKeyPageUp, platform::Key::PageUp},
    {kKeyPageDown, platform::Key::PageDown}, {kKeyZ, platform::Key::Z},
    {kKeyX, platform::Key::X},             {kKeyLAlt, platform::Key::LAlt},
    {kKeyRAlt, platform::Key::RAlt},       {kKeyShift, platform::Key::Shift},
};

// Milliseconds from a first press to the first auto-repeat. A key down at 1000 repeats at 1500,
// then every kRepeatInterval (1600, 1700, ...).
constexpr uint32_t kRepeatDelay = 500;
constexpr uint32_t kRepeatInterval = 100;

}  // namespace

// Release comes first, so a second Initialize drops any loaded hit maps and queued characters. The
// activation time set here makes Poll ignore the first kActivationDelay ms. The button swap
// setting is read only here. Always returns true.
bool CInput::Initialize(CFileJoin* data) {
    PK_TRACE();
    Release();
    platform::System* sys = platform::GetSystem();
    mpData = data;
    mActive = true;
    mActivationTime = sys ? sys->Milliseconds() : 0;
    std::fill(std::begin(mKeys), std::end(mKeys), KeyRecord{});
    std::fill(std::begin(mPrevKeys), std::end(mPrevKeys), KeyRecord{});
    mWheel = WheelRecord{};
    mPendingWheel = WheelRecord{};
    mSwapped = sys && sys->MouseButtonsSwapped();
    mInputType = 0;
    return true;
}

// Clearing and shrinking each pixel vector frees its memory and marks the slot free for
// ReadHitMap. Key records are left as they are.
void CInput::Release() {
    PK_TRACE();
    for (HitMap& m : mHitMaps) {
        m.name.clear();
        m.pixels.clear();
        m.pixels.shrink_to_fit();
    }
    mChars.clear();
}

void CInput::Clear() {
    PK_TRACE();
    std::fill(std::begin(mKeys), std::end(mKeys), KeyRecord{});
    mWheel = WheelRecord{};
    mPendingWheel = WheelRecord{};
}

// Call once per frame. Key and edge state is relative to the previous Poll, so skipping a call
// merges two frames.
void CInput::Poll() {
    PK_TRACE();
    platform::System* sys = platform::GetSystem();
    if (!sys) return;
    const uint32_t now = sys->Milliseconds();
    // The unsigned subtraction still gives the elapsed time when the millisecond counter wraps.
    if (!mActive || now - mActivationTime < kActivationDelay) {
        // Presses of this time are dropped, not kept for the first live frame.
        for (const TrackedKey& t : kTracked) sys->IsKeyDown(t.key);
        Clear();
        return;
    }
    const int32_t prevX = mMouseX, prevY = mMouseY;
    // The snapshot must be taken before sampling, because the edge loop below compares against it.
    std::copy(std::begin(mKeys), std::end(mKeys), std::begin(mPrevKeys));

    // With swapped buttons the physical left button lands in the logical right record.
    auto swap = [this] {
        std::swap(mKeys[kKeyLButton], mKeys[kKeyRButton]);
        std::swap(mPrevKeys[kKeyLButton], mPrevKeys[kKeyRButton]);
    };
    // Both arrays are swapped before sampling and swapped back afterwards. The edge comparison
    // therefore sees the previous and current records in the same layout.
    if (mSwapped) swap();

    mAnyKey = false;
    for (const TrackedKey& t : kTracked) {
        KeyRecord& k = mKeys[t.code];
        k.downEdge = 0;
        k.upEdge = 0;
        if (sys->IsKeyDown(t.key)) {
            // Mouse buttons do not count as keyboard activity, so clicking never switches
            // mInputType back to keyboard.
            if (t.code != kKeyLButton && t.code != kKeyRButton) mAnyKey = true;
            if (!k.held) {
                k.pressed = 1;
                k.repeat = 1;
                k.nextRepeat = now + kRepeatDelay;
            } else {
                k.pressed = 0;
                k.repeat = 0;
            }
            k.held = 1;
            // This also runs on the first frame, but nextRepeat was just set 500 ms ahead, so it
            // fails then. At 1500 for a key down since 1000, repeat becomes 1 and nextRepeat
            // becomes 1600.
            if (now >= k.nextRepeat) {
                k.repeat = 1;
                k.nextRepeat = now + kRepeatInterval;
            }
        } else {
            k.held = 0;
            k.pressed = 0;
            k.repeat = 0;
            k.nextRepeat = 0;
        }
    }
    for (const TrackedKey& t : kTracked) {
        KeyRecord& k = mKeys[t.code];
        const KeyRecord& p = mPrevKeys[t.code];
        // A separate pass runs after every held flag is updated. downEdge is 1 only on the frame
        // held goes 0→1; upEdge is 1 only on the 1→0 frame.
        k.downEdge = k.held && !p.held;
        k.upEdge = !k.held && p.held;
    }
    if (mSwapped) swap();

    sys->GetMousePosition(mMouseX, mMouseY);
    // The bounds are the 800 × 600 client area, 0..799 by 0..599.
    if (mMouseX < 0 || mMouseX > 799 || mMouseY < 0 || mMouseY > 599) {
        // A click outside the window is no click at all.
        mKeys[kKeyLButton] = KeyRecord{};
        mKeys[kKeyRButton] = KeyRecord{};
    }

    // The wheel event lasts exactly one frame. Only the last OnMouseWheel call before this Poll
    // survives, and deltas are not summed.
    mWheel = mPendingWheel;
    mPendingWheel = WheelRecord{};

    const KeyRecord& l = mKeys[kKeyLButton];
    const KeyRecord& r = mKeys[kKeyRButton];
    const KeyRecord& pl = mPrevKeys[kKeyLButton];
    const KeyRecord& pr = mPrevKeys[kKeyRButton];
    // Any movement, wheel turn, change in either button or a button still held counts as mouse use
    // this frame.
    mMouseActive = mMouseX != prevX || mMouseY != prevY || mWheel.delta != 0 || l.pressed != pl.pressed ||
                   l.held != pl.held || r.pressed != pr.pressed || r.held != pr.held || l.held || r.held;
    // The type switches to mouse on mouse use, and back to keyboard only when a non-mouse key is
    // held.
    if (mInputType == 0) {
        if (mMouseActive) mInputType = 1;
    } else if (mAnyKey) {
        mInputType = 0;
    }
}

// Overwrites any event not yet taken by Poll.
void CInput::OnMouseWheel(uint16_t keyFlags, int16_t delta, int32_t x, int32_t y) {
    PK_TRACE();
    mPendingWheel.keyFlags = keyFlags;
    mPendingWheel.delta = delta;
    mPendingWheel.x = x;
    mPendingWheel.y = y;
}

// Characters past the 64th are discarded until TakeChar makes room.
void CInput::OnChar(uint16_t sjisChar) {
    PK_TRACE();
    // A player typing faster than the game reads keeps at most a line's worth.
    if (mChars.size() < 64) mChars.push_back(sjisChar);
}

// First in, first out. A 0 result means the queue is empty.
uint16_t CInput::TakeChar() {
    if (mChars.empty()) return 0;
    const uint16_t c = mChars.front();
    mChars.erase(mChars.begin());
    return c;
}

// Any 8-bit key indexes the 256-entry array. An unknown condition is false.
bool CInput::CheckKey(const KeyCondition& entry) const {
    const KeyRecord& k = mKeys[entry.key];
    switch (entry.condition) {
        case kKeyPressed: return k.pressed != 0;
        case kKeyHeld: return k.held != 0;
        case kKeyDownEdge: return k.downEdge != 0;
        case kKeyUpEdge: return k.upEdge != 0;
        case kKeyRepeat: return k.repeat != 0;
        default: return false;
    }
}

// Stops at the first entry that holds. A null table, or one whose first key is 0, gives false. Key
// 0 itself can never be tested, because it ends the table.
bool CInput::CheckKeyTbl(const KeyCondition* table) const {
    PK_TRACE();
    if (!table) return false;
    for (; table->key != 0; ++table) {
        if (CheckKey(*table)) return true;
    }
    return false;
}

// Slots with empty pixels are skipped even when their name still matches, so freed maps are never
// found.
int32_t CInput::FindHitMap(const char* name) const {
    for (int32_t i = 0; i < kHitMapSlots; ++i) {
        if (!mHitMaps[i].pixels.empty() && mHitMaps[i].name == name) return i;
    }
    return -1;
}

// Accepts only an uncompressed 8-bit 800 × 600 bitmap whose pixel rows lie
// inside the file at the offset the file itself gives.
bool CInput::LoadHitMap(const char* name, std::vector<uint8_t>& pixels) {
    // Reads the whole entry from the archive given to Initialize. Without an archive, every load
    // fails.
    std::vector<uint8_t> file;
    if (!mpData || !mpData->ReadEntry(name, file)) return false;
    constexpr size_t kFileHeader = 14, kInfoHeader = 40;
    if (file.size() < kFileHeader + kInfoHeader || file[0] != 'B' || file[1] != 'M') return false;
    const uint8_t* info = file.data() + kFileHeader;
    // Byte 10 of the file header holds the offset of the pixel data; the info header follows at
    // byte 14.
    const uint32_t offset = ReadLE32(file.data() + 10);
    const uint32_t infoSize = ReadLE32(info);
    const int32_t width = static_cast<int32_t>(ReadLE32(info + 4));
    const int32_t height = static_cast<int32_t>(ReadLE32(info + 8));
    const uint16_t bits = ReadLE16(info + 14);
    const uint32_t compression = ReadLE32(info + 16);
    if (infoSize < kInfoHeader || bits != 8 || compression != 0 || width != kHitMapWidth ||
        (height != kHitMapHeight && height != -kHitMapHeight))
        return false;
    const uint64_t need = static_cast<uint64_t>(kHitMapWidth) * kHitMapHeight;
    // The sum is formed in 64 bits, so a huge offset cannot wrap past the size check. On any
    // failure, pixels is left untouched.
    if (static_cast<uint64_t>(offset) + need > file.size()) return false;
    pixels.resize(need);
    const uint8_t* src = file.data() + offset;
    // Rows are copied as 800 contiguous bytes each. 800 is already a multiple of 4, so there is no
    // row padding to skip. The palette is ignored, and the stored index is the region value.
    for (int32_t row = 0; row < kHitMapHeight; ++row) {
        // A positive height stores the bottom row first.
        const int32_t from = height > 0 ? kHitMapHeight - 1 - row : row;
        std::memcpy(&pixels[static_cast<size_t>(row) * kHitMapWidth], src + static_cast<size_t>(from) * kHitMapWidth,
                    kHitMapWidth);
    }
    return true;
}

// A name that is already loaded returns true without reading it again. The file is loaded into a
// local vector, so a failed load leaves the chosen slot free.
bool CInput::ReadHitMap(const char* name) {
    PK_TRACE();
    if (!name || !name[0]) return false;
    if (FindHitMap(name) >= 0) return true;
    int32_t slot = -1;
    for (int32_t i = 0; i < kHitMapSlots && slot < 0; ++i) {
        if (mHitMaps[i].pixels.empty()) slot = i;
    }
    if (slot < 0) return false;
    std::vector<uint8_t> pixels;
    if (!LoadHitMap(name, pixels)) return false;
    mHitMaps[slot].name = name;
    mHitMaps[slot].pixels = std::move(pixels);
    return true;
}

int32_t CInput::GetHitMapNo(const char* name, int32_t x, int32_t y) {
    PK_TRACE();
    // Bounds are checked before any loading, so an off-screen point never reads a file.
    if (x < 0 || x >= kHitMapWidth || y < 0 || y >= kHitMapHeight) return -1;
    if (!ReadHitMap(name)) return -1;
    // ReadHitMap succeeded, so the map is present and slot is a valid index here.
    const int32_t slot = FindHitMap(name);
    // Only the map asked for stays loaded: screens use one at a time.
    for (int32_t i = 0; i < kHitMapSlots; ++i) {
        if (i != slot && !mHitMaps[i].pixels.empty()) {
            mHitMaps[i].pixels.clear();
            mHitMaps[i].pixels.shrink_to_fit();
            mHitMaps[i].name.clear();
        }
    }
    // The index is row-major: (10, 2) reads pixel 2 × 800 + 10 = 1610.
    return mHitMaps[slot].pixels[static_cast<size_t>(y) * kHitMapWidth + static_cast<size_t>(x)];
}
