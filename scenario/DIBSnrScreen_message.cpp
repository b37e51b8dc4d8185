// The commands that drive the message window: messages, the window's open
// state, skip, the text layout, name plates, voices and the speaking
// character.

#include <cstdint>
#include <string>

#include "base/MainWindow.h"
#include "base/Trace.h"
#include "input/Input.h"
#include "message/DIBMesWnd.h"
#include "platform/Sjis.h"
#include "save/SaveData.h"
#include "scenario/DIBSnrScreen.h"
#include "scenario/SnrBuffer.h"
#include "sound/BGMBuffer.h"
#include "sound/VoiceBuffer.h"

namespace {

// "不正な名札Ｎｏです。"
constexpr const char kTextBadName[] = "\x95s\x90\xB3\x82\xC8\x96\xBC\x8E" "D\x82m\x82\x8F\x82\xC5\x82\xB7\x81" "B";
// "メッセージウィンドウが開いている時のみ有効です。"
constexpr const char kTextWindowClosed[] =
    "\x83\x81\x83" "b\x83Z\x81[\x83W\x83" "E\x83" "B\x83\x93\x83h\x83" "E\x82\xAA\x8AJ\x82\xA2\x82\xC4\x82\xA2\x82\xE9"
    "\x8E\x9E\x82\xCC\x82\xDD\x97L\x8C\xF8\x82\xC5\x82\xB7\x81" "B";

// Does nothing when there is no BGM buffer.
void SetVoiceDucking(bool on) {
    if (CBGMBuffer* bgm = gpMainWindow->GetBGMBuffer()) bgm->SetVoiceFlag(on);
}

// Both helpers report false when there is no input object.
bool KeyHeld(uint8_t key) {
    const CInput* in = gpMainWindow->GetInput();
    return in && in->GetKey(key).held;
}

bool KeyPressed(uint8_t key) {
    const CInput* in = gpMainWindow->GetInput();
    return in && in->GetKey(key).pressed;
}

// A voice name from a script, cut to the window's 255 bytes on a character boundary.
std::string VoiceName(const char* name) {
    // A null name becomes empty. SjisCopyCut keeps at most 255 bytes and the terminator.
    char cut[256];
    platform::SjisCopyCut(cut, sizeof cut, name ? name : "");
    return cut;
}

}  // namespace

bool CDIBSnrScreen::MessageIdParam(const char* label, int32_t index, int32_t& id) {
    // Negative ids pass. MESVPLAY treats them as messages with no read flag.
    id = IntParam(index);
    if (id > kMaxMessageId) {
        // The error box numbers parameters from 1, so parameter 0 is reported as 1.
        ErrorParam(label, index + 1);
        return false;
    }
    return true;
}

bool CDIBSnrScreen::MessageRunning() const {
    // The window's container flag is its "active" state: set by OutStart,
    // cleared once the message has been shown and acknowledged.
    return mpMesWnd->IsEnd();
}

template <class Set>
void CDIBSnrScreen::TextSetting(Set set) {
    // The parameter check runs first. On failure the command neither sets a value nor advances.
    if (!CheckParams()) return;
    set(mpMesWnd->TextBuffer().Settings(), IntParam(0));
    mpBuffer->NextCommand();
    mContinue = 1;
}

void CDIBSnrScreen::MoveCmdMSG() {
    PK_TRACE();
    if (Phase() == 0) {
        // The first pass queues a clear, the text and a wait for a click, then starts the window.
        if (!CheckParams()) return;
        int32_t id;
        if (!MessageIdParam("MSG", 0, id)) return;
        // A plate number the image does not have shows none; only MESNAME says so.
        mpMesWnd->SetOutNameNo(IntParam(1));
        mpMesWnd->SetOutVFName(VoiceName(mpBuffer->GetStringParam(Param(2))).c_str());
        mpMesWnd->AddOutFunc(FUNC_CLEAR);
        mpMesWnd->AddOutString(mpBuffer->GetStringParam(Param(3)));
        mpMesWnd->AddOutFunc(FUNC_CLICK);
        mpMesWnd->OutStart(id);
        // The next pass finds the window busy and ends the frame's run.
        Phase() = 1;
        mContinue = 1;
        return;
    }
    if (MessageRunning()) {
        // While the message runs, MSG stays the current command and the frame's run ends. Each
        // later frame checks again.
        mContinue = 0;
        return;
    }
    // The phase goes back to 0 before advancing, so the next command starts at its first pass.
    Phase() = 0;
    mpBuffer->NextCommand();
    mContinue = 1;
}

void CDIBSnrScreen::MoveWindow(bool open) {
    if (Phase() == 0) {
        // If the window is already in the wanted state, the command advances at once and the run
        // continues in the same frame.
        if (mpMesWnd->IsOpen() == open) {
            mpBuffer->NextCommand();
            mContinue = 1;
            return;
        }
        if (open) mpMesWnd->Open(true);
        else mpMesWnd->Close(true);
        Phase() = 1;
        mContinue = 0;
        return;
    }
    mContinue = 0;
    // Even after the motion ends, mContinue stays 0, so the next command runs on the next frame.
    if (mpMesWnd->IsMoving()) return;
    Phase() = 0;
    mpBuffer->NextCommand();
}

void CDIBSnrScreen::MoveCmdMWO() {
    PK_TRACE();
    // Parameters are checked only on the first pass. Waiting passes go straight to MoveWindow.
    if (Phase() == 0 && !CheckParams()) return;
    MoveWindow(true);
}

void CDIBSnrScreen::MoveCmdMWC() {
    PK_TRACE();
    if (Phase() == 0 && !CheckParams()) return;
    MoveWindow(false);
}

void CDIBSnrScreen::MoveCmdSETMESSKIP() {
    PK_TRACE();
    if (!CheckParams()) return;
    mpMesWnd->SetMesSkip(IntParam(0) != 0);
    mpBuffer->NextCommand();
    mContinue = 1;
}

void CDIBSnrScreen::MoveCmdMESFTSIZE() {
    PK_TRACE();
    TextSetting([](MesTextSettings& s, int32_t v) { s.fontSize = v; });
}

void CDIBSnrScreen::MoveCmdMESFTCOLOR() {
    PK_TRACE();
    if (!CheckParams()) return;
    // Each component keeps its low 8 bits and alpha is always 0xFF. For example, 255, 128, 0 gives
    // 0xFFFF8000, and 256 would count as 0.
    const uint32_t color = 0xFF000000u | (static_cast<uint32_t>(IntParam(1)) & 0xFFu) << 16 |
                           (static_cast<uint32_t>(IntParam(2)) & 0xFFu) << 8 | (static_cast<uint32_t>(IntParam(3)) & 0xFFu);
    MesTextSettings& s = mpMesWnd->TextBuffer().Settings();
    // Only the text and the shadow have a colour; another index changes nothing.
    switch (IntParam(0)) {
    case 0: s.color = color; break;
    case 1: s.shadowColor = color; break;
    default: break;
    }
    mpBuffer->NextCommand();
    mContinue = 1;
}

void CDIBSnrScreen::MoveCmdMESFTBLOD() {
    PK_TRACE();
    TextSetting([](MesTextSettings& s, int32_t v) { s.bold = v != 0; });
}

void CDIBSnrScreen::MoveCmdMESFTSHADOW() {
    PK_TRACE();
    TextSetting([](MesTextSettings& s, int32_t v) { s.shadow = v != 0; });
}

void CDIBSnrScreen::MoveCmdMESTXAREA() {
    PK_TRACE();
    if (!CheckParams()) return;
    // The parameters are checked but nothing is set. The frame's run ends here.
    mpBuffer->NextCommand();
    mContinue = 0;
}

void CDIBSnrScreen::MoveCmdMESTXKINSOKU() {
    PK_TRACE();
    TextSetting([](MesTextSettings& s, int32_t v) { s.kinsoku = v != 0; });
}

void CDIBSnrScreen::MoveCmdMESTXDOWN() {
    PK_TRACE();
    TextSetting([](MesTextSettings& s, int32_t v) { s.down = v != 0; });
}

void CDIBSnrScreen::MoveCmdMESNAME() {
    PK_TRACE();
    if (!CheckParams()) return;
    // A refused plate number shows the error box, but the command still advances.
    if (!mpMesWnd->SetOutNameNo(IntParam(0))) ErrorMsg("MESNAME", kTextBadName, false);
    mpBuffer->NextCommand();
    mContinue = 1;
}

void CDIBSnrScreen::MoveCmdMESVPLAY() {
    PK_TRACE();
    if (!CheckParams()) return;
    int32_t id;
    if (!MessageIdParam("MESVPLAY", 0, id)) return;
    const std::string name = VoiceName(mpBuffer->GetStringParam(Param(1)));
    mpMesWnd->SetOutVFName(name.c_str());
    CSaveData* save = gpMainWindow->GetSaveData();
    // When skip mode 1 meets a message not yet read, skipping is turned off so its voice plays.
    // The check runs before the flag is set, so the first time through still counts as unread.
    bool skipping = mpMesWnd->IsSkip();
    // A message without a number has no read flag to look at or to set.
    if (save && id >= 0) {
        if (save->Config().skipMode == 1 && !save->CheckKidokuFlag(id)) skipping = false;
        save->SetKidokuFlag(id);
    }
    // Holding Ctrl also suppresses the voice, like skipping does.
    if (!skipping && !KeyHeld(kKeyCtrl)) {
        if (name.empty()) {
            // A message with no voice turns the music ducking off.
            SetVoiceDucking(false);
        } else {
            // Without save data the character is -1, and the voice plays.
            const int32_t character = save ? save->ConfigExt().currentCharacter : -1;
            // A character beyond the settings file's table has no switch to turn its voice off.
            const bool voiceOn = character < 0 || character >= 256 || !save ||
                                 save->ConfigExt().characters[character].voiceOn != 0;
            if (voiceOn) {
                CVoiceBuffer* voice = gpMainWindow->GetVoiceBuffer();
                if (voice && voice->Read(name.c_str())) {
                    voice->Play(0, false);
                    SetVoiceDucking(true);
                } else {
                    // A voice that cannot be read gets an error box, and ducking stays as it was.
                    ErrorRead("MESVPLAY", name.c_str(), false);
                }
            }
        }
    }
    mpBuffer->NextCommand();
    mContinue = 1;
}

void CDIBSnrScreen::MoveCmdMESVSTOP() {
    PK_TRACE();
    if (!CheckParams()) return;
    CVoiceBuffer* voice = gpMainWindow->GetVoiceBuffer();
    // An Enter or left-button press, or a held Ctrl, cuts the voice before the playing test.
    if (voice && (KeyPressed(kKeyEnter) || KeyPressed(kKeyLButton) || KeyHeld(kKeyCtrl))) voice->Stop(0);
    const bool playing = voice && voice->IsPlaying();
    // Once waiting has begun, the command holds until the voice ends, with no further regard for
    // auto mode or clicks.
    if (mVoiceWait) {
        if (playing) {
            mContinue = 0;
            return;
        }
        mpMesWnd->ClearVoiceName();
        mVoiceWait = 0;
    } else {
        if (mpMesWnd->IsAuto() && !mpMesWnd->IsClicked() && playing) {
            // Auto mode waits for the voice before the next message.
            mVoiceWait = 1;
            mContinue = 0;
            return;
        }
        mpMesWnd->ClearVoiceName();
        if (voice) voice->Stop(0);
    }
    mpBuffer->NextCommand();
    mContinue = 1;
    // Ducking is turned off on every path that advances. A waiting pass returns before this line.
    SetVoiceDucking(false);
}

void CDIBSnrScreen::MoveCmdMESRUN() {
    PK_TRACE();
    if (Phase() == 0) {
        if (CheckParams()) {
            int32_t id;
            // A closed window gives an error box and leaves MESRUN in phase 0.
            if (!mpMesWnd->IsOpen()) {
                ErrorMsg("MESRUN", kTextWindowClosed, true);
            } else if (MessageIdParam("MESRUN", 0, id)) {
                // From parameter 1 on, strings are queued as text and numbers as window function
                // codes, in script order.
                for (int32_t i = 1; i < NumParams(); ++i) {
                    const uint8_t* p = Param(i);
                    if (mpBuffer->IsStringParam(p)) mpMesWnd->AddOutString(mpBuffer->GetStringParam(p));
                    else mpMesWnd->AddOutFunc(mpBuffer->GetValueParam(p));
                }
                mpMesWnd->OutStart(id);
                Phase() = 1;
                // Unlike MSG, the run ends in this frame right after OutStart.
                mContinue = 0;
            }
        }
    } else if (MessageRunning()) {
        mContinue = 0;
    } else {
        Phase() = 0;
        mpBuffer->NextCommand();
        mContinue = 1;
    }
    // Laying out a long run may take a while; the frame clock should not hurry to catch up.
    gpMainWindow->ResetLossTime();
}

void CDIBSnrScreen::MoveCmdSETCHARID() {
    PK_TRACE();
    if (!CheckParams()) return;
    const int32_t character = IntParam(0);
    if (CSaveData* save = gpMainWindow->GetSaveData()) {
        ConfigEx& config = save->ConfigExt();
        // The character is stored even when it is out of range. MESVPLAY then treats it as having
        // its voice on.
        config.currentCharacter = character;
        if (character >= 0 && character < 256) {
            const CharacterConfig& c = config.characters[character];
            // The text colour takes alpha from the character's own entry, unlike MESFTCOLOR, which
            // forces it to 0xFF.
            mpMesWnd->TextBuffer().Settings().color = static_cast<uint32_t>(c.a) << 24 | static_cast<uint32_t>(c.r) << 16 |
                                                      static_cast<uint32_t>(c.g) << 8 | c.b;
        }
    }
    // The continue flag stays as the command before left it.
    Phase() = 0;
    mpBuffer->NextCommand();
}
