/*
 * Turns a SELECT's item list into buttons laid over the scenario's picture. Initialize copies and
 * checks the parameters, then builds one button per item from the save data's selection records;
 * each control's id and hit number both come from the record. It then reads the optional overlay
 * and paints the opener with it. Move resolves either the cancel keys, with value -1, or a decided
 * control. OnClose writes the value into the result variable, tells the monitor and returns with a
 * 300 ms fade.
 */
#include "screens/select/DIBSelectScreen.h"

#include <cstring>

#include "base/MainWindow.h"
#include "base/Trace.h"
#include "flow/RootFlow.h"
#include "input/Input.h"
#include "platform/Sjis.h"
#include "screens/OverlayPicture.h"
#include "save/SaveData.h"
#include "transition/EffectParam.h"
#include "ui/CtrlInfo.h"
#include "ui/DIBBaseCtrl.h"

namespace {

// Every count and item number inside the tables; checked before an item is read.
bool ValidParam(const SelectParam& p) {
    // A count of 0 or above 256 is rejected, so the build loop never reads past `items`.
    if (p.count < 1 || p.count > SelectParam::kMaxItems) return false;
    for (int32_t k = 0; k < p.count; ++k) {
        // Every item number must index an existing save slot.
        if (p.items[k] < 0 || p.items[k] >= CSaveData::kSlotCount) return false;
    }
    return true;
}

}  // namespace

CDIBSelectScreen::~CDIBSelectScreen() { CDIBSelectScreen::Release(); }

bool CDIBSelectScreen::Initialize(const SelectParam& param) {
    PK_TRACE();
    mParam = param;
    // Forces the overlay name to end inside its array, so a copy without a terminator stays
    // bounded.
    mParam.overlay[sizeof mParam.overlay - 1] = 0;
    CSaveData* save = gpMainWindow->GetSaveData();
    // One error box covers all three failures, including a bad parameter and missing save data.
    if (!CDIBBaseScreen::Initialize() || !ValidParam(mParam) || !save) {
        gpMainWindow->ErrorETC("CDIBSelectScreen", "CDIBBaseScreen::Initialize()");
        return false;
    }
    CtrlInfo info;
    for (int32_t k = 0; k < mParam.count; ++k) {
        const SelectItem& r = save->SelectItemAt(mParam.items[k]);
        // Not the button template: the item says everything, and its cells are copied, not blended.
        std::memset(&info, 0, sizeof info);
        platform::SjisCopyCut(info.partsName, sizeof info.partsName, r.partsName);
        platform::SjisCopyCut(info.hitName, sizeof info.hitName, r.hitMapName);
        // The control id follows the record's hit number, not the button's position in the list.
        info.id = info.hitNo = r.hitNumber;
        info.show = 1;
        info.enable = r.enabled;
        info.x = r.x;
        info.y = r.y;
        info.color = 0xFFFFFFFFu;
        info.enterSE = 1;
        info.oncurSE = 1;
        // Only one navigation row is used: the item's own.
        info.jumpRows = 1;
        std::memcpy(info.jump[0], r.keyNav, sizeof r.keyNav);
        std::memcpy(info.cells, r.typeData, sizeof r.typeData);
        info.blend = 0;
        if (!MakeControl(kCtrlButton, &info)) {
            gpMainWindow->ErrorETC("CDIBSelectScreen", "MakeControl()");
            return false;
        }
    }
    // With an empty name, mpOverlay stays null and only the opener is painted.
    if (mParam.overlay[0]) {
        if (!ReadPicture("CDIBSelectScreen", mParam.overlay, mpOverlay)) return false;
    }
    UpdateBaseImage();
    CopyImage(mpDrawImage);
    gpMainWindow->ResetLossTime();
    return true;
}

void CDIBSelectScreen::Release() {
    CDIBBaseScreen::Release();
    GiveBackPicture(mpOverlay);
}

void CDIBSelectScreen::UpdateBaseImage() {
    PaintOverOpener(mpParent, mpOverlay, mpBackImage);
}

void CDIBSelectScreen::Move() {
    PK_TRACE();
    CDIBBaseScreen::Move();
    gpMainWindow->ChangeCursor(0);
    const CInput* in = gpMainWindow->GetInput();
    // Cancel closes with -1; unlike the question screen, no system sound plays.
    if (in && in->CheckKeyTbl(kKeyTblCancel)) {
        OnClose(-1);
        return;
    }
    FocusOnNavigationKey(this, 0);
    // Looks up controls 0..count-1; the first decided one found closes the screen with that id.
    for (int32_t id = 0; id < mParam.count; ++id) {
        CDIBBaseCtrl* c = GetCtrl(id);
        if (c && c->IsDecide()) {
            OnClose(id);
            return;
        }
    }
}

void CDIBSelectScreen::Draw(CDIBImage* target) { CDIBBaseScreen::Draw(target); }

void CDIBSelectScreen::CopyImage(CDIBImage* target) { CDIBBaseScreen::CopyImage(target); }

void CDIBSelectScreen::OnClose(int32_t value) {
    PK_TRACE();
    // The monitor is told of the value even when there is no save data to store it in.
    if (CSaveData* save = gpMainWindow->GetSaveData()) save->SetVar(mParam.resultVar, value);
    gpMainWindow->GetMonitor().OnUpdateValue(mParam.resultVar, value);
    if (CRootFlow* flow = gpMainWindow->GetRootFlow()) {
        flow->ReturnScreen(EffectParam::Make(kEffectFade, 300), nullptr, nullptr, 1);
    }
}
