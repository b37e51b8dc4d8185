/*
 * Builds a fixed notice picture once at set-up, then only waits for a key to leave.
 * InitializeNotice copies the opener's picture into the draw image and blits it, tinted, into the
 * back image. It then measures the notice line on a scratch image, draws it centred with a
 * one-pixel shadow, and copies the finished back image into the draw image. Move only reads input
 * and asks the root flow to return with a 300 ms fade. The derived screens store their start
 * parameters first and then call InitializeNotice.
 */
#include "screens/NoticeScreen.h"

#include <algorithm>

#include "base/MainWindow.h"
#include "base/Trace.h"
#include "flow/RootFlow.h"
#include "graphics/image/DIBImage.h"
#include "input/Input.h"
#include "transition/EffectParam.h"

namespace {

constexpr int32_t kWidth = 800;
constexpr int32_t kHeight = 600;
constexpr int32_t kTextHeight = 20;
constexpr uint32_t kDarken = 0xFF505058u;
constexpr uint32_t kTextColor = 0xFFF0F0F0u;
constexpr uint32_t kShadowColor = 0xFF000000u;
// "ＭＳ ゴシック"
constexpr const char kFace[] = "\x82l\x82r \x83S\x83V\x83" "b\x83N";
// "この画面はまだ用意されていません　/　This screen is not available yet"
constexpr const char kText[] =
    "\x82\xB1\x82\xCC\x89\xE6\x96\xCA\x82\xCD\x82\xDC\x82\xBE\x97p\x88\xD3\x82\xB3\x82\xEA\x82\xC4\x82\xA2\x82\xDC"
    "\x82\xB9\x82\xF1\x81@/\x81@This screen is not available yet";

// Clicks, Enter, Escape and the right button.
const KeyCondition kKeyTblLeave[] = {
    {kKeyLButton, kKeyPressed}, {kKeyRButton, kKeyPressed}, {kKeyEnter, kKeyPressed}, {kKeyEscape, kKeyPressed}, {0, 0},
};

// The columns the line covers, found by drawing it once on black: the
// engine's text drawing has no measure of its own.
void LineExtent(CDIBImage& scratch, int32_t& left, int32_t& right) {
    scratch.FillFull(0xFF000000u);
    scratch.DrawString(0, 0, 0xFFFFFFFFu, kText);
    // Left starts past the last column and right at -1. If nothing was drawn, right stays below
    // left, and the caller takes that as having no extent.
    left = scratch.GetWidth();
    right = -1;
    for (int32_t y = 0; y < scratch.GetHeight(); ++y) {
        for (int32_t x = 0; x < scratch.GetWidth(); ++x) {
            // The fill was opaque black, so any pixel with a nonzero colour once alpha is masked
            // off belongs to the text.
            if ((scratch.At(x, y) & 0xFFFFFFu) == 0) continue;
            left = std::min(left, x);
            right = std::max(right, x);
        }
    }
}

}  // namespace

bool CDIBNoticeScreen::InitializeNotice(const char* object) {
    PK_TRACE();
    if (!CDIBBaseScreen::Initialize()) {
        gpMainWindow->ErrorETC(object, "CDIBBaseScreen::Initialize()");
        return false;
    }
    // The opener's picture, darkened through a tinted opaque copy.
    if (CBaseGame* opener = GetParent()) opener->CopyImage(mpDrawImage);
    DIBVERTEX v;
    // The tint kDarken is applied over the whole 800×600 copy.
    mpDrawImage->SetVertex(&v, 0, 0, 0, 0, kWidth, kHeight, kDarken);
    mpDrawImage->BltFast(mpBackImage, v);
    CDIBImage scratch;
    // If the scratch image cannot be made or cannot start text, the line is not drawn, but set-up
    // still succeeds with the darkened picture alone.
    if (scratch.Create(kWidth, kTextHeight * 2) &&
        scratch.BeginDrawString(kFace, kTextHeight, 400, false, false, false, 0)) {
        int32_t left = 0, right = -1;
        LineExtent(scratch, left, right);
        // This centres the inked columns, not the drawn box. For ink at columns 2..601 (600 wide),
        // x = (800 - 600) / 2 - 2 = 98, so the ink lands at 100..699. With no ink, x is 0.
        const int32_t x = right >= left ? (kWidth - (right - left + 1)) / 2 - left : 0;
        if (mpBackImage->BeginDrawString(kFace, kTextHeight, 400, false, false, false, 0)) {
            mpBackImage->DrawStringS(x, (kHeight - kTextHeight) / 2, 1, 1, kTextColor, kShadowColor, kText);
            mpBackImage->EndDrawString();
        }
        // The scratch image's text session is closed only after the back image's session has
        // ended.
        scratch.EndDrawString();
    }
    // Refreshes the draw image from the finished back image, so the first frame already shows the
    // notice.
    CopyImage(mpDrawImage);
    gpMainWindow->ResetLossTime();
    return true;
}

void CDIBNoticeScreen::Move() {
    PK_TRACE();
    CDIBBaseScreen::Move();
    gpMainWindow->ChangeCursor(0);
    const CInput* in = gpMainWindow->GetInput();
    CRootFlow* flow = gpMainWindow->GetRootFlow();
    // Returns while a change is running, so a press during the fade does not queue a second
    // ReturnScreen.
    if (!in || !flow || flow->IsChanging() || !in->CheckKeyTbl(kKeyTblLeave)) return;
    // Only a key that is also in the cancel table plays system sound 0; a plain click or Enter
    // leaves silently.
    if (in->CheckKeyTbl(kKeyTblCancel)) gpMainWindow->PlaySysSE(0);
    flow->ReturnScreen(EffectParam::Make(kEffectFade, 300), nullptr, nullptr, 1);
}
