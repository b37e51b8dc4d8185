#pragma once
// The scenario interpreter: a screen that owns a scenario reader and a layer
// compositor, runs the script's commands back to back within a frame's
// budget, and draws the compositor's picture. Every command is a virtual
// handler; the scenario screen derives from this class and overrides the
// handlers that need the message window, the screen flow and the saves.

#include <cstdint>
#include <span>

#include "scenario/SnrCommandTable.h"
#include "ui/DIBBaseScreen.h"

class CSnrBuffer;
class CDIBSnrVVram;
class CDIBSnrLayer;
class CDIBSnrAction;
struct EffectParam;

// How a scenario screen starts.
struct SnrStartParam {
    int32_t load = 0;          // non-zero: resume saved game `slot` instead of starting `name`
    int32_t slot = 0;
    char name[256] = {};       // scenario to start
    char returnMusic[64] = {};  // music to restore when the scenario ends
};

class CDIBSnrBaseScreen : public CDIBBaseScreen {
public:
    // A frame stops after this many commands even when the clock says there
    // is time left: the headless clock stands still within a frame, and an
    // endless jump loop must still let the frame end.
    static constexpr int32_t kCommandsPerFrame = 10000;
    // A frame's commands stop once this much real time has passed.
    static constexpr uint32_t kFrameBudgetMs = 30;

    explicit CDIBSnrBaseScreen(CBaseGame* parent);
    ~CDIBSnrBaseScreen() override;

    // Starts the interpreter on the record's scenario. False after an error box.
    using CDIBBaseScreen::Initialize;
    virtual bool Initialize(const SnrStartParam& start);
    void Release() override;
    // Reads the start record's scenario and begins at its first command,
    // recording it as the current scenario. False after the read error box.
    bool StartScenario();
    // Runs the frame's commands, then moves the compositor.
    void Move() override;
    void Draw(CDIBImage* target) override;
    void CopyImage(CDIBImage* target) override;
    void Update() override {}
    // The compositor's result of the last Move.
    int32_t GetMoveResult() const { return mMoveResult; }

    // Snapshot and restore of the interpreter for saved games; nothing at this level.
    virtual bool Save(int32_t loadPoint);
    virtual bool Load(const uint8_t* data, int32_t size);

    // The script error boxes. A fatal one ends the game (without the quit
    // question) and halts the interpreter until then.
    virtual void ErrorMsg(const char* label, const char* text, bool fatal);
    virtual void ErrorNumParam(const char* label, int32_t count);
    virtual void ErrorTypeParam(const char* label, int32_t param);
    virtual void ErrorParam(const char* label, int32_t param);
    virtual void ErrorRead(const char* label, const char* file, bool fatal);

    // The command ids that have a handler, in increasing order.
    static std::span<const int16_t> HandledCommands();

    CSnrBuffer* GetBuffer() const { return mpBuffer; }
    CDIBSnrVVram* GetVVram() const { return mpVVram; }
    const SnrStartParam& GetStart() const { return mStart; }
    bool IsHalted() const { return mHalted; }
    void SetCompositorSkip(bool skip) { mSkip = skip ? 1 : 0; }

    // Handlers, one per command. Each runs the current command: it advances
    // (or jumps) when the command is done, or leaves the position to run
    // again next frame, and sets mContinue when the next command may run in
    // the same frame.
    virtual void MoveCmdUnknown();
    virtual void MoveCmdEND();
    virtual void MoveCmdLPT();
    virtual void MoveCmdLS();
    virtual void MoveCmdJP();
    virtual void MoveCmdONJP();
    virtual void MoveCmdMOV();
    virtual void MoveCmdIF();
    virtual void MoveCmdATIMES();
    virtual void MoveCmdAWAIT();
    virtual void MoveCmdRANDOM();
    virtual void MoveCmdCMPSTR();
    virtual void MoveCmdIMREAD();
    virtual void MoveCmdIMFREE();
    virtual void MoveCmdLYIMAGE();
    virtual void MoveCmdLYPOS();
    virtual void MoveCmdLYSIZE();
    virtual void MoveCmdLYCOLOR();
    virtual void MoveCmdLYBLEND();
    virtual void MoveCmdLYANTI();
    virtual void MoveCmdLYACTION();
    virtual void MoveCmdLYCAMSTATE();
    virtual void MoveCmdOVERLAP();
    virtual void MoveCmdCAMMOVE();
    virtual void MoveCmdCURSOR();
    virtual void MoveCmdMOVIE();
    virtual void MoveCmdBGMLIST();
    virtual void MoveCmdBGMPLAY();
    virtual void MoveCmdBGMSTOP();
    virtual void MoveCmdBGMWAIT();
    virtual void MoveCmdVOICELIST();
    virtual void MoveCmdVOICEPLAY();
    virtual void MoveCmdVOICESTOP();
    virtual void MoveCmdVOICEWAIT();
    virtual void MoveCmdSEPLAY();
    virtual void MoveCmdSESTOP();
    virtual void MoveCmdSEWAIT();
    virtual void MoveCmdSEREAD();
    virtual void MoveCmdSEFREE();
    virtual void MoveCmdMSG();
    virtual void MoveCmdMWO();
    virtual void MoveCmdMWC();
    virtual void MoveCmdSELECT();
    virtual void MoveCmdCHKSCEXEC();
    virtual void MoveCmdSUBTITLE();
    virtual void MoveCmdSETCGFLAG();
    virtual void MoveCmdSETSCENEFLAG();
    virtual void MoveCmdSETMESSKIP();
    virtual void MoveCmdSELITEM();
    virtual void MoveCmdMESFTSIZE();
    virtual void MoveCmdMESFTCOLOR();
    virtual void MoveCmdMESFTBLOD();
    virtual void MoveCmdMESFTSHADOW();
    virtual void MoveCmdMESTXAREA();
    virtual void MoveCmdMESTXKINSOKU();
    virtual void MoveCmdMESTXDOWN();
    virtual void MoveCmdMESNAME();
    virtual void MoveCmdMESVPLAY();
    virtual void MoveCmdMESVSTOP();
    virtual void MoveCmdMESRUN();
    virtual void MoveCmdBLOGSAVEBEGIN();
    virtual void MoveCmdBLOGSAVEEND();
    virtual void MoveCmdSELMAKE();
    virtual void MoveCmdSELRUN();
    virtual void MoveCmdACTMAKE();
    virtual void MoveCmdACTFREE();
    virtual void MoveCmdACTPLAY();
    virtual void MoveCmdACTSTOP();
    virtual void MoveCmdSCREENACT();
    virtual void MoveCmdSAVESAM();
    virtual void MoveCmdFACE();
    virtual void MoveCmdMOVIEPAUSE();
    virtual void MoveCmdMOVIERATE();
    virtual void MoveCmdMOVIELOOP();
    virtual void MoveCmdSETCHARID();

protected:
    // Runs the handler of the current command.
    void Dispatch(int16_t id);
    // Walks the current command's parameters once, keeping their addresses.
    void FetchParams();
    const uint8_t* ParamBeyondCache(int32_t index) const;
    // A command this class only passes over: advance, and stop the frame's run.
    void SkipCommand();
    // The current command's parameters against its entry in the command
    // table, the one the compiler checks scripts with. False after the count
    // or type error box the table's rules name.
    bool CheckParams() {
        const snr::SnrMatch match = MatchParams();
        return match.result == snr::SnrMatch::Ok || ReportParams(match);
    }
    // The table's verdict on the current command's parameters, for a handler
    // that checks values of its own in order with the kinds.
    snr::SnrMatch MatchParams();
    // The error box of a failed verdict; false after it, true for a match.
    bool ReportParams(const snr::SnrMatch& match);
    // The current command's entry in the command table, or null.
    const snr::SnrCommandInfo* Command();
    // Parameter `index` (0-based) of the current command; null past the last.
    const uint8_t* Param(int32_t index) const {
        return index >= 0 && index < mParamCount && index < kParamCache ? mParamPtr[index] : ParamBeyondCache(index);
    }
    // The current command's parameter count.
    int32_t NumParams() const { return mParamCount; }
    int32_t IntParam(int32_t index) const;
    // Parameter `index` as an integer variable number (0..1999); false after
    // the parameter error box naming it.
    bool VarParam(const char* label, int32_t index, int32_t& var);
    // The prepared page's layer that parameter `index` names (0..15), or
    // null after the parameter error box naming it.
    CDIBSnrLayer* LayerParam(const char* label, int32_t index);
    // The compositor's action object that the script's action number in
    // parameter `index` addresses (number n is object n + 1), or null after
    // the parameter error box naming it.
    CDIBSnrAction* ActionParam(const char* label, int32_t index);
    // Parameter `index` as an image slot (0..255); false after the parameter error box naming it.
    bool SlotParam(const char* label, int32_t index, int32_t& slot);
    // Decodes the current OVERLAP command's effect number and parameters into
    // a transition record; false after the count or type error box.
    bool MakeOverlapParam(EffectParam& param);
    // ACTPLAY and ACTSTOP: starts (or stops) each defined action the parameters name.
    void PlayActions(const char* label, bool play);
    // Sets integer variable `var` and tells the debug monitor.
    void SetVar(int32_t var, int32_t value);
    // Jumps to the label that parameter `index` names; false after the
    // parameter error box when there is no such label.
    bool JumpParam(const char* label, int32_t index);
    // The phase counter of commands that run over several frames.
    int32_t& Phase() { return mPhase; }
    // The player hurries: Enter or the left button pressed this frame, Ctrl
    // held, the message window skipping, or effects turned off. Every wait gives way.
    bool Hurry() const;
    // A waiting command: advances when `done` (phase back to 0), else stays; the run stops either way.
    void FinishWait(bool done);
    // Parameter `index` as an SE slot (0..255) and the channel it holds (0:
    // empty); false after the parameter error box naming it.
    bool SEChannelParam(const char* label, int32_t index, int32_t& slot, int32_t& channel);

    SnrStartParam mStart;
    CDIBSnrVVram* mpVVram = nullptr;
    CSnrBuffer* mpBuffer = nullptr;
    uint8_t mContinue = 0;
    uint8_t mSkip = 0;
    uint32_t mWaitLimit = 0;
    uint32_t mWaitElapsed = 0;
    uint8_t mLatch[5] = {};  // left click, right click, Enter, Escape, Space
    bool mHalted = false;
    int32_t mMoveResult = 0;
    // The current command's parameters, found once per command.
    static constexpr int32_t kParamCache = 32;
    const uint8_t* mParamPtr[kParamCache] = {};
    int32_t mParamCount = 0;
    // The current command's table entry: found when the command is dispatched,
    // or when first asked for after FetchParams alone.
    const snr::SnrCommandInfo* mpCommand = nullptr;
    // The channel SEPLAY of a name waits on.
    int32_t mSEChannel = 0;
};
