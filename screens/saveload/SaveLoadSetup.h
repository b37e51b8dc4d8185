#pragma once
// The save/load screen's set-up tables: every image name, control place,
// cell, key-navigation row, fade time, colour and font of the screen, with
// built-in defaults that the optional set-up file "SAVELOAD" overrides.

#include <cstdint>

#include "ui/CtrlInfo.h"

struct SaveLoadTextStyle {
    int32_t x, y;
    int32_t shadowX, shadowY;
    char face[256];
    int32_t height, weight;
};

struct SaveLoadSetup {
    static constexpr int32_t kGroup = 4;
    static constexpr int32_t kMaxControls = 26;  // cancel, five pages, up to twenty slots

    enum : int32_t { kBaseSave = 0, kBaseLoad, kParts, kHitMap, kNameCount };
    char names[kNameCount][256];                          // keys 0..3
    int32_t hitNo[kMaxControls];                          // keys 10..35
    int32_t pos[kMaxControls][2];                         // keys 50..75
    int32_t cells[kMaxControls][10];                      // keys 100..125 (five used)
    int32_t jump[kMaxControls][kJumpRows][kJumpDirs];     // keys 150..175, repeatable
    enum : int32_t { kFadeCancel = 0, kFadeDeclined, kFadeSaved };
    int32_t fades[3];                                     // keys 200..202
    int32_t fadeLoadOut, fadeLoadIn;                      // key 203
    int32_t pages, slotsPerPage;                          // key 210
    int32_t captionColor[5][4];                           // keys 220..224, A R G B
    int32_t thumbColor[5][4];                             // keys 225..229
    int32_t shadowColor[5][4];                            // keys 230..234
    SaveLoadTextStyle slotNumber;                         // key 240
    SaveLoadTextStyle subtitle;                           // key 241
    int32_t thumbX, thumbY, thumbW, thumbH;               // key 242
    SaveLoadTextStyle date;                               // key 243

    // The built-in defaults.
    void SetDefaults();
    // How many buttons the screen builds: six plus one per slot of a page,
    // at most the table's room.
    int32_t ControlCount() const;
};

// The process-wide tables, filled once by SetupStatic.
SaveLoadSetup& GetSaveLoadSetup();
// Sets the defaults and applies the set-up file "SAVELOAD" when the game has
// one. True whether or not the file exists.
bool SaveLoadSetupStatic();
