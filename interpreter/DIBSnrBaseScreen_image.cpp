// The image, layer, camera, action and transition commands: they load
// pictures into the image slots, set up the layers of the compositor's
// prepared page, define and run layer actions, move the cameras, show the
// prepared page with a transition (OVERLAP) and define mouse cursors.
//
// Numbers that index a table (layers, image slots, actions, cursors) are
// checked: one outside its table is a fatal parameter error naming it.

#include <algorithm>
#include <string>

#include "base/MainWindow.h"
#include "base/Trace.h"
#include "scene/DIBCamera.h"
#include "scene/DIBSnrAction.h"
#include "scene/DIBSnrLayer.h"
#include "scene/DIBSnrVVram.h"
#include "graphics/sprite/DIBSprite.h"
#include "graphics/sprite/SpriteCache.h"
#include "save/SaveData.h"
#include "interpreter/DIBSnrBaseScreen.h"
#include "scenario/SnrBuffer.h"
#include "scenario/SnrCommandTable.h"
#include "transition/DIBOverlap.h"
#include "transition/EffectParam.h"

namespace {

// Layer commands report on the prepared page.
constexpr int32_t kPrepared = 1;
// The numeric form of CURSOR must name a built-in cursor below this count.
constexpr int32_t kSystemCursors = 16;

CDebugMonitor* Monitor() { return &gpMainWindow->GetMonitor(); }
// May be null; IMREAD, IMFREE and LYIMAGE skip their slot work without it.
CSpriteCache* Cache() { return gpMainWindow->GetSpriteCache(); }
CSaveData* SaveData() { return gpMainWindow->GetSaveData(); }

}  // namespace

// GetPrepLayer gives null for a number outside the prepared page's layers. The error box counts
// parameters from 1, hence index + 1.
CDIBSnrLayer* CDIBSnrBaseScreen::LayerParam(const char* label, int32_t index) {
    CDIBSnrLayer* layer = mpVVram->GetPrepLayer(IntParam(index));
    if (!layer) ErrorParam(label, index + 1);
    return layer;
}

// Negative numbers are refused here, before GetAction is called. Script number n addresses object
// n + 1, and a layer's action 0 means none (see LYACTION and ACTFREE).
CDIBSnrAction* CDIBSnrBaseScreen::ActionParam(const char* label, int32_t index) {
    const int32_t number = IntParam(index);
    CDIBSnrAction* action = number >= 0 ? mpVVram->GetAction(number + 1) : nullptr;
    if (!action) ErrorParam(label, index + 1);
    return action;
}

// The slot must lie in 0..kSlotCount-1. The error box names the 1-based parameter.
bool CDIBSnrBaseScreen::SlotParam(const char* label, int32_t index, int32_t& slot) {
    slot = IntParam(index);
    if (slot < 0 || slot >= CSaveData::kSlotCount) {
        ErrorParam(label, index + 1);
        return false;
    }
    return true;
}

// Puts the named picture into an image slot. A failed read shows a non-fatal box, leaves the slot
// null, and the script goes on.
void CDIBSnrBaseScreen::MoveCmdIMREAD() {
    PK_TRACE();
    if (!CheckParams()) return;
    int32_t slot;
    if (!SlotParam("IMREAD", 0, slot)) return;
    const std::string name = mpBuffer->GetStringParam(Param(1));
    CSaveData* save = SaveData();
    CSpriteCache* cache = Cache();
    if (save && cache) {
        // The old picture goes first, so that the cache has its room back before reading.
        CDIBSprite*& image = save->ImageSlot(slot);
        if (image) cache->Free(image);
        image = cache->Read(name.c_str());
        if (!image) ErrorRead("IMREAD", name.c_str(), false);
    }
    mpBuffer->NextCommand();
    mContinue = 1;
}

// Freeing an empty slot only sets it null again.
void CDIBSnrBaseScreen::MoveCmdIMFREE() {
    PK_TRACE();
    if (!CheckParams()) return;
    int32_t slot;
    if (!SlotParam("IMFREE", 0, slot)) return;
    CSaveData* save = SaveData();
    CSpriteCache* cache = Cache();
    if (save && cache) {
        CDIBSprite*& image = save->ImageSlot(slot);
        if (image) cache->Free(image);
        image = nullptr;
    }
    mpBuffer->NextCommand();
    mContinue = 1;
}

// Parameter 1 is either a picture name or an image slot number. A slot is turned into the name the
// cache keeps for its picture, and the layer is set by name either way.
void CDIBSnrBaseScreen::MoveCmdLYIMAGE() {
    PK_TRACE();
    if (!CheckParams()) return;
    CDIBSnrLayer* layer = LayerParam("LYIMAGE", 0);
    if (!layer) return;
    std::string name;
    if (mpBuffer->IsStringParam(Param(1))) {
        name = mpBuffer->GetStringParam(Param(1));
    } else {
        int32_t slot;
        if (!SlotParam("LYIMAGE", 1, slot)) return;
        // An empty slot gives an empty name, which no picture has.
        CSaveData* save = SaveData();
        CSpriteCache* cache = Cache();
        const CDIBSprite* image = save ? save->ImageSlot(slot) : nullptr;
        const char* key = image && cache ? cache->GetDataID(image) : nullptr;
        if (key) name = key;
    }
    // An image that fails to load is not fatal; the command still advances.
    if (!layer->SetImage(name.c_str())) ErrorRead("LYIMAGE", name.c_str(), false);
    // The monitor is told about the prepared page (kPrepared) and the script's layer number.
    mpVVram->SendToDebug_LayerImage(kPrepared, IntParam(0));
    mpBuffer->NextCommand();
    mContinue = 1;
}

void CDIBSnrBaseScreen::MoveCmdLYPOS() {
    PK_TRACE();
    if (!CheckParams()) return;
    CDIBSnrLayer* layer = LayerParam("LYPOS", 0);
    if (!layer) return;
    // z is passed along with x and y, both to the layer and to the debug monitor.
    const int32_t x = IntParam(1), y = IntParam(2), z = IntParam(3);
    layer->SetPos(x, y, z);
    if (CDebugMonitor* monitor = Monitor()) monitor->OnUpdateLayDrawPos(kPrepared, IntParam(0), x, y, z);
    mpBuffer->NextCommand();
    mContinue = 1;
}

void CDIBSnrBaseScreen::MoveCmdLYSIZE() {
    PK_TRACE();
    if (!CheckParams()) return;
    CDIBSnrLayer* layer = LayerParam("LYSIZE", 0);
    if (!layer) return;
    const int32_t w = IntParam(1), h = IntParam(2);
    // Sets the layer's base size from the width and height as given.
    layer->SetBaseSize(w, h);
    if (CDebugMonitor* monitor = Monitor()) monitor->OnUpdateLayDrawSize(kPrepared, IntParam(0), w, h);
    mpBuffer->NextCommand();
    mContinue = 1;
}

void CDIBSnrBaseScreen::MoveCmdLYCOLOR() {
    PK_TRACE();
    if (!CheckParams()) return;
    CDIBSnrLayer* layer = LayerParam("LYCOLOR", 0);
    if (!layer) return;
    const int32_t c1 = IntParam(1), c2 = IntParam(2), c3 = IntParam(3), c4 = IntParam(4);
    layer->SetColor(c1, c2, c3, c4);
    // The monitor is told the values as given, packed without clamping.
    const uint32_t packed = static_cast<uint32_t>(c1) << 24 | static_cast<uint32_t>(c2) << 16 |
                            static_cast<uint32_t>(c3) << 8 | static_cast<uint32_t>(c4);
    if (CDebugMonitor* monitor = Monitor()) monitor->OnUpdateLayColor(kPrepared, IntParam(0), packed);
    mpBuffer->NextCommand();
    mContinue = 1;
}

void CDIBSnrBaseScreen::MoveCmdLYBLEND() {
    PK_TRACE();
    if (!CheckParams()) return;
    CDIBSnrLayer* layer = LayerParam("LYBLEND", 0);
    if (!layer) return;
    // Any non-zero value sets blending. The monitor is then told the value the layer stored.
    layer->SetBlend(IntParam(1) != 0 ? 1 : 0);
    if (CDebugMonitor* monitor = Monitor()) monitor->OnUpdateLayBlend(kPrepared, IntParam(0), layer->GetProp().blend);
    mpBuffer->NextCommand();
    mContinue = 1;
}

void CDIBSnrBaseScreen::MoveCmdLYANTI() {
    PK_TRACE();
    if (!CheckParams()) return;
    CDIBSnrLayer* layer = LayerParam("LYANTI", 0);
    if (!layer) return;
    // As with LYBLEND, any non-zero value becomes 1, and the monitor gets the stored value.
    layer->SetAnti(IntParam(1) != 0 ? 1 : 0);
    if (CDebugMonitor* monitor = Monitor()) monitor->OnUpdateLayAnti(kPrepared, IntParam(0), layer->GetProp().anti);
    mpBuffer->NextCommand();
    mContinue = 1;
}

void CDIBSnrBaseScreen::MoveCmdLYACTION() {
    PK_TRACE();
    if (!CheckParams()) return;
    CDIBSnrLayer* layer = LayerParam("LYACTION", 0);
    if (!layer) return;
    // -1 is "no action"; any other number must address one of the actions.
    const int32_t number = IntParam(1);
    // Valid numbers run from -1 to kActions - 1.
    if (number < -1 || number >= CDIBSnrVVram::kActions) {
        ErrorParam("LYACTION", 2);
        return;
    }
    // Script number 3 becomes action object 4, and -1 becomes 0, no action. The monitor keeps the
    // script's own number.
    layer->SetAction(number + 1);
    if (CDebugMonitor* monitor = Monitor()) monitor->OnUpdateLayActListNo(kPrepared, IntParam(0), number);
    mpBuffer->NextCommand();
    mContinue = 1;
}

void CDIBSnrBaseScreen::MoveCmdLYCAMSTATE() {
    PK_TRACE();
    if (!CheckParams()) return;
    CDIBSnrLayer* layer = LayerParam("LYCAMSTATE", 0);
    if (!layer) return;
    const uint8_t camera = IntParam(1) != 0 ? 1 : 0;
    const uint8_t billboard = IntParam(2) != 0 ? 1 : 0;
    // Rates are given in percent: 150 becomes 1.5f and 50 becomes 0.5f.
    const float xyRate = static_cast<float>(IntParam(3) * 0.01);
    const float wRate = static_cast<float>(IntParam(4) * 0.01);
    layer->SetCameraState(camera, billboard, xyRate, wRate);
    if (CDebugMonitor* monitor = Monitor()) {
        const int32_t index = IntParam(0);
        monitor->OnUpdateLayCamera(kPrepared, index, camera);
        monitor->OnUpdateLayCamBill(kPrepared, index, billboard);
        monitor->OnUpdateLayCamXYRate(kPrepared, index, xyRate);
        monitor->OnUpdateLayCamWRate(kPrepared, index, wRate);
    }
    mpBuffer->NextCommand();
    mContinue = 1;
}

// Parameter 0 is the effect number, stored as type effect + 1 using unsigned arithmetic, so effect
// 0 gives type 1. The parameters that follow are stored as names or integers, in the variant's
// order.
bool CDIBSnrBaseScreen::MakeOverlapParam(EffectParam& param) {
    if (!CheckParams()) return false;
    const int32_t count = NumParams();
    const int32_t effect = IntParam(0);
    param = EffectParam{};
    param.type = static_cast<int32_t>(static_cast<uint32_t>(effect) + 1);
    // An effect without parameters of its own takes any list and stores none of it.
    if (!snr::SnrFindVariant(*snr::SnrFindCommand(snr::kCmdOVERLAP), effect)) return true;
    int32_t at = 0;
    for (int32_t i = 1; i < count; ++i) {
        if (mpBuffer->IsStringParam(Param(i))) {
            param.PutName(at, mpBuffer->GetStringParam(Param(i)));
        } else {
            int32_t value = IntParam(i);
            // The cut and the fade keep their duration plus one.
            if (effect <= 1) value = static_cast<int32_t>(static_cast<uint32_t>(value) + 1);
            param.PutInt(at, value);
        }
    }
    // Without its soft width, the mask dissolve uses the widest.
    if (effect == 2 && count == 4) param.PutInt(at, 255);
    return true;
}

// Works in three phases, each ending the frame's run. Phase 0 waits one frame so the compositor
// can compose the prepared page. Phase 1 builds the transition from the displayed image to the
// prepared one and starts it. Phase 2 waits until the transition is no longer active, then resets
// the phase and advances. Without an overlap object, phase 2 finishes at once.
void CDIBSnrBaseScreen::MoveCmdOVERLAP() {
    PK_TRACE();
    CDIBOverlap* overlap = mpVVram->GetOverlap();
    if (Phase() == 0) {
        // Let the compositor compose the prepared page once before it is shown.
        Phase() = 1;
        mContinue = 0;
        return;
    }
    if (Phase() == 1) {
        EffectParam param;
        // After a parameter error the phase stays at 1, so the command is tried again on its next
        // run.
        if (!MakeOverlapParam(param)) return;
        if (overlap) overlap->InitEffect(mpVVram->GetImage(), mpVVram->GetPrepImage(), param);
        Phase() = 2;
        mContinue = 0;
        return;
    }
    // The compositor swaps the pages when the transition ends.
    if (overlap && overlap->IsActive()) {
        mContinue = 0;
        return;
    }
    Phase() = 0;
    mpBuffer->NextCommand();
    mContinue = 0;
}

// Parameter 0 picks the camera (non-zero: the prepared page's), parameter 1 is the duration, and
// keys follow in fours. Ten parameters give (10 - 2) / 4 = 2 keys. Keys past kMaxKeys and any
// leftover parameters are ignored.
void CDIBSnrBaseScreen::MoveCmdCAMMOVE() {
    PK_TRACE();
    if (Phase() == 0) {
        if (!CheckParams()) return;
        // The camera counts its time unsigned: a negative duration would be a move of 49 days.
        if (IntParam(1) < 0) {
            ErrorParam("CAMMOVE", 2);
            return;
        }
        const int32_t count = NumParams();
        CDIBCamera* camera = IntParam(0) != 0 ? mpVVram->GetPrepCamera() : mpVVram->GetCamera();
        const int32_t keys = std::min((count - 2) / 4, CDIBCamera::kMaxKeys);
        camera->ResetMove();
        for (int32_t k = 0; k < keys; ++k) {
            const int32_t at = 2 + 4 * k;
            camera->AddMove(static_cast<float>(IntParam(at)), static_cast<float>(IntParam(at + 1)),
                            static_cast<float>(IntParam(at + 2)), static_cast<float>(IntParam(at + 3)));
        }
        camera->StartMove(static_cast<uint32_t>(IntParam(1)));
        Phase() = 1;
        // The run continues, so phase 1 checks the displayed camera within the same frame. A move
        // of the prepared camera therefore never holds the script.
        mContinue = 1;
        return;
    }
    // Only a move of the page on display holds the script.
    if (mpVVram->GetCamera()->IsMoving()) {
        mContinue = 0;
        return;
    }
    Phase() = 0;
    mpBuffer->NextCommand();
    mContinue = 1;
}

void CDIBSnrBaseScreen::MoveCmdCURSOR() {
    PK_TRACE();
    if (!CheckParams()) return;
    // The entry is 0..255. Parameter 1 is either a cursor file name or a built-in cursor number.
    const int32_t index = IntParam(0);
    if (index < 0 || index > 255) {
        ErrorParam("CURSOR", 1);
        return;
    }
    if (mpBuffer->IsStringParam(Param(1))) {
        const std::string file = mpBuffer->GetStringParam(Param(1));
        gpMainWindow->SetCursorList(index, file.c_str());
    } else {
        const int32_t number = IntParam(1);
        if (number < 0 || number >= kSystemCursors) {
            ErrorParam("CURSOR", 2);
            return;
        }
        gpMainWindow->SetCursorList(index, number);
    }
    mpBuffer->NextCommand();
    mContinue = 1;
}

void CDIBSnrBaseScreen::MoveCmdACTMAKE() {
    PK_TRACE();
    if (!CheckParams()) return;
    const int32_t count = NumParams();
    const int32_t kind = IntParam(1);
    // A kind the table has no variant for passes over the command before the action number is even
    // checked.
    if (!snr::SnrFindVariant(*snr::SnrFindCommand(snr::kCmdACTMAKE), kind)) {
        // No such kind: nothing is defined.
        mpBuffer->NextCommand();
        mContinue = 1;
        return;
    }
    CDIBSnrAction* action = ActionParam("ACTMAKE", 0);
    if (!action) return;

    SnrActionParam param;
    // The stored kind is one more than the script's, so kind 0 is stored as 1.
    param.SetInt(SnrActionParam::kKind, kind + 1);
    using P = SnrActionParam;
    switch (kind) {
        case 0:
            param.SetInt(P::kRotPeriod, IntParam(2));
            param.SetInt(P::kRotTurns, IntParam(3));
            param.SetInt(P::kRotDirection, IntParam(4));
            break;
        case 1: {
            // Keys follow in threes; a part group and keys past the sixteenth are ignored.
            const int32_t keys = std::min((count - 5) / 3, P::kKeys);
            param.SetInt(P::kScrollPeriod, IntParam(2));
            param.SetByte(P::kScrollLoop, IntParam(3) != 0 ? 1 : 0);
            param.SetByte(P::kScrollSmooth, IntParam(4) != 0 ? 1 : 0);
            param.SetInt(P::kScrollCount, keys);
            for (int32_t k = 0; k < keys; ++k) {
                param.SetInt(P::kScrollX + 4 * k, IntParam(5 + 3 * k));
                param.SetInt(P::kScrollY + 4 * k, IntParam(6 + 3 * k));
                param.SetInt(P::kScrollZ + 4 * k, IntParam(7 + 3 * k));
            }
            break;
        }
        case 2:
            // The parameters are read in this order: period from 2, fade in from 3, fade out from
            // 4, amplitude from 5 and mode from 6.
            param.SetInt(P::kRasterFadeIn, IntParam(3));
            param.SetInt(P::kRasterFadeOut, IntParam(4));
            param.SetInt(P::kRasterPeriod, IntParam(2));
            param.SetInt(P::kRasterAmplitude, IntParam(5));
            param.SetInt(P::kRasterMode, IntParam(6));
            break;
        case 3:
            param.SetInt(P::kRainFall, IntParam(2));
            param.SetInt(P::kRainCount, IntParam(3));
            param.SetInt(P::kRainSway, IntParam(4));
            param.SetInt(P::kRainWind, IntParam(5));
            param.SetRainName(mpBuffer->GetStringParam(Param(6)));
            break;
        default:
            // Kinds past 3 that the table knows come here. With only the action number and kind
            // given, the fixed values 10000, 400, 800 and 1 are used.
            if (count == 2) {
                param.SetInt(P::kFireIntensity, 10000);
                param.SetInt(P::kFireCentre, 400);
                param.SetInt(P::kFireWidth, 800);
                param.SetInt(P::kFireFront, 1);
            } else {
                param.SetInt(P::kFireIntensity, IntParam(2));
                param.SetInt(P::kFireCentre, IntParam(3));
                param.SetInt(P::kFireWidth, IntParam(4));
                param.SetInt(P::kFireFront, IntParam(5) != 0 ? 1 : 0);
            }
            break;
    }
    // Values a kind would divide by or loop over without bound are refused
    // before the action gives up its definition.
    if (const int32_t bad = CDIBSnrAction::CheckParam(param); bad > 0) {
        ErrorParam("ACTMAKE", bad);
        return;
    }
    // Only the rain reads a picture of its own; the script goes on without it.
    if (!action->Setup(param) && kind == 3) ErrorRead("ACTMAKE", param.RainName(), false);
    mpBuffer->NextCommand();
    mContinue = 1;
}

// Freeing a defined action also clears it from each displayed-page layer and from the screen
// action that refer to it, setting them to 0. An action that was never defined is only passed
// over.
void CDIBSnrBaseScreen::MoveCmdACTFREE() {
    PK_TRACE();
    if (!CheckParams()) return;
    CDIBSnrAction* action = ActionParam("ACTFREE", 0);
    if (!action) return;
    if (action->IsSetup()) {
        const int32_t number = IntParam(0) + 1;
        action->Release();
        for (int32_t i = 0; i < CDIBSnrVVram::kLayers; ++i) {
            CDIBSnrLayer* layer = mpVVram->GetLayer(i);
            if (layer->GetProp().action == number) layer->SetAction(0);
        }
        if (mpVVram->GetScreenAction() == number) mpVVram->SetScreenAction(0);
    }
    SkipCommand();
}

void CDIBSnrBaseScreen::MoveCmdACTPLAY() {
    PK_TRACE();
    PlayActions("ACTPLAY", true);
}

void CDIBSnrBaseScreen::MoveCmdACTSTOP() {
    PK_TRACE();
    PlayActions("ACTSTOP", false);
}

// Every parameter is an action number. Undefined actions are skipped. SkipCommand then ends the
// frame's run.
void CDIBSnrBaseScreen::PlayActions(const char* label, bool play) {
    if (!CheckParams()) return;
    // Every number is checked before any action starts or stops.
    for (int32_t i = 0; i < NumParams(); ++i) {
        if (!ActionParam(label, i)) return;
    }
    for (int32_t i = 0; i < NumParams(); ++i) {
        CDIBSnrAction* action = ActionParam(label, i);
        if (!action->IsSetup()) continue;
        if (play) action->Play();
        else action->Stop();
    }
    SkipCommand();
}

void CDIBSnrBaseScreen::MoveCmdSCREENACT() {
    PK_TRACE();
    if (!CheckParams()) return;
    const int32_t number = IntParam(0);
    // Only the upper bound is checked. Any negative number clears the screen action to 0, and n
    // becomes n + 1.
    if (number >= CDIBSnrVVram::kActions) {
        ErrorParam("SCREENACT", 1);
        return;
    }
    mpVVram->SetScreenAction(number < 0 ? 0 : number + 1);
    SkipCommand();
}

// The face command is passed over at this level: it only advances and stops the frame's run.
void CDIBSnrBaseScreen::MoveCmdFACE() {
    PK_TRACE();
    SkipCommand();
}
