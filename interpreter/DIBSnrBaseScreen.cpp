// The interpreter's life, its frame loop, the parameter checks and the
// script error boxes. The command handlers live in the DIBSnrBaseScreen_*
// files, grouped by what they drive.

#include "interpreter/DIBSnrBaseScreen.h"

#include <array>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "base/MainWindow.h"
#include "base/Trace.h"
#include "scene/DIBSnrVVram.h"
#include "input/Input.h"
#include "platform/System.h"
#include "platform/Text.h"
#include "present/DIBScreenBuffer.h"
#include "save/SaveData.h"
#include "scenario/SnrBuffer.h"
#include "scenario/SnrCommandTable.h"
#include "sound/BGMBuffer.h"

namespace {

// "【%s】%s"
constexpr const char kFmtMsg[] = "\x81y%s\x81z%s";
// The texts after "【label】" of the parameter and read errors.
// "パラメータ数が不正エラー(パラメータ数：%d個)"
constexpr const char kTextNumParam[] =
    "\x83p\x83\x89\x83\x81\x81[\x83^\x90\x94\x82\xAA\x95s\x90\xB3\x83G\x83\x89\x81[(\x83p\x83\x89\x83\x81\x81["
    "\x83^\x90\x94\x81" "F%d\x8C\xC2)";
// "パラメータタイプが不正エラー(パラメータ：%d番)"
constexpr const char kTextTypeParam[] =
    "\x83p\x83\x89\x83\x81\x81[\x83^\x83^\x83" "C\x83v\x82\xAA\x95s\x90\xB3\x83G\x83\x89\x81[(\x83p\x83\x89\x83"
    "\x81\x81[\x83^\x81" "F%d\x94\xD4)";
// "パラメータが不正エラー(パラメータ：%d番)"
constexpr const char kTextParam[] =
    "\x83p\x83\x89\x83\x81\x81[\x83^\x82\xAA\x95s\x90\xB3\x83G\x83\x89\x81[(\x83p\x83\x89\x83\x81\x81[\x83^\x81"
    "F%d\x94\xD4)";
// "読み込みエラー(ファイル名：%s)"
constexpr const char kTextRead[] =
    "\x93\xC7\x82\xDD\x8D\x9E\x82\xDD\x83G\x83\x89\x81[(\x83t\x83@\x83" "C\x83\x8B\x96\xBC\x81" "F%s)";

// Every caller in this file tests the result for null before using it.
CSaveData* SaveData() { return gpMainWindow->GetSaveData(); }

using Handler = void (CDIBSnrBaseScreen::*)();
// A handler is a member function pointer, called on the screen by Dispatch.
struct HandlerRow {
    int16_t id;
    Handler handler;
};

// Every command id and its handler, in id order.
constexpr HandlerRow kHandlers[] = {
    {snr::kCmdLPT, &CDIBSnrBaseScreen::MoveCmdLPT},
    {snr::kCmdLS, &CDIBSnrBaseScreen::MoveCmdLS},
    {snr::kCmdJP, &CDIBSnrBaseScreen::MoveCmdJP},
    {snr::kCmdONJP, &CDIBSnrBaseScreen::MoveCmdONJP},
    {snr::kCmdMOV, &CDIBSnrBaseScreen::MoveCmdMOV},
    {snr::kCmdIF, &CDIBSnrBaseScreen::MoveCmdIF},
    {snr::kCmdATIMES, &CDIBSnrBaseScreen::MoveCmdATIMES},
    {snr::kCmdAWAIT, &CDIBSnrBaseScreen::MoveCmdAWAIT},
    {snr::kCmdRANDOM, &CDIBSnrBaseScreen::MoveCmdRANDOM},
    {snr::kCmdCMPSTR, &CDIBSnrBaseScreen::MoveCmdCMPSTR},
    {snr::kCmdIMREAD, &CDIBSnrBaseScreen::MoveCmdIMREAD},
    {snr::kCmdIMFREE, &CDIBSnrBaseScreen::MoveCmdIMFREE},
    {snr::kCmdLYIMAGE, &CDIBSnrBaseScreen::MoveCmdLYIMAGE},
    {snr::kCmdLYPOS, &CDIBSnrBaseScreen::MoveCmdLYPOS},
    {snr::kCmdLYSIZE, &CDIBSnrBaseScreen::MoveCmdLYSIZE},
    {snr::kCmdLYCOLOR, &CDIBSnrBaseScreen::MoveCmdLYCOLOR},
    {snr::kCmdLYBLEND, &CDIBSnrBaseScreen::MoveCmdLYBLEND},
    {snr::kCmdLYANTI, &CDIBSnrBaseScreen::MoveCmdLYANTI},
    {snr::kCmdLYACTION, &CDIBSnrBaseScreen::MoveCmdLYACTION},
    {snr::kCmdLYCAMSTATE, &CDIBSnrBaseScreen::MoveCmdLYCAMSTATE},
    {snr::kCmdOVERLAP, &CDIBSnrBaseScreen::MoveCmdOVERLAP},
    {snr::kCmdCAMMOVE, &CDIBSnrBaseScreen::MoveCmdCAMMOVE},
    {snr::kCmdCURSOR, &CDIBSnrBaseScreen::MoveCmdCURSOR},
    {snr::kCmdMOVIE, &CDIBSnrBaseScreen::MoveCmdMOVIE},
    {snr::kCmdBGMLIST, &CDIBSnrBaseScreen::MoveCmdBGMLIST},
    {snr::kCmdBGMPLAY, &CDIBSnrBaseScreen::MoveCmdBGMPLAY},
    {snr::kCmdBGMSTOP, &CDIBSnrBaseScreen::MoveCmdBGMSTOP},
    {snr::kCmdBGMWAIT, &CDIBSnrBaseScreen::MoveCmdBGMWAIT},
    {snr::kCmdVOICELIST, &CDIBSnrBaseScreen::MoveCmdVOICELIST},
    {snr::kCmdVOICEPLAY, &CDIBSnrBaseScreen::MoveCmdVOICEPLAY},
    {snr::kCmdVOICESTOP, &CDIBSnrBaseScreen::MoveCmdVOICESTOP},
    {snr::kCmdVOICEWAIT, &CDIBSnrBaseScreen::MoveCmdVOICEWAIT},
    {snr::kCmdSEPLAY, &CDIBSnrBaseScreen::MoveCmdSEPLAY},
    {snr::kCmdSESTOP, &CDIBSnrBaseScreen::MoveCmdSESTOP},
    {snr::kCmdSEWAIT, &CDIBSnrBaseScreen::MoveCmdSEWAIT},
    {snr::kCmdSEREAD, &CDIBSnrBaseScreen::MoveCmdSEREAD},
    {snr::kCmdSEFREE, &CDIBSnrBaseScreen::MoveCmdSEFREE},
    {snr::kCmdMSG, &CDIBSnrBaseScreen::MoveCmdMSG},
    {snr::kCmdMWO, &CDIBSnrBaseScreen::MoveCmdMWO},
    {snr::kCmdMWC, &CDIBSnrBaseScreen::MoveCmdMWC},
    {snr::kCmdSELECT, &CDIBSnrBaseScreen::MoveCmdSELECT},
    {snr::kCmdCHKSCEXEC, &CDIBSnrBaseScreen::MoveCmdCHKSCEXEC},
    {snr::kCmdSUBTITLE, &CDIBSnrBaseScreen::MoveCmdSUBTITLE},
    {snr::kCmdSETCGFLAG, &CDIBSnrBaseScreen::MoveCmdSETCGFLAG},
    {snr::kCmdSETSCENEFLAG, &CDIBSnrBaseScreen::MoveCmdSETSCENEFLAG},
    {snr::kCmdSETMESSKIP, &CDIBSnrBaseScreen::MoveCmdSETMESSKIP},
    {snr::kCmdSELITEM, &CDIBSnrBaseScreen::MoveCmdSELITEM},
    {snr::kCmdMESFTSIZE, &CDIBSnrBaseScreen::MoveCmdMESFTSIZE},
    {snr::kCmdMESFTCOLOR, &CDIBSnrBaseScreen::MoveCmdMESFTCOLOR},
    {snr::kCmdMESFTBLOD, &CDIBSnrBaseScreen::MoveCmdMESFTBLOD},
    {snr::kCmdMESFTSHADOW, &CDIBSnrBaseScreen::MoveCmdMESFTSHADOW},
    {snr::kCmdMESTXAREA, &CDIBSnrBaseScreen::MoveCmdMESTXAREA},
    {snr::kCmdMESTXKINSOKU, &CDIBSnrBaseScreen::MoveCmdMESTXKINSOKU},
    {snr::kCmdMESTXDOWN, &CDIBSnrBaseScreen::MoveCmdMESTXDOWN},
    {snr::kCmdMESNAME, &CDIBSnrBaseScreen::MoveCmdMESNAME},
    {snr::kCmdMESVPLAY, &CDIBSnrBaseScreen::MoveCmdMESVPLAY},
    {snr::kCmdMESVSTOP, &CDIBSnrBaseScreen::MoveCmdMESVSTOP},
    {snr::kCmdMESRUN, &CDIBSnrBaseScreen::MoveCmdMESRUN},
    {snr::kCmdBLOGSAVEBEGIN, &CDIBSnrBaseScreen::MoveCmdBLOGSAVEBEGIN},
    {snr::kCmdBLOGSAVEEND, &CDIBSnrBaseScreen::MoveCmdBLOGSAVEEND},
    {snr::kCmdSELMAKE, &CDIBSnrBaseScreen::MoveCmdSELMAKE},
    {snr::kCmdSELRUN, &CDIBSnrBaseScreen::MoveCmdSELRUN},
    {snr::kCmdACTMAKE, &CDIBSnrBaseScreen::MoveCmdACTMAKE},
    {snr::kCmdACTFREE, &CDIBSnrBaseScreen::MoveCmdACTFREE},
    {snr::kCmdACTPLAY, &CDIBSnrBaseScreen::MoveCmdACTPLAY},
    {snr::kCmdACTSTOP, &CDIBSnrBaseScreen::MoveCmdACTSTOP},
    {snr::kCmdSCREENACT, &CDIBSnrBaseScreen::MoveCmdSCREENACT},
    {snr::kCmdSAVESAM, &CDIBSnrBaseScreen::MoveCmdSAVESAM},
    {snr::kCmdFACE, &CDIBSnrBaseScreen::MoveCmdFACE},
    {snr::kCmdMOVIEPAUSE, &CDIBSnrBaseScreen::MoveCmdMOVIEPAUSE},
    {snr::kCmdMOVIERATE, &CDIBSnrBaseScreen::MoveCmdMOVIERATE},
    {snr::kCmdMOVIELOOP, &CDIBSnrBaseScreen::MoveCmdMOVIELOOP},
    {snr::kCmdSETCHARID, &CDIBSnrBaseScreen::MoveCmdSETCHARID},
    {snr::kCmdEND, &CDIBSnrBaseScreen::MoveCmdEND},
};

}  // namespace

CDIBSnrBaseScreen::CDIBSnrBaseScreen(CBaseGame* parent) : CDIBBaseScreen(parent) {}

// The qualified call runs this class's own Release, which deletes the VVram and buffer and then
// calls the base Release.
CDIBSnrBaseScreen::~CDIBSnrBaseScreen() { CDIBSnrBaseScreen::Release(); }

// Release runs first, so calling Initialize again does not leak the previous VVram or buffer. The
// name and returnMusic arrays get forced terminators, so they read as C strings even when the
// caller filled them completely.
bool CDIBSnrBaseScreen::Initialize(const SnrStartParam& start) {
    PK_TRACE();
    Release();
    if (!CDIBBaseScreen::Initialize()) return false;
    mStart = start;
    mStart.name[sizeof mStart.name - 1] = 0;
    mStart.returnMusic[sizeof mStart.returnMusic - 1] = 0;
    CSaveData* save = SaveData();
    // A new game from the title clears the game's own variables; the global ones stay.
    if (save && !GetParent()) {
        for (int32_t i = 0; i < CSaveData::kGameVarCount; ++i) save->SetVar(i, 0);
    }
    if (save) {
        // The monitor gets every game variable's value, whether it was just cleared or kept.
        for (int32_t i = 0; i < CSaveData::kGameVarCount; ++i) gpMainWindow->GetMonitor().OnUpdateValue(i, save->GetVar(i));
    }
    // If initialization fails, the object stays allocated and is freed by the next Release or by
    // the destructor.
    mpVVram = new CDIBSnrVVram;
    if (!mpVVram->Initialize()) {
        gpMainWindow->ErrorETC("CDIBSnrBaseScreen", "mpVVram");
        return false;
    }
    mpBuffer = new CSnrBuffer;
    if (!mpBuffer->Initialize()) {
        gpMainWindow->ErrorETC("CDIBSnrBaseScreen", "mpBuffer");
        return false;
    }
    // The buffer is given the save's variables and string variables, so scripts start from the
    // saved values.
    if (save) {
        mpBuffer->SetValList(save->Vars());
        for (int32_t i = 0; i < CSaveData::kStrVarCount; ++i) mpBuffer->SetStrList(i, save->StrVar(i));
    }
    mWaitLimit = 0;
    mWaitElapsed = 0;
    // mLatch records which of the five keys Move watches were pressed. Here it starts all clear.
    std::memset(mLatch, 0, sizeof mLatch);
    mHalted = false;
    return true;
}

// Needs a successful Initialize. Returns false after showing the read error box when the scenario
// cannot be read. On success the name is recorded in the save data and reported to the monitor.
bool CDIBSnrBaseScreen::StartScenario() {
    PK_TRACE();
    if (!mpBuffer) return false;
    if (!mpBuffer->Read(mStart.name)) {
        // The box names the file alone; say why when the file is there after all.
        if (mpBuffer->WrongTitle() && gpMainWindow) {
            std::fprintf(stderr, "pelkora: scenario %s was found but does not descramble with this game's title %s\n",
                         platform::SjisToUtf8(mStart.name).c_str(),
                         platform::SjisToUtf8(gpMainWindow->GetTitle()).c_str());
        }
        gpMainWindow->ErrorRead("CDIBSnrBaseScreen", mStart.name);
        return false;
    }
    if (CSaveData* save = SaveData()) save->SetSnrName(mStart.name);
    gpMainWindow->GetMonitor().OnSnrFileChange(mStart.name);
    return true;
}

// The pointers are nulled, so a second call deletes nothing. The voice flag is turned off before
// the base class releases its part.
void CDIBSnrBaseScreen::Release() {
    PK_TRACE();
    delete mpVVram;
    mpVVram = nullptr;
    delete mpBuffer;
    mpBuffer = nullptr;
    if (gpMainWindow->GetBGMBuffer()) gpMainWindow->GetBGMBuffer()->SetVoiceFlag(false);
    CDIBBaseScreen::Release();
}

bool CDIBSnrBaseScreen::Save(int32_t) { return true; }
bool CDIBSnrBaseScreen::Load(const uint8_t*, int32_t) { return true; }

// Runs once per frame. Latch keys and advance the wait counter, run script commands until one asks
// to stop, then move the VVram.
void CDIBSnrBaseScreen::Move() {
    PK_TRACE();
    if (!mpBuffer || !mpVVram) return;
    platform::System* sys = platform::GetSystem();
    const uint32_t start = sys ? sys->Milliseconds() : 0;

    if (CInput* in = gpMainWindow->GetInput()) {
        constexpr uint8_t kLatchKeys[5] = {kKeyLButton, kKeyRButton, kKeyEnter, kKeyEscape, kKeySpace};
        for (int32_t i = 0; i < 5; ++i) {
            // Move only sets a latch, never clears it, so a press stays recorded after the frame
            // it happened in.
            if (in->GetKey(kLatchKeys[i]).pressed) mLatch[i] = 1;
        }
    }
    // A limit of 0xFFFFFFFF never advances, so such a wait cannot end by time. Otherwise the
    // counter can overshoot by one step: limit 100 with 16 ms steps stops at 112.
    if (mWaitLimit != 0xFFFFFFFFu && mWaitElapsed < mWaitLimit) {
        mWaitElapsed += static_cast<uint32_t>(gpMainWindow->GetFrameStep());
    }

    // A handler must set mContinue to nonzero for the next command to run in the same frame.
    mContinue = 0;
    for (int32_t n = 0; !mHalted && n < kCommandsPerFrame; ++n) {
        if (mpBuffer->IsFinish()) {
            // A script that runs off its end ends the game as END would, after saying so.
            // "シナリオがENDで終わっていません"
            ErrorMsg("END",
                     "\x83V\x83i\x83\x8A\x83I\x82\xAA" "END\x82\xC5\x8FI\x82\xED\x82\xC1\x82\xC4\x82\xA2\x82\xDC\x82\xB9"
                     "\x82\xF1",
                     true);
            // The error was fatal and has set mHalted, so no further command runs.
            break;
        }
        Dispatch(mpBuffer->GetCmdID());
        gpMainWindow->GetMonitor().OnSnrCmdChange(mpBuffer->GetPos());
        if (!mContinue) break;
        // Without a system object there is no time budget, only the command count.
        if (sys && sys->Milliseconds() - start >= kFrameBudgetMs) break;
    }
    // Runs every frame, even when no command ran, so animation proceeds while a command waits.
    mMoveResult = mpVVram->Move(mSkip != 0);
}

// When there is no screen buffer, the VVram gets a null update list.
void CDIBSnrBaseScreen::Draw(CDIBImage* target) {
    if (!mpVVram) return;
    const CDIBScreenBuffer* screen = gpMainWindow->GetScreenBuffer();
    mpVVram->Draw(target, screen ? screen->GetUpdateList() : nullptr);
}

void CDIBSnrBaseScreen::CopyImage(CDIBImage* target) {
    if (mpVVram) mpVVram->Blt(target);
}

// Row + 1 of each command id's handler (0: not a command), built once.
struct HandlerIndex {
    // Each entry stores the row plus one, so 0 can mean "no handler". This fits a byte while the
    // table has fewer than 255 rows, and any id repeated in kHandlers maps to its later row.
    uint8_t row[snr::kCmdEND + 1] = {};
    constexpr HandlerIndex() {
        for (size_t i = 0; i < sizeof kHandlers / sizeof kHandlers[0]; ++i) row[kHandlers[i].id] = static_cast<uint8_t>(i + 1);
    }
};
// Built at compile time from kHandlers, so Dispatch does a single array lookup instead of a
// search.
constexpr HandlerIndex kHandlerIndex;

// The command ids in table order, also computed at compile time.
constexpr auto kHandledIds = [] {
    std::array<int16_t, std::size(kHandlers)> ids{};
    for (size_t i = 0; i < ids.size(); ++i) ids[i] = kHandlers[i].id;
    return ids;
}();

// The span views a static array, so it stays valid for the life of the program.
std::span<const int16_t> CDIBSnrBaseScreen::HandledCommands() { return kHandledIds; }

// FetchParams must run first: it clears mpCommand, which the lookup then sets again for the
// handler. An id outside 0..kCmdEND, or one with no row, goes to MoveCmdUnknown.
void CDIBSnrBaseScreen::Dispatch(int16_t id) {
    FetchParams();
    mpCommand = snr::SnrFindCommand(id);
    const uint8_t row = id >= 0 && id <= snr::kCmdEND ? kHandlerIndex.row[id] : 0;
    if (row) (this->*kHandlers[row - 1].handler)();
    else MoveCmdUnknown();
}

// Every parameter is counted, but only the first kParamCache pointers are stored. ParamBeyondCache
// reaches the rest by walking.
void CDIBSnrBaseScreen::FetchParams() {
    mpCommand = nullptr;
    mParamCount = 0;
    for (const uint8_t* p = mpBuffer->GetParam(); p; p = mpBuffer->NextParam(p)) {
        if (mParamCount < kParamCache) mParamPtr[mParamCount] = p;
        ++mParamCount;
    }
}

// Once the screen has halted, later errors are not shown, so only the first fatal error reaches
// the player. A fatal error stops the command loop and closes the window without asking.
void CDIBSnrBaseScreen::ErrorMsg(const char* label, const char* text, bool fatal) {
    PK_TRACE();
    if (mHalted) return;
    gpMainWindow->ErrorMsg(kFmtMsg, label, text);
    if (fatal) {
        mHalted = true;
        mContinue = 0;
        gpMainWindow->SetCloseWithoutPrompt();
        gpMainWindow->PostClose();
    }
}

// snprintf truncates rather than overruns if the formatted text exceeds 512 bytes.
void CDIBSnrBaseScreen::ErrorNumParam(const char* label, int32_t count) {
    char text[512];
    std::snprintf(text, sizeof text, kTextNumParam, count);
    ErrorMsg(label, text, true);
}

void CDIBSnrBaseScreen::ErrorTypeParam(const char* label, int32_t param) {
    char text[512];
    std::snprintf(text, sizeof text, kTextTypeParam, param);
    ErrorMsg(label, text, true);
}

void CDIBSnrBaseScreen::ErrorParam(const char* label, int32_t param) {
    char text[512];
    std::snprintf(text, sizeof text, kTextParam, param);
    ErrorMsg(label, text, true);
}

// A null file name is shown as empty text. The caller decides whether a read error is fatal.
void CDIBSnrBaseScreen::ErrorRead(const char* label, const char* file, bool fatal) {
    char text[768];
    std::snprintf(text, sizeof text, kTextRead, file ? file : "");
    ErrorMsg(label, text, fatal);
}

// Resetting the phase makes the next command start from step 0. Clearing mContinue ends this
// frame's run of commands.
void CDIBSnrBaseScreen::SkipCommand() {
    Phase() = 0;
    mpBuffer->NextCommand();
    mContinue = 0;
}

// Returns null for indices inside the cache or at or past mParamCount. Otherwise it walks from the
// last cached pointer: index kParamCache + 1 takes two NextParam steps.
const uint8_t* CDIBSnrBaseScreen::ParamBeyondCache(int32_t index) const {
    if (index < kParamCache || index >= mParamCount) return nullptr;
    const uint8_t* p = mParamPtr[kParamCache - 1];
    for (int32_t i = kParamCache - 1; p && i < index; ++i) p = mpBuffer->NextParam(p);
    return p;
}

int32_t CDIBSnrBaseScreen::IntParam(int32_t index) const { return mpBuffer->GetValueParam(Param(index)); }

// The lookup is done lazily and kept until the next FetchParams clears it.
const snr::SnrCommandInfo* CDIBSnrBaseScreen::Command() {
    if (!mpCommand) mpCommand = snr::SnrFindCommand(mpBuffer->GetCmdID());
    return mpCommand;
}

// Builds one 'S' or 'N' per parameter: arguments (5, "a") give "NS". The stack array is used up to
// kParamCache parameters; beyond that a std::string holds them.
snr::SnrMatch CDIBSnrBaseScreen::MatchParams() {
    const snr::SnrCommandInfo* info = Command();
    // Every handled command has an entry; without one there is nothing to hold the parameters to.
    if (!info) return {snr::SnrMatch::Ok, -1, nullptr};
    // The kinds as the matcher reads them; long lists (ONJP, CAMMOVE) walk on past the cache.
    char few[kParamCache];
    std::string many;
    char* kinds = few;
    if (mParamCount > kParamCache) {
        many.resize(static_cast<size_t>(mParamCount));
        kinds = many.data();
    }
    const uint8_t* p = nullptr;
    for (int32_t i = 0; i < mParamCount; ++i) {
        // For the first index past the cache, p still holds the last cached pointer, so NextParam
        // continues the chain.
        p = i < kParamCache ? mParamPtr[i] : mpBuffer->NextParam(p);
        kinds[i] = mpBuffer->IsStringParam(p) ? 'S' : 'N';
    }
    // Only a number can pick a variant; a string there is the common shapes' type error.
    const int32_t at = info->variantParam;
    int32_t variant = 0;
    const bool known = at >= 0 && at < mParamCount && kinds[at] == 'N';
    if (known) variant = IntParam(at);
    const std::string_view list(kinds, static_cast<size_t>(mParamCount));
    return snr::SnrMatchParams(*info, list, known ? &variant : nullptr);
}

// Returns true only when the match yields no error. A count error reports the actual number of
// parameters.
bool CDIBSnrBaseScreen::ReportParams(const snr::SnrMatch& match) {
    const snr::SnrCommandInfo* info = Command();
    const snr::SnrParamError error = info ? snr::SnrParamErrorOf(*info, match) : snr::SnrParamError{};
    switch (error.kind) {
    case snr::SnrParamError::None:
        return true;
    case snr::SnrParamError::Count:
        ErrorNumParam(error.label, mParamCount);
        return false;
    case snr::SnrParamError::Type:
        ErrorTypeParam(error.label, error.param);
        return false;
    }
    return false;
}

// Accepts 0..kVarCount−1. The error names the parameter counting from 1: a value of −1 in index 0
// reports parameter 1.
bool CDIBSnrBaseScreen::VarParam(const char* label, int32_t index, int32_t& var) {
    var = IntParam(index);
    if (var < 0 || var >= CSaveData::kVarCount) {
        ErrorParam(label, index + 1);
        return false;
    }
    return true;
}

// The monitor is told even when there is no save data to write to.
void CDIBSnrBaseScreen::SetVar(int32_t var, int32_t value) {
    if (CSaveData* save = SaveData()) save->SetVar(var, value);
    gpMainWindow->GetMonitor().OnUpdateValue(var, value);
}

// The parameter is a label number. A failed jump reports the parameter counting from 1, and the
// script position is left to JumpToLabel.
bool CDIBSnrBaseScreen::JumpParam(const char* label, int32_t index) {
    if (!mpBuffer->JumpToLabel(IntParam(index))) {
        ErrorParam(label, index + 1);
        return false;
    }
    return true;
}
