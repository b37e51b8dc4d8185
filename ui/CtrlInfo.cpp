/*
 * Fills control definition records with per-type defaults and counts how many navigation rows a
 * set-up table uses.
 */
#include "ui/CtrlInfo.h"

#include <cstring>

void SetCtrlTemplate(CtrlInfo& info, int32_t type) {
    std::memset(&info, 0, sizeof info);
    info.show = 1;
    info.enable = 1;
    info.color = 0xFFFFFFFFu;
    info.enterSE = 1;
    info.oncurSE = 1;
    info.jumpRows = 1;
    for (int32_t d = 0; d < kJumpDirs; ++d) info.jump[0][d] = -1;
    switch (type) {
        case kCtrlButton: info.blend = 1; break;
        case kCtrlScroll: info.maximum = 100; break;
        default: break;
    }
}

int32_t UsedJumpRows(const int32_t (*jump)[kJumpDirs]) {
    int32_t rows = 1;
    for (int32_t r = 1; r < kJumpRows; ++r) {
        for (int32_t d = 0; d < kJumpDirs; ++d) {
            // Row 0 always counts, and a later row counts when any of its entries is nonzero, so a
            // table using rows 0 and 3 gives 4.
            if (jump[r][d] != 0) rows = r + 1;
        }
    }
    return rows;
}
