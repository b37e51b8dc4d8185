/*
 * Implements the full-screen base. Initialize creates an 800×600 background image and a draw image
 * with a region. Move clears that region and moves the controls. Update collects the changed
 * controls' places, restores the background there, redraws the controls and reports the changed
 * rectangles to the screen buffer. Draw then copies those rectangles to the target.
 */
#include "ui/DIBBaseScreen.h"

#include <cstring>

#include "base/MainWindow.h"
#include "base/Trace.h"
#include "graphics/image/DIBImage.h"
#include "present/DIBScreenBuffer.h"
#include "transition/EffectParam.h"
#include "ui/DIBBaseCtrl.h"

namespace {
constexpr int32_t kScreenWidth = 800;
constexpr int32_t kScreenHeight = 600;
}  // namespace

CDIBBaseScreen::~CDIBBaseScreen() { CDIBBaseScreen::Release(); }

bool CDIBBaseScreen::Initialize() {
    PK_TRACE();
    const char* failed = nullptr;
    if (!CBaseGame::Initialize()) {
        failed = "CBaseGame::Initialize()";
    } else {
        // Deleting first lets Initialize run again without keeping the earlier images.
        delete mpBackImage;
        delete mpDrawImage;
        mpBackImage = new CDIBImage;
        mpDrawImage = new CDIBImage;
        if (!mpBackImage->Create(kScreenWidth, kScreenHeight)) failed = "mpBackImage";
        else if (!mpDrawImage->Create(kScreenWidth, kScreenHeight) || !mpDrawImage->CreateRGN()) failed = "mpDrawImage";
    }
    if (failed) {
        gpMainWindow->ErrorMemory("CDIBBaseScreen", failed);
        return false;
    }
    // New images are black (all zero) until the screen paints them.
    return true;
}

void CDIBBaseScreen::Release() {
    PK_TRACE();
    CBaseGame::Release();
    delete mpBackImage;
    mpBackImage = nullptr;
    delete mpDrawImage;
    mpDrawImage = nullptr;
}

EffectParam* CDIBBaseScreen::GetCallEffectParam(EffectParam* param) {
    *param = EffectParam{};
    return param;
}

void CDIBBaseScreen::Move() {
    PK_TRACE();
    // Clearing the region here means the region Update collects holds only this frame's changes.
    if (mpDrawImage) mpDrawImage->ClearRGN();
    for (CDIBBaseCtrl* c = mpTop; c; c = c->GetNext()) c->Move();
}

void CDIBBaseScreen::Update() {
    PK_TRACE();
    if (!mpDrawImage || !mpBackImage) return;
    for (CDIBBaseCtrl* c = mpTop; c; c = c->GetNext()) c->UpdateRGN(mpDrawImage);
    // Erase the old pictures of the changed controls, then draw them anew.
    mpDrawImage->UpdateRegionData();
    // Restores the background over every changed rectangle, erasing the controls' old pictures
    // before they are drawn again.
    if (const std::vector<RgnRect>* rects = mpDrawImage->GetRegionData()) mpBackImage->CopyRects(mpDrawImage, *rects);
    for (CDIBBaseCtrl* c = mpTop; c; c = c->GetNext()) c->Draw(mpDrawImage, false);
    // The region data is computed again after drawing, so the report below reflects the region as
    // it stands after the draws.
    mpDrawImage->UpdateRegionData();
    CDIBScreenBuffer* screen = gpMainWindow->GetScreenBuffer();
    const std::vector<RgnRect>* rects = mpDrawImage->GetRegionData();
    if (!screen || !rects) return;
    for (const RgnRect& r : *rects) {
        // The screen buffer takes inclusive corners.
        int32_t left = r.left, top = r.top, right = r.right - 1, bottom = r.bottom - 1;
        // An exclusive rectangle from 10 to 20 is reported as 10 to 19.
        screen->AddDirtyRect(left, top, right, bottom);
    }
}

void CDIBBaseScreen::Draw(CDIBImage* target) {
    PK_TRACE();
    if (!mpDrawImage || !target) return;
    CDIBScreenBuffer* screen = gpMainWindow->GetScreenBuffer();
    const std::vector<RgnRect>* list = screen ? screen->GetUpdateList() : nullptr;
    // Without an update list, the whole 800×600 picture is copied.
    if (list) mpDrawImage->CopyRects(target, *list);
    else mpDrawImage->Copy(target, 0, 0, 0, 0, kScreenWidth, kScreenHeight);
}

void CDIBBaseScreen::CopyImage(CDIBImage* target) {
    PK_TRACE();
    if (!mpBackImage || !target) return;
    mpBackImage->Copy(target, 0, 0, 0, 0, kScreenWidth, kScreenHeight);
    // Every shown control is blitted whatever its redraw flag, which gives a complete picture
    // rather than only the changes.
    for (CDIBBaseCtrl* c = mpTop; c; c = c->GetNext()) {
        if (c->IsShow()) c->Blt(target);
    }
}
