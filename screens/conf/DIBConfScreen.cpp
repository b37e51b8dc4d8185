/*
 * Keeps the question screen's tables in one heap object made on first use and refilled by
 * SetupStatic. Initialize builds the OK and Cancel buttons from those tables, reads the optional
 * question picture and paints the opener with it into the back image. Move turns the cancel keys
 * or a decided button into a call of the opener's Reaction, with 1 for OK and 0 for Cancel; the
 * screen starts no screen change itself. Release gives the question picture back to the sprite
 * cache.
 */
#include "screens/conf/DIBConfScreen.h"

#include <cstring>

#include "base/MainWindow.h"
#include "base/Trace.h"
#include "input/Input.h"
#include "platform/Sjis.h"
#include "screens/OverlayPicture.h"
#include "scenario/SetupReader.h"
#include "ui/DIBBaseCtrl.h"

void ConfSetup::SetDefaults() {
    // Zeroing the whole struct works because it holds only int and char arrays.
    std::memset(this, 0, sizeof *this);
    const char* const defaults[kNameCount] = {"CONF01_B", "CONF02_B", "CONF03_B", "CONF04_B",
                                              "CONF05_B", "CONF_P",   "CONF_C.BMP"};
    for (int32_t i = 0; i < kNameCount; ++i) std::strcpy(names[i], defaults[i]);
    for (int32_t i = 0; i < 2; ++i) {
        hitNo[i] = i;
        // OK sits at (240, 280) and Cancel at (420, 280).
        pos[i][0] = i == 0 ? 240 : 420;
        pos[i][1] = 280;
        // Button 0 gets cells 1..5 and button 1 gets cells 6..10.
        for (int32_t c = 0; c < 5; ++c) cells[i][c] = 1 + 5 * i + c;
        ResetNavTable(jump[i]);
    }
}

ConfSetup& CDIBConfScreen::Setup() {
    // Made once and never deleted, so the returned reference stays valid for the whole run.
    static ConfSetup* const tables = [] {
        auto* t = new ConfSetup;
        t->SetDefaults();
        return t;
    }();
    return *tables;
}

bool CDIBConfScreen::SetupStatic() {
    PK_TRACE();
    ConfSetup& s = Setup();
    // The defaults are set again first, so keys the file lacks end up with the built-in values
    // rather than the values of an earlier read.
    s.SetDefaults();
    CSetupReader reader;
    // A missing file is not an error: the defaults stand and the result is still true.
    if (!reader.Open("CONF")) return true;
    // Key 6 names the hit map, beside the parts image's key 5.
    reader.Names(ConfSetup::kGroup, 0, s.names, ConfSetup::kNameCount);
    reader.Numbers(ConfSetup::kGroup, 10, s.hitNo, 2);
    reader.Positions(ConfSetup::kGroup, 20, s.pos, 2);
    reader.Cells(ConfSetup::kGroup, 30, s.cells, 2, 5);
    reader.NavRows(ConfSetup::kGroup, 40, s.jump, 2);
    return true;
}

// Calls this class's Release by name, so the question picture is given back when the screen is
// destroyed.
CDIBConfScreen::~CDIBConfScreen() { CDIBConfScreen::Release(); }

bool CDIBConfScreen::Initialize(const ConfStartParam& start) {
    PK_TRACE();
    if (!CDIBBaseScreen::Initialize()) {
        gpMainWindow->ErrorETC("CDIBConfScreen", "CDIBBaseScreen::Initialize()");
        return false;
    }
    mStart = start;
    const ConfSetup& s = Setup();
    CtrlInfo info;
    for (int32_t i = 0; i < 2; ++i) {
        MakeButtonRecord(info, s.names[ConfSetup::kParts], s.names[ConfSetup::kHitMap], i, s.hitNo[i], s.pos[i],
                         s.cells[i], s.jump[i]);
        // Only the Cancel button's record is marked as the cancel control.
        info.cancel = i == kCtrlCancel ? 1 : 0;
        if (!MakeControl(kCtrlButton, &info)) {
            gpMainWindow->ErrorETC("CDIBConfScreen", "MakeControl()");
            return false;
        }
    }
    // A number without a name shows no question: only the opener and the buttons.
    if (mStart.message >= 0 && mStart.message < ConfSetup::kPictures) {
        if (!ReadPicture("CDIBConfScreen", s.names[mStart.message], mpMessage)) return false;
    }
    UpdateBaseImage();
    CopyImage(mpDrawImage);
    gpMainWindow->ResetLossTime();
    return true;
}

void CDIBConfScreen::Release() {
    CDIBBaseScreen::Release();
    // GiveBackPicture accepts a null pointer, so a Release that follows an earlier Release does
    // nothing more here.
    GiveBackPicture(mpMessage);
}

void CDIBConfScreen::UpdateBaseImage() {
    PaintOverOpener(mStart.opener, mpMessage, mpBackImage);
}

void CDIBConfScreen::Move() {
    PK_TRACE();
    CDIBBaseScreen::Move();
    gpMainWindow->ChangeCursor(0);
    const CInput* in = gpMainWindow->GetInput();
    // The cancel keys answer 0 at once and skip the button checks for this frame.
    if (in && in->CheckKeyTbl(kKeyTblCancel)) {
        gpMainWindow->PlaySysSE(0);
        OnCtrlCancel();
        return;
    }
    // The keyboard starts on Cancel: the safe answer.
    FocusOnNavigationKey(this, kCtrlCancel);
    // OK is checked first, so if both buttons report decided in the same frame, the answer is OK.
    for (int32_t id : {kCtrlOK, kCtrlCancel}) {
        CDIBBaseCtrl* c = GetCtrl(id);
        if (!c || !c->IsDecide()) continue;
        if (id == kCtrlOK) OnCtrlOK();
        else OnCtrlCancel();
        return;
    }
}

void CDIBConfScreen::Draw(CDIBImage* target) { CDIBBaseScreen::Draw(target); }

void CDIBConfScreen::CopyImage(CDIBImage* target) { CDIBBaseScreen::CopyImage(target); }

void CDIBConfScreen::OnCtrlOK() {
    if (mStart.opener) mStart.opener->Reaction(mStart.code, 1);
}

void CDIBConfScreen::OnCtrlCancel() {
    if (mStart.opener) mStart.opener->Reaction(mStart.code, 0);
}
