/*
 * Keeps the save/load screen's tables in one heap object made on first use. SaveLoadSetupStatic
 * resets that object to SetDefaults' values. If the SAVELOAD file opens, it then reads group 4 key
 * by key, using the reader's range helpers for the per-control arrays and direct GetSetupParam
 * calls for the rest. Each direct read asks Rewind for the buffer first and is skipped when there
 * is none. ControlCount derives how many of the 26 control rows are in use from slotsPerPage.
 */
#include "screens/saveload/SaveLoadSetup.h"

#include <cstring>
#include <memory>

#include "base/Trace.h"
#include "scenario/SnrBuffer.h"
#include "scenario/SetupReader.h"

namespace {

// "ＭＳ ゴシック"
constexpr const char kGothic[] = "\x82l\x82r \x83S\x83V\x83" "b\x83N";

void SetColor(int32_t (&c)[4], int32_t a, int32_t r, int32_t g, int32_t b) {
    c[0] = a;
    c[1] = r;
    c[2] = g;
    c[3] = b;
}

void SetStyle(SaveLoadTextStyle& s, int32_t x, int32_t y, int32_t dx, int32_t dy, int32_t height, int32_t weight) {
    s.x = x;
    s.y = y;
    s.shadowX = dx;
    s.shadowY = dy;
    std::memset(s.face, 0, sizeof s.face);
    // The face is zeroed before the copy, so no bytes are left behind from an earlier style.
    std::strcpy(s.face, kGothic);
    s.height = height;
    s.weight = weight;
}

// A text style entry: x, y, shadow dx, dy, face, height, weight.
void ReadStyle(CSetupReader& reader, int32_t key, SaveLoadTextStyle& s) {
    if (CSnrBuffer* b = reader.Rewind()) {
        // Each letter of the format pairs with one destination in order: N is a number, S is the
        // face string, seven in all.
        b->GetSetupParam(SaveLoadSetup::kGroup, key, "NNNNSNN",
                         {&s.x, &s.y, &s.shadowX, &s.shadowY, SnrSetupValue(s.face), &s.height, &s.weight});
    }
}

void ReadColors(CSetupReader& reader, int32_t firstKey, int32_t (*colors)[4]) {
    // Five entries at consecutive keys, each read as A R G B into one row of `colors`.
    for (int32_t i = 0; i < 5; ++i) {
        if (CSnrBuffer* b = reader.Rewind()) {
            int32_t* c = colors[i];
            b->GetSetupParam(SaveLoadSetup::kGroup, firstKey + i, "NNNN", {&c[0], &c[1], &c[2], &c[3]});
        }
    }
}

}  // namespace

void SaveLoadSetup::SetDefaults() {
    std::memset(this, 0, sizeof *this);
    // Save and load use the same base picture by default.
    std::strcpy(names[kBaseSave], "SL_B.MGD");
    std::strcpy(names[kBaseLoad], "SL_B.MGD");
    std::strcpy(names[kParts], "SL_P");
    std::strcpy(names[kHitMap], "SL_C.BMP");
    for (int32_t i = 0; i < kMaxControls; ++i) {
        hitNo[i] = i;
        ResetNavTable(jump[i]);
    }
    // Cancel, then the five page buttons, then two columns of ten slots.
    pos[0][0] = 319;
    pos[0][1] = 5;
    const int32_t pageX[5] = {313, 348, 383, 416, 449};
    for (int32_t i = 0; i < 5; ++i) {
        pos[1 + i][0] = pageX[i];
        pos[1 + i][1] = 54;
    }
    // Slot k of the left column (controls 6..15) sits at (18, 99 + 46k), and the right column
    // (controls 16..25) at x 414. For example, k = 3 gives y 237.
    for (int32_t i = 0; i < 10; ++i) {
        pos[6 + i][0] = 18;
        pos[6 + i][1] = 99 + 46 * i;
        pos[16 + i][0] = 414;
        pos[16 + i][1] = 99 + 46 * i;
    }
    for (int32_t i = 0; i < kMaxControls; ++i) {
        // Controls 0..5 get five cells each from 10 on: Cancel gets 10..14 and the fifth page
        // button gets 35..39. Every slot shares cells 40..44.
        const int32_t first = i < 6 ? 10 + 5 * i : 40;
        for (int32_t s = 0; s < 5; ++s) cells[i][s] = first + s;
    }
    fades[kFadeCancel] = fades[kFadeDeclined] = fades[kFadeSaved] = 300;
    fadeLoadOut = fadeLoadIn = 1000;
    pages = 5;
    // With 14 slots, ControlCount gives 20, so only controls 0..19 are built: the whole left
    // column and the first four slots of the right one.
    slotsPerPage = 14;
    SetColor(captionColor[0], 255, 0, 0, 0);
    SetColor(captionColor[1], 255, 255, 0, 0);
    SetColor(captionColor[2], 255, 255, 255, 255);
    SetColor(captionColor[3], 128, 0, 0, 0);
    SetColor(captionColor[4], 128, 255, 0, 0);
    SetColor(thumbColor[0], 255, 128, 128, 128);
    SetColor(thumbColor[1], 255, 255, 128, 128);
    SetColor(thumbColor[2], 255, 255, 255, 255);
    SetColor(thumbColor[3], 128, 128, 128, 128);
    SetColor(thumbColor[4], 128, 128, 0, 0);
    SetColor(shadowColor[0], 255, 0, 0, 0);
    SetColor(shadowColor[1], 255, 0, 0, 0);
    SetColor(shadowColor[2], 255, 0, 0, 0);
    SetColor(shadowColor[3], 128, 0, 0, 0);
    SetColor(shadowColor[4], 128, 0, 0, 0);
    SetStyle(slotNumber, 5, 12, 1, 1, 20, 20);
    SetStyle(subtitle, 60, 12, 1, 1, 20, 20);
    thumbX = 300;
    thumbY = 2;
    thumbW = 80;
    thumbH = 60;
    SetStyle(date, 0, 0, 1, 1, 14, 500);
}

int32_t SaveLoadSetup::ControlCount() const {
    // A negative slotsPerPage counts as zero, giving 6. A large one is cut to the table size, so
    // 30 gives 26, not 36.
    const int32_t n = 6 + (slotsPerPage > 0 ? slotsPerPage : 0);
    return n < kMaxControls ? n : kMaxControls;
}

SaveLoadSetup& GetSaveLoadSetup() {
    // Allocated once and kept for the whole run (no global with a constructor).
    static SaveLoadSetup* tables = [] {
        auto* t = new SaveLoadSetup;
        t->SetDefaults();
        return t;
    }();
    return *tables;
}

bool SaveLoadSetupStatic() {
    PK_TRACE();
    SaveLoadSetup& t = GetSaveLoadSetup();
    t.SetDefaults();
    CSetupReader reader;
    // Without the file, the defaults stand and the call still returns true.
    if (!reader.Open("SAVELOAD")) return true;
    constexpr int32_t g = SaveLoadSetup::kGroup;
    constexpr int32_t n = SaveLoadSetup::kMaxControls;
    reader.Names(g, 0, t.names, SaveLoadSetup::kNameCount);
    reader.Numbers(g, 10, t.hitNo, n);
    reader.Positions(g, 50, t.pos, n);
    reader.Cells(g, 100, t.cells, n, 5);
    reader.NavRows(g, 150, t.jump, n);
    // Keys 200..202 fill the three fades in kFade order; key 203 holds the two load fades.
    reader.Numbers(g, 200, t.fades, 3);
    if (CSnrBuffer* b = reader.Rewind()) b->GetSetupParam(g, 203, "NN", {&t.fadeLoadOut, &t.fadeLoadIn});
    if (CSnrBuffer* b = reader.Rewind()) b->GetSetupParam(g, 210, "NN", {&t.pages, &t.slotsPerPage});
    ReadColors(reader, 220, t.captionColor);
    ReadColors(reader, 225, t.thumbColor);
    ReadColors(reader, 230, t.shadowColor);
    ReadStyle(reader, 240, t.slotNumber);
    ReadStyle(reader, 241, t.subtitle);
    if (CSnrBuffer* b = reader.Rewind()) b->GetSetupParam(g, 242, "NNNN", {&t.thumbX, &t.thumbY, &t.thumbW, &t.thumbH});
    ReadStyle(reader, 243, t.date);
    return true;
}
