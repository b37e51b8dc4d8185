/*
 * Wraps one set-up scenario file in a CSnrBuffer and fills caller tables from entries selected by
 * group and key. Open must succeed first; until then every reader returns without touching its
 * table, so defaults stay. The per-key readers rewind for each key and take the first matching
 * entry. NavRows instead walks all entries once, so the last entry for a row wins.
 */
#include "scenario/SetupReader.h"

#include <cstring>

#include "base/Trace.h"
#include "scenario/SnrBuffer.h"

CSetupReader::CSetupReader() = default;
CSetupReader::~CSetupReader() = default;

bool CSetupReader::Open(const char* name) {
    PK_TRACE();
    // When the read fails, the buffer is dropped, so IsOpen reports false and the readers do
    // nothing.
    mpBuffer = std::make_unique<CSnrBuffer>();
    if (!mpBuffer->Read(name)) {
        mpBuffer.reset();
        return false;
    }
    return true;
}

bool CSetupReader::IsOpen() const { return mpBuffer != nullptr; }

void CSetupReader::Names(int32_t group, int32_t firstKey, char (*names)[256], int32_t count) {
    if (!mpBuffer) return;
    for (int32_t i = 0; i < count; ++i) {
        // Rewinds for every key because GetSetupParam only searches forward from the cursor, and
        // keys may appear in any order.
        mpBuffer->SeekBegin(0);
        mpBuffer->GetSetupParam(group, firstKey + i, "S", {SnrSetupValue(names[i], sizeof names[i])});
    }
}

void CSetupReader::Numbers(int32_t group, int32_t firstKey, int32_t* values, int32_t count) {
    if (!mpBuffer) return;
    for (int32_t i = 0; i < count; ++i) {
        mpBuffer->SeekBegin(0);
        mpBuffer->GetSetupParam(group, firstKey + i, "N", {SnrSetupValue(&values[i])});
    }
}

void CSetupReader::Positions(int32_t group, int32_t firstKey, int32_t (*positions)[2], int32_t count) {
    if (!mpBuffer) return;
    for (int32_t i = 0; i < count; ++i) {
        mpBuffer->SeekBegin(0);
        mpBuffer->GetSetupParam(group, firstKey + i, "NN",
                                {SnrSetupValue(&positions[i][0]), SnrSetupValue(&positions[i][1])});
    }
}

void CSetupReader::Cells(int32_t group, int32_t firstKey, int32_t (*cells)[10], int32_t count, int32_t perRow) {
    if (!mpBuffer) return;
    for (int32_t i = 0; i < count; ++i) {
        int32_t* c = cells[i];
        mpBuffer->SeekBegin(0);
        // Any perRow other than 5 reads ten values.
        if (perRow == 5) {
            mpBuffer->GetSetupParam(group, firstKey + i, "NNNNN",
                                    {&c[0], &c[1], &c[2], &c[3], &c[4]});
        } else {
            mpBuffer->GetSetupParam(group, firstKey + i, "NNNNNNNNNN",
                                    {&c[0], &c[1], &c[2], &c[3], &c[4], &c[5], &c[6], &c[7], &c[8], &c[9]});
        }
    }
}

void CSetupReader::NavRows(int32_t group, int32_t firstKey, int32_t (*jump)[kJumpRows][kJumpDirs], int32_t count) {
    PK_TRACE();
    if (!mpBuffer) return;
    // One pass in file order, so a later entry for the same row wins and a
    // missing key does not hide the ones after it.
    mpBuffer->SeekBegin(0);
    int32_t key = 0;
    while (mpBuffer->NextSetupEntry(group, key)) {
        if (key >= firstKey && key < firstKey + count) {
            // v[0] starts at -1, so an entry that fails to read also fails the row-index check.
            int32_t v[6] = {-1, -1, -1, -1, -1, -1};
            if (mpBuffer->GetSetupValues("NNNNNN", {&v[0], &v[1], &v[2], &v[3], &v[4], &v[5]}) && v[0] >= 0 &&
                v[0] < kJumpRows) {
                // Copies the direction values that follow the row index into that control's row.
                std::memcpy(jump[key - firstKey][v[0]], &v[1], sizeof(int32_t) * kJumpDirs);
            }
        }
        // NextSetupEntry leaves the cursor on the entry it found; without this step the loop would
        // find the same entry again forever.
        mpBuffer->NextCommand();
    }
}

CSnrBuffer* CSetupReader::Rewind() {
    if (!mpBuffer) return nullptr;
    mpBuffer->SeekBegin(0);
    return mpBuffer.get();
}

// Zeroes every row, then sets each direction of row 0 to -1.
void ResetNavTable(int32_t (*jump)[kJumpDirs]) {
    std::memset(jump, 0, sizeof(int32_t) * kJumpRows * kJumpDirs);
    for (int32_t d = 0; d < kJumpDirs; ++d) jump[0][d] = -1;
}
