#include "message/MesTextBuffer.h"

#include <cstdint>
#include <cstring>

#include "base/Trace.h"
#include "platform/Sjis.h"

namespace {

// Characters that may not begin a line, in the engine's order. The first four
// are single-byte; trail byte 0x5C of "―" is part of the character.
constexpr const char* const kKinsokuTable[36] = {
    ",",        ".",        ")",        "]",
    "\x81" "A",  // 、
    "\x81" "B",  // 。
    "\x81j",     // ）
    "\x81v",     // 」
    "\x81x",     // 』
    "\x81I",     // ！
    "\x81H",     // ？
    "\x81[",     // ー
    "\x81\x5C",  // ―
    "\x81" "c",  // …
    "\x81J",     // ゛
    "\x81" "E",  // ・
    "\x81" "D",  // ．
    "\x82\x9F",  // ぁ
    "\x82\xA1",  // ぃ
    "\x82\xA3",  // ぅ
    "\x82\xA5",  // ぇ
    "\x82\xA7",  // ぉ
    "\x82\xC1",  // っ
    "\x82\xE1",  // ゃ
    "\x82\xE3",  // ゅ
    "\x82\xE5",  // ょ
    "\x83@",     // ァ
    "\x83" "B",  // ィ
    "\x83" "D",  // ゥ
    "\x83" "F",  // ェ
    "\x83H",     // ォ
    "\x83" "b",  // ッ
    "\x83\x83",  // ャ
    "\x83\x85",  // ュ
    "\x83\x87",  // ョ
    "\x81@",     // full-width space
};

// Bracket pairs, opening then closing: （）「」『』.
constexpr const char* const kDownStrTable[3][2] = {
    {"\x81i", "\x81j"},
    {"\x81u", "\x81v"},
    {"\x81w", "\x81x"},
};

constexpr char kFontFaceTable[1][CMesTextBuffer::kFaceBytes] = {
    "\x82l\x82r \x83S\x83V\x83" "b\x83N",  // ＭＳ ゴシック
};

constexpr char kIdeographicSpace[] = "\x81@";

int32_t Clamp32(int64_t v) {
    if (v > INT32_MAX) return INT32_MAX;
    if (v < INT32_MIN) return INT32_MIN;
    return static_cast<int32_t>(v);
}

// Bytes of the unit at s[i]: a Shift-JIS lead byte or 0x01 takes the next
// byte with it unless that is the terminator or lies across `textEnd`, so a
// text that ends in a dangling lead byte does not swallow a glyph behind it.
int32_t UnitLength(const char* s, int32_t i, int32_t textEnd) {
    const uint8_t b = static_cast<uint8_t>(s[i]);
    if (b == 0) return 0;
    const bool pairs = platform::IsSjisLeadByte(b) || b == 0x01;
    if (pairs && s[i + 1] != 0 && (i >= textEnd || i + 1 < textEnd)) return 2;
    return 1;
}

bool SameUnit(const char* unit, const char* entry) {
    size_t i = 0;
    for (; entry[i] != 0; ++i) {
        if (unit[i] != entry[i]) return false;
    }
    return unit[i] == 0;
}

}  // namespace

// The put list being written: at most room - 1 records, so that the closing
// PUT_NULL always has its place.
struct CMesTextBuffer::Output {
    PutRecord* out;
    int32_t room;
    int32_t used;

    PutRecord* Next() {
        if (used >= room - 1) return nullptr;
        PutRecord* r = &out[used++];
        std::memset(r, 0, sizeof *r);
        return r;
    }
    void Control(int32_t kind) {
        if (PutRecord* r = Next()) r->kind = kind;
    }
};

CMesTextBuffer::~CMesTextBuffer() { Release(); }

bool CMesTextBuffer::Initialize() {
    PK_TRACE();
    Release();
    return true;
}

void CMesTextBuffer::Release() {
    mBracketDepth = 0;
    std::memset(mCells, 0, sizeof mCells);
}

const char* CMesTextBuffer::GetFontFace(int32_t index) {
    constexpr int32_t count = static_cast<int32_t>(sizeof kFontFaceTable / sizeof kFontFaceTable[0]);
    return kFontFaceTable[index >= 0 && index < count ? index : 0];
}

bool CMesTextBuffer::IsKinsoku(const char* unit) const {
    if (!mSettings.kinsoku || unit == nullptr) return false;
    for (const char* entry : kKinsokuTable) {
        if (SameUnit(unit, entry)) return true;
    }
    return false;
}

bool CMesTextBuffer::IsDownStr(const char* unit, int32_t which) const {
    if (!mSettings.down || unit == nullptr || which < 0 || which > 1) return false;
    for (const auto& pair : kDownStrTable) {
        if (SameUnit(unit, pair[which])) return true;
    }
    return false;
}

void CMesTextBuffer::ChangeLine() {
    PK_TRACE();
    const MesTextSettings& s = mSettings;
    mY = mNextY;
    mX = s.left;
    mNextY = Clamp32(int64_t{mY} + s.fontSize + s.lineSpacing);
    if (mBracketDepth > 0) mX = Clamp32(int64_t{s.left} + s.fontSize + s.charSpacing);
}

void CMesTextBuffer::MovePenToPage() {
    const MesTextSettings& s = mSettings;
    mX = s.left;
    mY = s.top;
    mNextY = Clamp32(int64_t{s.top} + s.fontSize + s.lineSpacing);
}

PutRecord* CMesTextBuffer::ChangePage(PutRecord* out) {
    PK_TRACE();
    MovePenToPage();
    if (out == nullptr) return nullptr;
    std::memset(out, 0, sizeof *out);
    out->kind = PUT_PAGE;
    return out + 1;
}

bool CMesTextBuffer::Convert(const OutItem* items, int32_t count, PutRecord* out, int32_t room) {
    PK_TRACE();
    if (out == nullptr || room < 1) return false;
    if (items == nullptr) count = 0;
    Output put{out, room, 0};
    mBracketDepth = 0;
    bool paragraphStart = true;
    char work[kWorkBytes];

    for (int32_t i = 0; i < count;) {
        const OutItem& item = items[i++];
        if (item.isString) {
            const int32_t textEnd = static_cast<int32_t>(strnlen(item.text, sizeof item.text));
            std::memcpy(work, item.text, static_cast<size_t>(textEnd));
            int32_t len = textEnd;
            // Glyphs right behind a text belong to it, as long as the work
            // string has room; the rest are laid out one by one below.
            while (i < count && !items[i].isString && items[i].code >= FUNC_GLYPH && len + 2 <= kWorkBytes - 1) {
                const int32_t code = items[i++].code;
                if (code > kGlyphMax) continue;
                work[len++] = 0x01;
                work[len++] = static_cast<char>(code - 99);
            }
            work[len] = 0;
            LayOut(work, textEnd, paragraphStart, put);
            paragraphStart = false;
            continue;
        }
        const int32_t code = item.code;
        if (code < 0) continue;  // in no table
        switch (code) {
        case FUNC_CLEAR:
            MovePenToPage();
            put.Control(PUT_CLEAR);
            break;
        case FUNC_LINE:
            ChangeLine();
            if (int64_t{mY} + mSettings.fontSize > int64_t{mSettings.bottom} - 1) {
                MovePenToPage();
                put.Control(PUT_PAGE);
            }
            break;
        case FUNC_PAGE:
            MovePenToPage();
            put.Control(PUT_PAGE);
            paragraphStart = true;
            break;
        case FUNC_CLICK:
            put.Control(PUT_CLICK);
            break;
        default:
            if (code < FUNC_GLYPH) {
                put.Control(code);
            } else if (code <= kGlyphMax) {
                work[0] = 0x01;
                work[1] = static_cast<char>(code - 99);
                work[2] = 0;
                LayOut(work, 0, paragraphStart, put);
                paragraphStart = false;
            }
            break;
        }
    }

    std::memset(&out[put.used], 0, sizeof out[put.used]);
    out[put.used].kind = PUT_NULL;
    return true;
}

void CMesTextBuffer::LayOut(const char* work, int32_t textEnd, bool paragraphStart, Output& put) {
    PK_TRACE();
    const MesTextSettings& s = mSettings;

    // Units into cells, behind a full-width space when the paragraph indents.
    int32_t n = 0;
    const int32_t firstLen = UnitLength(work, 0, textEnd);
    if (firstLen > 0 && paragraphStart && s.down && mY == s.top) {
        char first[4] = {work[0], firstLen == 2 ? work[1] : '\0', 0, 0};
        if (!IsDownStr(first, 0) && !SameUnit(first, kIdeographicSpace)) {
            std::memcpy(mCells[n++], kIdeographicSpace, sizeof kIdeographicSpace);
        }
    }
    for (int32_t i = 0; n < kCells;) {
        const int32_t len = UnitLength(work, i, textEnd);
        if (len == 0) break;
        mCells[n][0] = work[i];
        mCells[n][1] = len == 2 ? work[i + 1] : '\0';
        mCells[n][2] = 0;
        ++n;
        i += len;
    }

    // Script and set-up values may be any 32-bit numbers: work in 64 bits.
    const int64_t left = s.left, top = s.top, right = s.right, bottom = s.bottom;
    const int64_t size = s.fontSize, lineStep = int64_t{s.fontSize} + s.lineSpacing;
    const int64_t hang = int64_t{s.fontSize} + s.charSpacing;
    auto advance = [&](int32_t k) -> int64_t {
        const int64_t bytes = mCells[k][1] != 0 ? 2 : 1;
        return bytes * size / 2 + s.charSpacing;
    };

    int64_t x = mX, y = mY;
    int32_t b = 0;
    int32_t counted = -1;  // the line-start unit whose bracket has been counted
    bool movedOn = false;  // a line was left empty for want of room
    for (;;) {
        if (y + size > bottom - 1) {
            y = top;
            put.Control(PUT_PAGE);
        }
        if (b < n && b != counted) {
            counted = b;
            if (IsDownStr(mCells[b], 0)) {
                if (mBracketDepth < INT32_MAX) ++mBracketDepth;
            } else if (IsDownStr(mCells[b], 1)) {
                if (mBracketDepth > INT32_MIN) --mBracketDepth;
            }
        }
        // Wrapped lines hang under an open bracket; so does the line a
        // continued message gave way to, which is a wrapped line as well.
        if ((b > 0 || movedOn) && mBracketDepth > 0) x += hang;
        if (b >= n) break;

        int64_t pen = x;
        int32_t j = b;
        while (j < n && pen + advance(j) <= right) pen += advance(j++);
        const int32_t measured = j;
        if (j < n) {
            // Push out: a prohibited character takes the one before it along,
            // but never past the unit the line starts with.
            while (j > b && IsKinsoku(mCells[j])) --j;
        }
        if (j == b) {
            // Nothing fits, or everything left would move on. A line that
            // starts at the margin takes what it measured, or one unit if it
            // measured none; a line begun part-way across gives way once.
            const bool fresh = b > 0 || movedOn || x <= left || (mBracketDepth > 0 && x <= left + hang);
            if (fresh) {
                j = measured > b ? measured : b + 1;
            } else {
                movedOn = true;
            }
        }
        for (; b < j; ++b) {
            if (PutRecord* r = put.Next()) {
                r->kind = PUT_WORD;
                r->bytes[0] = static_cast<uint8_t>(mCells[b][0]);
                r->bytes[1] = static_cast<uint8_t>(mCells[b][1]);
                r->x = Clamp32(x);
                r->y = Clamp32(y);
                r->color = s.color;
                r->shadowColor = s.shadowColor;
                r->size = s.fontSize;
                r->fontIndex = s.fontIndex;
                r->bold = s.bold;
                r->shadow = s.shadow;
            }
            x += advance(b);
        }
        if (b >= n) break;
        x = left;
        y += lineStep;
    }
    mX = Clamp32(x);
    mY = Clamp32(y);
    mNextY = Clamp32(y + lineStep);
}
