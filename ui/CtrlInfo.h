#pragma once
// The definition record a control is created from, and each control type's
// template. Screens copy a template and fill in what their set-up tables say.

#include <cstdint>

// Control type codes, as MakeControl takes them.
enum ECtrlType : int32_t {
    kCtrlBase = 0,
    kCtrlButton = 1,
    kCtrlCheck = 2,
    kCtrlScroll = 3,
    kCtrlImage = 100,
};

// Directions of the key-navigation table.
enum EJumpDir : int32_t { kJumpUp = 0, kJumpDown, kJumpLeft, kJumpRight, kJumpTab, kJumpDirs };

constexpr int32_t kJumpRows = 256;

struct CtrlInfo {
    char partsName[256];
    char hitName[256];
    int32_t id;
    int32_t hitNo;
    uint8_t show;
    uint8_t enable;
    int32_t x, y;
    uint32_t color;
    uint8_t enterSE;
    uint8_t oncurSE;
    int32_t jumpRows;
    int32_t jump[kJumpRows][kJumpDirs];
    uint8_t cancel;

    // Type-specific tail. Button: cells[0..4], blend. Check: cells[0..9]
    // (0-4 off, 5-9 on), check. Image: cells[0]. Scroll: cells[0..9] (0-4
    // bar, 5-9 knob), value, orientation, minimum, maximum, insets.
    int32_t cells[10];
    uint8_t blend;
    uint8_t check;
    int32_t value;
    int32_t orientation;  // 0 horizontal, 1 vertical
    int32_t minimum;
    int32_t maximum;
    int32_t startInset;
    int32_t endInset;
};

// Copies the template of `type` into `info` (all fields, tail included).
void SetCtrlTemplate(CtrlInfo& info, int32_t type);

// The rows of a navigation table that a set-up file gave: a control looks no
// further, so that the zero rows behind them do not all point at control 0.
int32_t UsedJumpRows(const int32_t (*jump)[kJumpDirs]);
