/*
 * Owns a singly linked list of controls headed by mpTop and chained through GetNext: MakeControl
 * appends, DeleteControl unlinks and deletes by id, and Release deletes them all. Focus changes
 * are queued in mReqForcus, with −1 for none, −2 to clear every control's focus and an id to focus
 * that control, and UpdateForcus applies and consumes them. SetSprtMotion and MoveSprtMotion time
 * motions in the main window's frame steps.
 */
#include "ui/BaseGame.h"

#include "base/MainWindow.h"
#include "base/Trace.h"
#include "ui/DIBBaseCtrl.h"
#include "ui/DIBButtonCtrl.h"
#include "ui/DIBCheckCtrl.h"
#include "ui/DIBImageCtrl.h"
#include "ui/DIBScrollCtrl.h"

CBaseGame::CBaseGame(CBaseGame* parent) : mpParent(parent) {}

CBaseGame::~CBaseGame() {
    // Controls die with their container.
    CBaseGame::Release();
}

bool CBaseGame::Initialize() {
    PK_TRACE();
    Release();
    mReqForcus = -1;
    return true;
}

void CBaseGame::Release() {
    PK_TRACE();
    CDIBBaseCtrl* c = mpTop;
    mpTop = nullptr;
    while (c) {
        // The next link is read before the delete frees the control.
        CDIBBaseCtrl* next = c->GetNext();
        delete c;
        c = next;
    }
}

CDIBBaseCtrl* CBaseGame::MakeControl(int32_t type, const CtrlInfo* info) {
    PK_TRACE();
    CDIBBaseCtrl* ctrl = nullptr;
    switch (type) {
        case kCtrlButton: ctrl = new CDIBButtonCtrl(this); break;
        case kCtrlCheck: ctrl = new CDIBCheckCtrl(this); break;
        case kCtrlScroll: ctrl = new CDIBScrollCtrl(this); break;
        case kCtrlImage: ctrl = new CDIBImageCtrl(this); break;
        default: return nullptr;
    }
    // A null info skips Initialize; a control whose Initialize fails is deleted before it joins
    // the list.
    if (info && !ctrl->Initialize(info)) {
        delete ctrl;
        return nullptr;
    }
    // Appended at the end, so the list keeps creation order; an unknown type has already returned
    // without touching it.
    if (!mpTop) {
        mpTop = ctrl;
    } else {
        CDIBBaseCtrl* last = mpTop;
        while (last->GetNext()) last = last->GetNext();
        last->SetNext(ctrl);
    }
    return ctrl;
}

void CBaseGame::DeleteControl(int32_t id) {
    PK_TRACE();
    CDIBBaseCtrl* prev = nullptr;
    // Only the first control with the id is removed, the same one GetCtrl finds.
    for (CDIBBaseCtrl* c = mpTop; c; prev = c, c = c->GetNext()) {
        if (c->GetCtrlID() != id) continue;
        if (prev) prev->SetNext(c->GetNext());
        else mpTop = c->GetNext();
        delete c;
        return;
    }
}

int32_t CBaseGame::GetCtrlCount() const {
    int32_t n = 0;
    for (CDIBBaseCtrl* c = mpTop; c; c = c->GetNext()) ++n;
    return n;
}

void CBaseGame::UpdateForcus() {
    PK_TRACE();
    const int32_t r = mReqForcus;
    // The request is consumed whatever it was: an id with no control, or another negative value,
    // does nothing.
    if (r == -2) {
        for (CDIBBaseCtrl* c = mpTop; c; c = c->GetNext()) {
            if (c->IsForcus()) c->OnKillForcus();
        }
    } else if (r >= 0) {
        if (CDIBBaseCtrl* c = GetCtrl(r)) c->OnGetForcus();
    }
    mReqForcus = -1;
}

CDIBBaseCtrl* CBaseGame::GetCtrl(int32_t id) const {
    for (CDIBBaseCtrl* c = mpTop; c; c = c->GetNext()) {
        if (c->GetCtrlID() == id) return c;
    }
    return nullptr;
}

bool CBaseGame::IsForcusInAll() const {
    // A pending focus request counts as focus even before UpdateForcus applies it.
    if (mReqForcus >= 0) return true;
    for (CDIBBaseCtrl* c = mpTop; c; c = c->GetNext()) {
        if (c->IsForcus()) return true;
    }
    return false;
}

void CBaseGame::ResetForcusInAll() {
    PK_TRACE();
    for (CDIBBaseCtrl* c = mpTop; c; c = c->GetNext()) {
        if (c->IsForcus()) c->OnKillForcus();
    }
}

void CBaseGame::SetAllCtrlInput(bool enable) {
    for (CDIBBaseCtrl* c = mpTop; c; c = c->GetNext()) c->SetInputEnable(enable);
}

void CBaseGame::SetEnd(int32_t value) {
    mEnd = true;
    mResult = value;
    mPhase = 0;
}

int32_t CBaseGame::Reaction(int32_t, int32_t) { return 0; }

SprtMotion* CBaseGame::SetSprtMotion(SprtMotion* motion, int32_t start, int32_t length, bool loop) {
    motion->start = start;
    motion->length = length;
    motion->elapsed = 0;
    motion->loop = loop;
    motion->skip = false;
    return motion;
}

void CBaseGame::MoveSprtMotion(SprtMotion* m) {
    // moved stays false for a motion already at its end.
    m->moved = false;
    if (m->elapsed >= m->length) return;
    // With length 100, elapsed 90 and a step of 16, elapsed reaches 106 and is held at 100, or
    // reset to 0 for a loop; a skipped one-shot motion jumps straight to its end.
    if (m->loop || !m->skip) {
        m->elapsed += gpMainWindow->GetFrameStep();
    } else {
        m->elapsed = m->length;
    }
    if (m->elapsed >= m->length) {
        m->elapsed = m->length;
        // A looping motion starts over rather than carrying the remainder.
        if (m->loop) m->elapsed = 0;
    }
    m->moved = true;
}
