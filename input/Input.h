#pragma once
// Keyboard and mouse as per-frame state: for each tracked key whether it is
// held, was pressed this frame, auto-repeats, went down or was released; the
// pointer in window coordinates, the wheel, and whether the player is working
// with the mouse or the keyboard. Also the hit maps: 800 × 600 8-bit
// pictures whose values name screen regions.

#include <cstdint>
#include <string>
#include <vector>

class CFileJoin;

// The engine's key numbers (8-bit), as used in key condition tables.
enum EKeyCode : uint8_t {
    kKeyLButton = 0x01,
    kKeyRButton = 0x02,
    kKeyTab = 0x09,
    kKeyEnter = 0x0D,
    kKeyShift = 0x10,
    kKeyCtrl = 0x11,
    kKeyEscape = 0x1B,
    kKeySpace = 0x20,
    kKeyPageUp = 0x21,
    kKeyPageDown = 0x22,
    kKeyLeft = 0x25,
    kKeyUp = 0x26,
    kKeyRight = 0x27,
    kKeyDown = 0x28,
    kKeyX = 'X',
    kKeyZ = 'Z',
    kKeyLAlt = 0xA4,
    kKeyRAlt = 0xA5,
};

// What a key condition asks.
enum EKeyCondition : int32_t {
    kKeyPressed = 1,  // went down this frame
    kKeyHeld = 2,
    kKeyDownEdge = 3,
    kKeyUpEdge = 4,
    kKeyRepeat = 5,   // down this frame, then every 100 ms after 500 ms held
};

struct KeyCondition {
    uint8_t key;        // 0 ends a table
    int32_t condition;  // EKeyCondition
};

// The tables the screens share.
extern const KeyCondition kKeyTblTransitionSkip[];  // left or right pressed, Ctrl held, Enter pressed
extern const KeyCondition kKeyTblCancel[];          // right button or Escape pressed
extern const KeyCondition kKeyTblMovieSkip[];       // left, right or Escape pressed, Ctrl held
extern const KeyCondition kKeyTblAdvance[];         // Enter or left button pressed
extern const KeyCondition kKeyTblSkipHeld[];        // Ctrl held

struct KeyRecord {
    uint8_t held = 0;
    uint8_t pressed = 0;
    uint8_t repeat = 0;
    uint32_t nextRepeat = 0;
    uint8_t downEdge = 0;
    uint8_t upEdge = 0;
};

struct WheelRecord {
    uint16_t keyFlags = 0;
    int16_t delta = 0;
    int32_t x = 0, y = 0;
};

class CInput {
public:
    static constexpr int32_t kHitMapWidth = 800;
    static constexpr int32_t kHitMapHeight = 600;
    static constexpr int32_t kHitMapSlots = 256;
    // Input is ignored this long after the window becomes active.
    static constexpr uint32_t kActivationDelay = 500;

    CInput() = default;
    virtual ~CInput() { Release(); }
    CInput(const CInput&) = delete;
    CInput& operator=(const CInput&) = delete;

    // Starts active, with the activation time now; `data` is the archive of hit maps (may be null).
    bool Initialize(CFileJoin* data);
    // Frees every hit map.
    void Release();
    // Zeroes the current key records and both wheel records.
    void Clear();
    // Samples keys, pointer and wheel once per frame.
    void Poll();
    void OnMouseWheel(uint16_t keyFlags, int16_t delta, int32_t x, int32_t y);
    // A typed character (Shift-JIS, one or two bytes); kept until TakeChar.
    void OnChar(uint16_t sjisChar);
    // The oldest typed character not taken yet, or 0.
    uint16_t TakeChar();

    bool CheckKey(const KeyCondition& entry) const;
    // True when any entry of the table (ended by key 0) holds.
    bool CheckKeyTbl(const KeyCondition* table) const;

    // Makes sure the hit map `name` of the "DATA" archive is loaded.
    bool ReadHitMap(const char* name);
    // The hit map's value (0..255) at (x, y), or -1 outside the screen or for
    // a map that cannot be read. Every other loaded map is freed.
    int32_t GetHitMapNo(const char* name, int32_t x, int32_t y);
    // The same at the pointer.
    int32_t GetHitMapNo(const char* name) { return GetHitMapNo(name, mMouseX, mMouseY); }

    // Activation, set by the main window.
    void SetActive(bool active) { mActive = active; }
    bool IsActive() const { return mActive; }
    void SetActivationTime(uint32_t ms) { mActivationTime = ms; }

    const KeyRecord& GetKey(uint8_t key) const { return mKeys[key]; }
    int32_t GetMouseX() const { return mMouseX; }
    int32_t GetMouseY() const { return mMouseY; }
    const WheelRecord& GetWheel() const { return mWheel; }
    bool IsMouseActive() const { return mMouseActive; }
    bool IsAnyKey() const { return mAnyKey; }
    // 0 keyboard, 1 mouse.
    int32_t GetInputType() const { return mInputType; }

private:
    struct HitMap {
        std::string name;
        std::vector<uint8_t> pixels;  // 800 × 600, row 0 at the top
    };
    int32_t FindHitMap(const char* name) const;
    bool LoadHitMap(const char* name, std::vector<uint8_t>& pixels);

    CFileJoin* mpData = nullptr;
    bool mActive = false;
    uint32_t mActivationTime = 0;
    bool mSwapped = false;
    KeyRecord mKeys[256];
    KeyRecord mPrevKeys[256];
    int32_t mMouseX = -1, mMouseY = -1;
    WheelRecord mWheel;
    WheelRecord mPendingWheel;
    bool mMouseActive = false;
    bool mAnyKey = false;
    int32_t mInputType = 0;
    std::vector<uint16_t> mChars;
    HitMap mHitMaps[kHitMapSlots];
};
