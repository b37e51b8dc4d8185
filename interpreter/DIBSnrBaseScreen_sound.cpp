// The music and sound-effect commands: they drive the BGM and SE players,
// keep the BGM list and the SE slots of the save data, and wait for fades
// and sounds when the script asks. Every wait gives way when the player
// hurries.
//
// Slots and list indices outside 0..255 are a fatal parameter error naming
// the parameter. Empty slots are never waited on.

#include <algorithm>
#include <string>

#include "base/MainWindow.h"
#include "base/Trace.h"
#include "input/Input.h"
#include "interpreter/DIBSnrBaseScreen.h"
#include "platform/Sjis.h"
#include "save/SaveData.h"
#include "scenario/SnrBuffer.h"
#include "sound/BGMBuffer.h"
#include "sound/SEBuffer.h"

namespace {

// Both players are looked up again on each call and may be null. Every command below checks the
// pointer before using it, and without a player a wait counts as over.
CBGMBuffer* Music() { return gpMainWindow->GetBGMBuffer(); }
CSEBuffer* Effects() { return gpMainWindow->GetSEBuffer(); }

// The BGM list keeps names of at most 63 bytes.
constexpr size_t kListName = 64;

}  // namespace

// True when skip mode is on, Enter or the left button was pressed, Ctrl is held, or the save
// data's configuration turns effects off. The commands then use zero fade times, finish running
// fades and stop waiting.
bool CDIBSnrBaseScreen::Hurry() const {
    if (mSkip) return true;
    if (const CInput* in = gpMainWindow->GetInput()) {
        if (in->GetKey(kKeyEnter).pressed || in->GetKey(kKeyLButton).pressed || in->GetKey(kKeyCtrl).held) return true;
    }
    const CSaveData* save = gpMainWindow->GetSaveData();
    return save && save->ConfigExt().noneEffect;
}

// Ends a command's frame. With done false the phase and the script position stay, so the same
// command runs again next frame. With done true the phase goes back to 0 and the script moves to
// the next command. Both clear mContinue, so the run does not go on this frame.
void CDIBSnrBaseScreen::FinishWait(bool done) {
    if (!done) {
        mContinue = 0;
        return;
    }
    Phase() = 0;
    mpBuffer->NextCommand();
    mContinue = 0;
}

// Parameter 0 is the list index and parameter 1 the name, which is cut at a character start to fit
// 64 bytes. Without save data the name is dropped. Setting mContinue lets the next command run in
// the same frame.
void CDIBSnrBaseScreen::MoveCmdBGMLIST() {
    PK_TRACE();
    if (!CheckParams()) return;
    int32_t index;
    if (!SlotParam("BGMLIST", 0, index)) return;
    if (CSaveData* save = gpMainWindow->GetSaveData()) {
        platform::SjisCopyCut(save->BGMList(index), kListName, mpBuffer->GetStringParam(Param(1)));
    }
    mpBuffer->NextCommand();
    mContinue = 1;
}

// Phase 0 picks the name from a string parameter, or from the BGM list entry at an integer index,
// then reads and plays it. It enters phase 1 only when parameter 1 asks to wait and nobody
// hurries. Phase 1 runs each frame until the fade-in is over.
void CDIBSnrBaseScreen::MoveCmdBGMPLAY() {
    PK_TRACE();
    CBGMBuffer* bgm = Music();
    if (Phase() == 0) {
        if (!CheckParams()) return;
        std::string name;
        if (mpBuffer->IsStringParam(Param(0))) {
            name = mpBuffer->GetStringParam(Param(0));
        } else {
            int32_t index;
            if (!SlotParam("BGMPLAY", 0, index)) return;
            if (CSaveData* save = gpMainWindow->GetSaveData()) name = save->BGMList(index);
        }
        const bool hurry = Hurry();
        // Hurrying drops both the wait and the fade-in. Parameter 3 is the fade-in time and counts
        // only when not hurrying.
        const bool wait = !hurry && IntParam(1) != 0;
        const int32_t fadeIn = hurry ? 0 : IntParam(3);
        // Read and restarted even when the same piece plays already.
        if (bgm && bgm->Read(name.c_str())) {
            bgm->Play(fadeIn, IntParam(2) != 0);
            if (wait) {
                Phase() = 1;
                mContinue = 0;
                return;
            }
        } else {
            // A failed read is reported, and the command still moves on at once without a wait.
            ErrorRead("BGMPLAY", name.c_str(), false);
        }
        FinishWait(true);
        return;
    }
    // A hurry during the wait finishes the fade. The wait ends once the music stops playing or its
    // fade mode is no longer fade-in.
    if (Hurry() && bgm) bgm->SetFinishFade();
    FinishWait(!bgm || !bgm->IsPlaying() || bgm->GetFadeMode() != CBGMBuffer::kFadeIn);
}

// Parameter 0 asks for a wait and parameter 1 gives the fade-out time, which is 0 when hurrying.
// Without a wait the command moves on in the same call. With one it stays in phase 1 until the
// music has stopped and is no longer fading out.
void CDIBSnrBaseScreen::MoveCmdBGMSTOP() {
    PK_TRACE();
    CBGMBuffer* bgm = Music();
    if (Phase() == 0) {
        if (!CheckParams()) return;
        const bool hurry = Hurry();
        const bool wait = !hurry && IntParam(0) != 0;
        if (bgm) bgm->Stop(hurry ? 0 : IntParam(1));
        if (wait) Phase() = 1;
        FinishWait(!wait);
        return;
    }
    if (Hurry() && bgm) bgm->SetFinishFade();
    FinishWait(!bgm || (!bgm->IsPlaying() && bgm->GetFadeMode() != CBGMBuffer::kFadeOut));
}

// Mode 0 waits for a fade-in to end and mode 1 for a fade-out. Any other mode is an error on
// parameter 1, counted from 1. There is a single phase: each frame checks whether the fade mode
// still matches.
void CDIBSnrBaseScreen::MoveCmdBGMWAIT() {
    PK_TRACE();
    if (!CheckParams()) return;
    const int32_t mode = IntParam(0);
    if (mode != 0 && mode != 1) {
        ErrorParam("BGMWAIT", 1);
        return;
    }
    CBGMBuffer* bgm = Music();
    if (Hurry() && bgm) bgm->SetFinishFade();
    const int32_t fade = mode == 0 ? CBGMBuffer::kFadeIn : CBGMBuffer::kFadeOut;
    FinishWait(!bgm || bgm->GetFadeMode() != fade);
}

// Checks the slot parameter and turns it into the channel stored in that SE slot of the save data.
// Without save data the channel is 0, which SEWAIT treats as an empty slot.
bool CDIBSnrBaseScreen::SEChannelParam(const char* label, int32_t index, int32_t& slot, int32_t& channel) {
    if (!SlotParam(label, index, slot)) return false;
    CSaveData* save = gpMainWindow->GetSaveData();
    channel = save ? save->SESlot(slot) : 0;
    return true;
}

// A string parameter plays a file directly. An integer parameter plays the sound loaded in that
// slot, with parameter 3 passed as Play's flag. The channel is kept in mSEChannel because phase 1
// runs in later frames and needs it.
void CDIBSnrBaseScreen::MoveCmdSEPLAY() {
    PK_TRACE();
    CSEBuffer* se = Effects();
    if (Phase() == 0) {
        if (!CheckParams()) return;
        const int32_t fadeIn = Hurry() ? 0 : IntParam(1);
        const bool wait = IntParam(2) != 0;
        if (mpBuffer->IsStringParam(Param(0))) {
            // Played once and freed by the player at its end; a name that cannot be read shows no box.
            mSEChannel = se ? se->PlayAutoFree(mpBuffer->GetStringParam(Param(0)), fadeIn) : 0;
        } else {
            int32_t slot;
            if (!SEChannelParam("SEPLAY", 0, slot, mSEChannel)) return;
            if (se) se->Play(mSEChannel, fadeIn, IntParam(3) != 0);
        }
        // Only a sound that is still fading in right after it starts is waited on; otherwise the
        // command moves on at once.
        const bool waitNow = wait && se && se->GetFadeMode(mSEChannel) == CSEBuffer::kFadeIn;
        if (waitNow) Phase() = 1;
        FinishWait(!waitNow);
        return;
    }
    if (Hurry() && se) se->FinishFade(mSEChannel);
    FinishWait(!se || se->GetFadeMode(mSEChannel) != CSEBuffer::kFadeIn);
}

// The slot is resolved again in every frame, so the wait follows whatever channel the slot holds.
// Parameter 1 is the fade-out time and parameter 2 the wait flag.
void CDIBSnrBaseScreen::MoveCmdSESTOP() {
    PK_TRACE();
    CSEBuffer* se = Effects();
    if (!CheckParams()) return;
    int32_t slot, channel;
    if (!SEChannelParam("SESTOP", 0, slot, channel)) return;
    if (Phase() == 0) {
        const bool wait = IntParam(2) != 0;
        if (se) se->Stop(channel, Hurry() ? 0 : IntParam(1));
        // An empty slot (or a sound already over) is not waited on.
        const bool waitNow = wait && se && se->IsPlay(channel);
        if (waitNow) Phase() = 1;
        FinishWait(!waitNow);
        return;
    }
    if (Hurry() && se) se->FinishFade(channel);
    FinishWait(!se || !se->IsPlay(channel));
}

// Mode 0 waits for the fade-in, mode 1 for the fade-out and mode 2 for the sound's end. A mode
// outside 0..2 is an error on parameter 2. Hurrying finishes the fade, or in mode 2 stops the
// sound outright.
void CDIBSnrBaseScreen::MoveCmdSEWAIT() {
    PK_TRACE();
    if (!CheckParams()) return;
    int32_t slot, channel;
    if (!SEChannelParam("SEWAIT", 0, slot, channel)) return;
    const int32_t mode = IntParam(1);
    if (mode < 0 || mode > 2) {
        ErrorParam("SEWAIT", 2);
        return;
    }
    CSEBuffer* se = Effects();
    if (!se || !channel || !se->IsPlay(channel)) {
        FinishWait(true);
        return;
    }
    const bool hurry = Hurry();
    if (mode == 2) {
        if (hurry) se->Stop(channel, 0);
        FinishWait(!se->IsPlay(channel));
        return;
    }
    if (hurry) se->FinishFade(channel);
    FinishWait(se->GetFadeMode(channel) != (mode == 0 ? CSEBuffer::kFadeIn : CSEBuffer::kFadeOut));
}

// Frees whatever the slot held, then stores the channel of the new read. A zero result leaves the
// slot empty and is reported. Without a player or save data nothing is read, and the command just
// moves on.
void CDIBSnrBaseScreen::MoveCmdSEREAD() {
    PK_TRACE();
    if (!CheckParams()) return;
    int32_t slot, channel;
    if (!SEChannelParam("SEREAD", 0, slot, channel)) return;
    CSEBuffer* se = Effects();
    CSaveData* save = gpMainWindow->GetSaveData();
    const char* name = mpBuffer->GetStringParam(Param(1));
    if (se && save) {
        se->Free(channel);
        save->SESlot(slot) = se->Read(name);
        if (!save->SESlot(slot)) ErrorRead("SEREAD", name, false);
    }
    FinishWait(true);
}

// The sound is freed and the slot emptied separately, each only where its object exists.
void CDIBSnrBaseScreen::MoveCmdSEFREE() {
    PK_TRACE();
    if (!CheckParams()) return;
    int32_t slot, channel;
    if (!SEChannelParam("SEFREE", 0, slot, channel)) return;
    CSEBuffer* se = Effects();
    CSaveData* save = gpMainWindow->GetSaveData();
    if (se) se->Free(channel);
    if (save) save->SESlot(slot) = 0;
    FinishWait(true);
}

// Takes seventeen parameters: 0 the item number, 1 the parts name, 2..6 the type data, 7 the hit
// map name, 8 the hit number, 9 and 10 the position, 11 the enabled flag and 12..16 the key
// navigation. A negative item number, or one of kSlotCount or more, is an error on parameter 1.
void CDIBSnrBaseScreen::MoveCmdSELITEM() {
    PK_TRACE();
    if (!CheckParams()) return;
    const int32_t number = IntParam(0);
    // The save data's accessor would wrap the number; a wrong one is the script's fault.
    if (number < 0 || number >= CSaveData::kSlotCount) {
        ErrorParam("SELITEM", 1);
        return;
    }
    if (CSaveData* save = gpMainWindow->GetSaveData()) {
        SelectItem& r = save->SelectItemAt(number);
        platform::SjisCopyCut(r.partsName, sizeof r.partsName, mpBuffer->GetStringParam(Param(1)));
        for (int32_t i = 0; i < 5; ++i) r.typeData[i] = IntParam(2 + i);
        platform::SjisCopyCut(r.hitMapName, sizeof r.hitMapName, mpBuffer->GetStringParam(Param(7)));
        r.hitNumber = IntParam(8);
        r.x = IntParam(9);
        r.y = IntParam(10);
        // Any nonzero value counts as enabled and is stored as 1.
        r.enabled = IntParam(11) != 0 ? 1 : 0;
        for (int32_t i = 0; i < 5; ++i) r.keyNav[i] = IntParam(12 + i);
    }
    mpBuffer->NextCommand();
    mContinue = 1;
}
