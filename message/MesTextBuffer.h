#pragma once
// CMesTextBuffer lays out one message: it turns the message window's list of
// out items (text and function codes) into a flat put list of positioned
// characters and control marks, with wrapping at the right edge, the
// Japanese line-start prohibition (kinsoku, push-out style), the paragraph
// and bracket indents, page overflow and inline glyphs. The pen stays where
// a message ended, so the next one continues there.

#include <cstdint>

// Function codes of an out item.
enum EMesFunc : int32_t {
    FUNC_CLEAR = 0,    // pen to the top-left of the text area; PUT_CLEAR
    FUNC_LINE = 1,     // new line; PUT_PAGE when it runs off the bottom
    FUNC_PAGE = 2,     // new page; PUT_PAGE, and a new paragraph starts
    FUNC_CLICK = 3,    // PUT_CLICK
    FUNC_GLYPH = 100,  // 100..354: the image-font glyph (code - 99)
};

// Kinds of put record. Codes 4..99 give a record of that kind as they are.
enum EPutKind : int32_t {
    PUT_NULL = 0,  // end of the list
    PUT_PAGE = 1,
    PUT_WORD = 2,  // one laid-out character
    PUT_CLEAR = 3,
    PUT_CLICK = 4,
    PUT_PARAG = 5,
    PUT_LOGON = 10,
    PUT_LOGOFF = 11,
};

// One entry of a message as the window collects it.
struct OutItem {
    uint8_t isString;  // 1 text, 0 function code
    int32_t code;      // function code of a function item
    char text[508];    // Shift-JIS, zero-terminated (read no further than its 508 bytes)
};

// One laid-out character or control mark; control marks carry only their kind.
struct PutRecord {
    int32_t kind;
    uint8_t bytes[2];  // lead and trail byte; a one-byte character and 0; or 0x01 and the glyph number
    int32_t x, y;      // top-left corner of the character cell, window coordinates
    uint32_t color;
    uint32_t shadowColor;
    int32_t size;
    int32_t fontIndex;
    uint8_t bold;
    uint8_t shadow;
};

// The values the window sets up and a saved game keeps.
struct MesTextSettings {
    uint8_t kinsoku = 0;  // line-start prohibition
    uint8_t down = 0;     // paragraph indent and bracket hanging indent
    int32_t left = 0, top = 0, right = 0, bottom = 0;
    int32_t lineSpacing = 0;
    int32_t charSpacing = 0;
    int32_t fontIndex = 0;
    int32_t fontSize = 0;
    uint32_t color = 0xFFFFFFFFu;
    uint32_t shadowColor = 0xFF010101u;
    uint8_t bold = 0;
    uint8_t shadow = 0;
};

class CMesTextBuffer {
public:
    static constexpr int32_t kCells = 512;       // units of one string, the indent included
    static constexpr int32_t kWorkBytes = 512;   // the work string, terminator included
    static constexpr int32_t kFaceBytes = 64;
    static constexpr int32_t kGlyphMax = 354;    // highest glyph code (glyph 255)

    CMesTextBuffer() = default;
    virtual ~CMesTextBuffer();
    CMesTextBuffer(const CMesTextBuffer&) = delete;
    CMesTextBuffer& operator=(const CMesTextBuffer&) = delete;

    // Ready for use; the window sets the settings and calls ChangePage(nullptr).
    bool Initialize();
    void Release();

    // Lays out `count` items into `out`, which has room for `room` records
    // (at least 1): at most room - 1 records of the message, then PUT_NULL;
    // records that do not fit are dropped, the pen still moves past them.
    // False, writing nothing, without room or a list.
    bool Convert(const OutItem* items, int32_t count, PutRecord* out, int32_t room);

    // Pen to the start of the next line (under the bracket while inside one).
    void ChangeLine();
    // Pen to the top-left of the text area. With `out`, writes one PUT_PAGE
    // there and returns the next position; otherwise returns null.
    PutRecord* ChangePage(PutRecord* out);

    // `unit` (a zero-terminated one- or two-byte character) may not begin a
    // line; always false while kinsoku is off.
    bool IsKinsoku(const char* unit) const;
    // `unit` is an opening (which 0) or closing (which 1) bracket; always
    // false while down is off.
    bool IsDownStr(const char* unit, int32_t which) const;

    // The face name (Shift-JIS) of a font index; the first face for an index
    // outside the table, since a saved game may hold any number.
    static const char* GetFontFace(int32_t index);

    MesTextSettings& Settings() { return mSettings; }
    const MesTextSettings& Settings() const { return mSettings; }
    int32_t GetX() const { return mX; }
    int32_t GetY() const { return mY; }
    int32_t GetNextLineY() const { return mNextY; }
    void SetPen(int32_t x, int32_t y, int32_t nextLineY) {
        mX = x;
        mY = y;
        mNextY = nextLineY;
    }
    int32_t GetBracketDepth() const { return mBracketDepth; }

private:
    struct Output;

    // Lays out the zero-terminated work string; its first `textEnd` bytes
    // are text, the rest glyph units, and no unit straddles the two.
    void LayOut(const char* work, int32_t textEnd, bool paragraphStart, Output& put);
    void MovePenToPage();

    MesTextSettings mSettings;
    int32_t mX = 0, mY = 0, mNextY = 0;
    int32_t mBracketDepth = 0;
    char mCells[kCells][4] = {};
};
