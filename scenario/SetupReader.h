#pragma once
// Reads a screen's optional set-up file into its tables. Every value the
// file does not define keeps its built-in default; a value of the wrong
// kind stops its entry, keeping what was stored before it.

#include <cstdint>
#include <memory>

#include "ui/CtrlInfo.h"

class CSnrBuffer;

class CSetupReader {
public:
    CSetupReader();
    ~CSetupReader();

    // Reads the set-up file `name`; false (and every read below a no-op) when it cannot be read.
    bool Open(const char* name);
    bool IsOpen() const;

    // One "S" value per key from `firstKey`: `count` names of 256 bytes.
    void Names(int32_t group, int32_t firstKey, char (*names)[256], int32_t count);
    // One "N" value per key.
    void Numbers(int32_t group, int32_t firstKey, int32_t* values, int32_t count);
    // One "NN" pair per key.
    void Positions(int32_t group, int32_t firstKey, int32_t (*positions)[2], int32_t count);
    // One row of cells per key: `perRow` values (5 for a button, 10 for a check or scroll).
    void Cells(int32_t group, int32_t firstKey, int32_t (*cells)[10], int32_t count, int32_t perRow);
    // The repeatable navigation rows ("NNNNNN": row index, Up, Down, Left,
    // Right, Tab) of `count` controls, picked up in one pass in file order;
    // row indices outside 0..255 are ignored.
    void NavRows(int32_t group, int32_t firstKey, int32_t (*jump)[kJumpRows][kJumpDirs], int32_t count);
    // The file's reader moved back to its first entry, for screen settings
    // of mixed formats (CSnrBuffer::GetSetupParam); null when not open.
    CSnrBuffer* Rewind();

private:
    std::unique_ptr<CSnrBuffer> mpBuffer;
};

// A key-navigation table with its built-in default: row 0 all -1, the others 0.
void ResetNavTable(int32_t (*jump)[kJumpDirs]);
