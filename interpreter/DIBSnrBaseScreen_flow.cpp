// The flow and variable commands: scenario files, jumps, conditions,
// variables, waits and random numbers.

#include <cstring>
#include <string>
#include <vector>

#include "base/MainWindow.h"
#include "base/Random.h"
#include "base/Trace.h"
#include "platform/Sjis.h"
#include "save/SaveData.h"
#include "interpreter/DIBSnrBaseScreen.h"
#include "scenario/SnrBuffer.h"
#include "scenario/SnrCommandTable.h"

namespace {

// The main window's save data, which may be null: each caller checks it and skips the steps that
// need it.
CSaveData* SaveData() { return gpMainWindow->GetSaveData(); }

// Operator codes 0 to 5 compare left with right as ==, !=, <, >, <= and >=; for example
// TestCondition(3, 2, 5) asks 3 < 5 and holds.
bool TestCondition(int32_t left, int32_t op, int32_t right) {
    switch (op) {
        case 0: return left == right;
        case 1: return left != right;
        case 2: return left < right;
        case 3: return left > right;
        case 4: return left <= right;
        case 5: return left >= right;
        default: return false;  // an unknown code never holds
    }
}

}  // namespace

// Runs for a command id with no handler of its own. The error box is fatal and the position is not
// advanced.
void CDIBSnrBaseScreen::MoveCmdUnknown() {
    PK_TRACE();
    // "未知のコマンド", "コマンドシークエラー"
    ErrorMsg("\x96\xA2\x92m\x82\xCC\x83R\x83}\x83\x93\x83h",
             "\x83R\x83}\x83\x93\x83h\x83V\x81[\x83N\x83G\x83\x89\x81[", true);
}

// Ends the game: the frame's run stops, the interpreter halts, and the main window is asked to
// close without the quit question. The position stays on END.
void CDIBSnrBaseScreen::MoveCmdEND() {
    PK_TRACE();
    mContinue = 0;
    mHalted = true;
    gpMainWindow->SetCloseWithoutPrompt();
    gpMainWindow->PostClose();
}

// Reads the named script into the reader. There is no NextCommand: the run goes on from wherever
// Read leaves the reader. A failed read is fatal.
void CDIBSnrBaseScreen::MoveCmdLS() {
    PK_TRACE();
    if (!CheckParams()) return;
    const std::string name = mpBuffer->GetStringParam(Param(0));
    if (!mpBuffer->Read(name.c_str())) {
        // Without a script there is nothing left to run.
        ErrorRead("LS", name.c_str(), true);
        return;
    }
    // The new script sees the integer and string variables held in the save data, and the save
    // records the file name. Without save data these steps are skipped.
    if (CSaveData* save = SaveData()) {
        mpBuffer->SetValList(save->Vars());
        for (int32_t i = 0; i < CSaveData::kStrVarCount; ++i) mpBuffer->SetStrList(i, save->StrVar(i));
        save->SetSnrName(name.c_str());
    }
    gpMainWindow->GetMonitor().OnSnrFileChange(name.c_str());
    mContinue = 1;
}

// On a missing label, JumpParam has shown its error box; the handler then returns without letting
// the run continue.
void CDIBSnrBaseScreen::MoveCmdJP() {
    PK_TRACE();
    if (!CheckParams()) return;
    if (!JumpParam("JP", 0)) return;
    mContinue = 1;
}

void CDIBSnrBaseScreen::MoveCmdONJP() {
    PK_TRACE();
    if (!CheckParams()) return;
    const int32_t count = NumParams();
    const int32_t selector = IntParam(0);
    // Parameter 0 picks one of the labels that follow it. With four parameters, selectors 0 to 2
    // jump to the labels in parameters 1 to 3. Selector 3 or -1 falls through to the next command.
    if (selector >= 0 && selector < count - 1) {
        if (!JumpParam("ONJP", selector + 1)) return;
    } else {
        mpBuffer->NextCommand();
    }
    mContinue = 1;
}

void CDIBSnrBaseScreen::MoveCmdMOV() {
    PK_TRACE();
    if (!CheckParams()) return;
    int32_t var;
    if (!VarParam("MOV", 0, var)) return;
    SetVar(var, IntParam(1));
    mpBuffer->NextCommand();
    mContinue = 1;
}

// Parameters come in threes (left, operator, right), with the jump label last. Seven parameters
// give (7 - 1) / 3 = 2 conditions, and the label is parameter 6. Every condition must hold for the
// jump, and testing stops at the first that fails.
void CDIBSnrBaseScreen::MoveCmdIF() {
    PK_TRACE();
    snr::SnrMatch match = MatchParams();
    const int32_t count = NumParams();
    const int32_t conditions = (count - 1) / 3;
    // Most IFs test one or two conditions: keep their operators on the stack.
    int32_t fewOps[8];
    // Allocated only when there are more than eight conditions; otherwise it is empty and fewOps
    // is used.
    std::vector<int32_t> manyOps(conditions > 8 ? static_cast<size_t>(conditions) : 0);
    int32_t* ops = conditions > 8 ? manyOps.data() : fewOps;
    // An operator string IF does not know is a type error, reported in order
    // with the wrong kinds before it; every operator is read before any
    // condition is tested, so a mistake shows whatever the values.
    if (match.result != snr::SnrMatch::BadCount) {
        // Operators are read only before the first wrong kind the table found, so the earliest
        // error is the one reported. For example, with BadKind at index 4 only condition 0's
        // operator (parameter 1) is read, since 3 * 1 + 1 is not below 4.
        const int32_t checked = match.result == snr::SnrMatch::BadKind ? match.index : count;
        for (int32_t c = 0; c < conditions && 3 * c + 1 < checked; ++c) {
            const uint8_t* p = Param(3 * c + 1);
            // A numeric operator is used as its code directly; a code outside 0 to 5 makes
            // TestCondition fail rather than raise an error.
            if (!mpBuffer->IsStringParam(p)) {
                ops[c] = mpBuffer->GetValueParam(p);
                continue;
            }
            ops[c] = snr::SnrFindIfOperator(mpBuffer->GetStringParam(p));
            if (ops[c] < 0) {
                match = {snr::SnrMatch::BadKind, 3 * c + 1, nullptr};
                break;
            }
        }
    }
    if (!ReportParams(match)) return;
    bool all = true;
    for (int32_t c = 0; c < conditions && all; ++c) all = TestCondition(IntParam(3 * c), ops[c], IntParam(3 * c + 2));
    if (all) {
        if (!JumpParam("IF", count - 1)) return;
    } else {
        mpBuffer->NextCommand();
    }
    mContinue = 1;
}

// Arms the wait for a later AWAIT and clears the input latches. A negative time sets the limit to
// 0xFFFFFFFF, so only a latched input ends that wait early. The frame's run stops here.
void CDIBSnrBaseScreen::MoveCmdATIMES() {
    PK_TRACE();
    if (!CheckParams()) return;
    const int32_t t = IntParam(0);
    mWaitLimit = t < 0 ? 0xFFFFFFFFu : static_cast<uint32_t>(t);
    mWaitElapsed = 0;
    std::memset(mLatch, 0, sizeof mLatch);
    mpBuffer->NextCommand();
    mContinue = 0;
}

// The run stops every frame this command runs. All five variable numbers are checked before the
// wait is examined. When parameter 0 is non-zero and any latch is set, the wait ends at once;
// otherwise the command stays until mWaitElapsed reaches mWaitLimit. It then stores 1 or 0 for
// each latch into the five variables, in latch order (left click, right click, Enter, Escape,
// Space), clears the wait and advances.
void CDIBSnrBaseScreen::MoveCmdAWAIT() {
    PK_TRACE();
    mContinue = 0;
    if (!CheckParams()) return;
    int32_t vars[5];
    for (int32_t i = 0; i < 5; ++i) {
        if (!VarParam("AWAIT", i + 1, vars[i])) return;
    }
    bool anyLatch = false;
    for (uint8_t l : mLatch) anyLatch = anyLatch || l;
    if (IntParam(0) != 0 && anyLatch) mWaitElapsed = mWaitLimit;
    if (mWaitElapsed < mWaitLimit) return;
    for (int32_t i = 0; i < 5; ++i) SetVar(vars[i], mLatch[i] ? 1 : 0);
    mWaitLimit = 0;
    mWaitElapsed = 0;
    std::memset(mLatch, 0, sizeof mLatch);
    mpBuffer->NextCommand();
}

// The bounds may come in either order. For a = 5 and b = 2, lo is 2 and span is 4, so the result
// is lo plus EngineRandom() % 4.
void CDIBSnrBaseScreen::MoveCmdRANDOM() {
    PK_TRACE();
    if (!CheckParams()) return;
    int32_t var;
    if (!VarParam("RANDOM", 0, var)) return;
    const int32_t a = IntParam(1), b = IntParam(2);
    int32_t value = a;
    if (a != b) {
        // |b - a| + 1 does not fit 32 bits for extreme bounds.
        const int64_t lo = std::min(a, b);
        // For a = INT32_MIN and b = INT32_MAX, span is 2^32, which only the 64-bit type holds.
        const int64_t span = static_cast<int64_t>(std::max(a, b)) - lo + 1;
        value = static_cast<int32_t>(lo + EngineRandom() % span);
    }
    SetVar(var, value);
    mpBuffer->NextCommand();
    mContinue = 1;
}

void CDIBSnrBaseScreen::MoveCmdCMPSTR() {
    PK_TRACE();
    if (!CheckParams()) return;
    // The reader's result buffer is shared: keep the first string before reading the second.
    const std::string first = mpBuffer->GetStringParam(Param(0));
    const std::string second = mpBuffer->GetStringParam(Param(1));
    // Strings of different lengths never match; strings of equal length are compared without case
    // by the Shift-JIS comparison.
    const bool equal = first.size() == second.size() && platform::SjisCompareNoCase(first.c_str(), second.c_str()) == 0;
    if (equal) {
        if (!JumpParam("CMPSTR", 2)) return;
    } else {
        mpBuffer->NextCommand();
    }
    mContinue = 1;
}

// Stores 1 when save data exists and its replay flag is set, otherwise 0.
void CDIBSnrBaseScreen::MoveCmdCHKSCEXEC() {
    PK_TRACE();
    if (!CheckParams()) return;
    int32_t var;
    if (!VarParam("CHKSCEXEC", 0, var)) return;
    CSaveData* save = SaveData();
    SetVar(var, save && save->ReplayFlag() ? 1 : 0);
    mpBuffer->NextCommand();
    mContinue = 1;
}
