// Placeholder bodies: the window's behaviour lands with its own change.
#include "message/DIBMesWnd.h"

#include <cstring>

#include "graphics/image/DIBImage.h"

namespace {
MesWndSetup gSetup{};
}

void CDIBMesWnd::SetupStatic() {}
const MesWndSetup& CDIBMesWnd::Setup() { return gSetup; }
void CDIBMesWnd::ResetSetup() { gSetup = MesWndSetup{}; }

CDIBMesWnd::CDIBMesWnd(CBaseGame* parent) : CDIBBaseWnd(parent) {}
CDIBMesWnd::~CDIBMesWnd() { Release(); }

bool CDIBMesWnd::Initialize() { return CDIBBaseWnd::Initialize() && mText.Initialize(); }
void CDIBMesWnd::Release() {
    mText.Release();
    CDIBBaseWnd::Release();
}
void CDIBMesWnd::Move() { CDIBBaseWnd::Move(); }
void CDIBMesWnd::Draw(CDIBImage* target) { (void)target; }
void CDIBMesWnd::Blt(CDIBImage* target) { (void)target; }
bool CDIBMesWnd::IsForcusInAll() const { return mShown && CDIBBaseWnd::IsForcusInAll(); }
int32_t CDIBMesWnd::Reaction(int32_t code, int32_t answer) { return CDIBBaseWnd::Reaction(code, answer); }
void CDIBMesWnd::MoveOpenClose() { CDIBBaseWnd::MoveOpenClose(); }
bool CDIBMesWnd::SetOutNameNo(int32_t n) { (void)n; return true; }
void CDIBMesWnd::SetOutVFName(const char* name) { (void)name; }
bool CDIBMesWnd::AddOutString(const char* text) { (void)text; return true; }
bool CDIBMesWnd::AddOutFunc(int32_t code) { (void)code; return true; }
bool CDIBMesWnd::OutStart(int32_t messageId) {
    (void)messageId;
    SetEnd(0);
    return true;
}
void CDIBMesWnd::SetMesSkip(bool on) { mSkip = on; if (on) mAuto = false; }
void CDIBMesWnd::SetMesAuto(bool on) { mAuto = on; if (on) mSkip = false; }
