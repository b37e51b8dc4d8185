#pragma once
// CDIBSnrScreen: the screen the game is played on. It is the interpreter
// plus the message window: it gives the message, window and text commands
// their behaviour, picks the cursor from the window's state, writes the
// interpreter's snapshot at every load point and resumes a saved game when
// it is entered.

#include <cstdint>

#include "interpreter/DIBSnrBaseScreen.h"

class CDIBMesWnd;

class CDIBSnrScreen : public CDIBSnrBaseScreen {
public:
    // The highest message id: the read-text table grows to cover the number,
    // so a larger one would make a table of hundreds of megabytes.
    static constexpr int32_t kMaxMessageId = 16777215;
    // The bytes of the snapshot after the compositor's and the reader's records.
    static constexpr int32_t kTailSize = 56;

    explicit CDIBSnrScreen(CBaseGame* parent);
    ~CDIBSnrScreen() override;

    // The interpreter, then the message window (closed, its buttons live);
    // then either the start record's scenario or a pending load. False after
    // an error box; the caller then closes the game.
    using CDIBSnrBaseScreen::Initialize;
    bool Initialize(const SnrStartParam& start) override;
    void Release() override;
    void Move() override;
    void Draw(CDIBImage* target) override;
    void CopyImage(CDIBImage* target) override;
    // Resumes a pending load, then tells the debug monitor every variable and the scenario.
    void OnChangeScreen1st() override;
    void OnChangeScreen2nd() override {}

    // Writes the snapshot into the save data's interpreter-state buffer; its
    // size is recorded only when the whole snapshot fits.
    bool Save(int32_t loadPoint) override;
    // Reads a snapshot and resumes at its load point. False when it is cut
    // short, names a scenario that cannot be read or a load point it does not
    // have, or holds a font index other than 0.
    bool Load(const uint8_t* data, int32_t size) override;

    CDIBMesWnd* GetMesWnd() const { return mpMesWnd; }
    // The save slot resumed when the screen is entered; -1 for none.
    int32_t GetPendingLoad() const { return mLoadSlot; }

    void MoveCmdEND() override;
    // Opens the selection screen over this one; its answer lands in a game
    // variable, and the run goes on after SELECT when the screen returns.
    void MoveCmdSELECT() override;
    void MoveCmdLPT() override;
    void MoveCmdMSG() override;
    void MoveCmdMWO() override;
    void MoveCmdMWC() override;
    void MoveCmdSETMESSKIP() override;
    void MoveCmdMESFTSIZE() override;
    void MoveCmdMESFTCOLOR() override;
    void MoveCmdMESFTBLOD() override;
    void MoveCmdMESFTSHADOW() override;
    void MoveCmdMESTXAREA() override;
    void MoveCmdMESTXKINSOKU() override;
    void MoveCmdMESTXDOWN() override;
    void MoveCmdMESNAME() override;
    void MoveCmdMESVPLAY() override;
    void MoveCmdMESVSTOP() override;
    void MoveCmdMESRUN() override;
    void MoveCmdSETCHARID() override;

private:
    // Parameter `index` as a message id; false after the parameter error box
    // for an id above kMaxMessageId.
    bool MessageIdParam(const char* label, int32_t index, int32_t& id);
    // The commands that set one text-layout value from parameter 0: check,
    // set, advance, continue.
    template <class Set>
    void TextSetting(Set set);
    // The window is showing the message OutStart gave it, or waiting for it to be acknowledged.
    bool MessageRunning() const;
    // Opens (MWO) or closes (MWC) the window with motion and waits for it.
    void MoveWindow(bool open);
    // A failed resume: the screen halts, and its first Move shows the box and
    // leaves for the title menu (LeaveFailedLoad).
    void FailLoad();
    void LeaveFailedLoad();
    // The way out of a game that is not a replay: a new title in its menu,
    // or the end of the game when no title can be made.
    void GoToTitle();

    CDIBMesWnd* mpMesWnd = nullptr;
    int32_t mLoadSlot = -1;
    bool mLoadPending = false;
    bool mLoadFailed = false;
    uint8_t mVoiceWait = 0;
};
