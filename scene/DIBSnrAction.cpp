/*
 * Runs one action's lifecycle and hands each step to the operations of the current kind, chosen by
 * mKind: Setup, then Play or Stop, then Move once per frame and Draw for each layer. CheckParam
 * guards both Setup and Load, so a save file is held to the same limits as a script. ActionRecord
 * holds the save layout once, and the same Fields code writes, reads and sizes it. Release is the
 * single reset point: it frees what the kind holds and returns every field to the undefined state.
 */
#include "scene/DIBSnrAction.h"

#include "base/MainWindow.h"
#include "base/Record.h"
#include "base/Trace.h"
#include "graphics/image/DIBImage.h"
#include "graphics/sprite/DIBSprite.h"
#include "graphics/sprite/SpriteCache.h"
#include "platform/Sjis.h"
#include "scene/DIBCamera.h"
#include "scene/DIBSnrLayer.h"

namespace {

// The main window's sprite cache; each caller here tests it for null before use.
CSpriteCache* Cache() { return gpMainWindow->GetSpriteCache(); }

// The save record, written once for both directions: the common part, then
// the state of the kind (Rain: its reserved word and the picture's name).
struct ActionRecord {
    uint8_t active = 0;
    uint8_t playing = 0;
    int32_t kind = kActionNone;
    uint8_t changed = 0;
    uint8_t started = 0;
    uint8_t stopped = 0;
    uint8_t param[SnrActionParam::kSize] = {};
    // Kind state words; only as many as the kind uses are written: 2DRot two, Scroll one, Raster
    // three, Rain one, the others none.
    int32_t state[3] = {};
    char rainName[CDIBSnrAction::kRainNameField] = {};

    template <class IO>
    bool Fields(IO& io) {
        io.Field(active);
        io.Field(playing);
        io.Field(kind);
        io.Field(changed);
        io.Field(started);
        io.Field(stopped);
        io.Field(param);
        switch (kind) {
            case kAction2DRot:
                io.Field(state[0]);
                io.Field(state[1]);
                break;
            case kActionScroll:
                io.Field(state[0]);
                break;
            case kActionRaster:
                io.Field(state);
                break;
            case kActionRain:
                io.Field(state[0]);
                io.Chars(rainName);
                break;
            default:
                break;
        }
        // A saved kind of 7, for example, reads no tail and fails here, so Load rejects it before
        // the action is changed.
        return io.Ok() && kind >= kActionNone && kind <= kActionFire;
    }
};

}  // namespace

void SnrActionParam::SetRainName(const char* name) {
    // Zeroes the whole field first, so no byte of a longer earlier name is left after the copied
    // one.
    char* dst = reinterpret_cast<char*>(data + kRainName);
    std::memset(dst, 0, kRainNameSize);
    platform::SjisCopyCut(dst, kRainNameSize, name ? name : "");
}

CDIBSnrAction::~CDIBSnrAction() { CDIBSnrAction::Release(); }

bool CDIBSnrAction::Initialize() {
    PK_TRACE();
    return true;
}

void CDIBSnrAction::Release() {
    PK_TRACE();
    // Dispatches on the kind before it is reset below, so each kind's own release runs while its
    // state still exists.
    switch (mKind) {
        case kAction2DRot: Release2DRot(); break;
        case kActionScroll: ReleaseScroll(); break;
        case kActionRaster: ReleaseRaster(); break;
        case kActionRain: ReleaseRain(); break;
        case kActionFire: ReleaseFire(); break;
        default: break;
    }
    // A Rain whose setup failed half-way still holds its picture.
    if (mpRainPicture) {
        if (CSpriteCache* cache = Cache()) cache->Free(mpRainPicture);
        mpRainPicture = nullptr;
    }
    mActive = mPlaying = mChanged = mStarted = mStopped = mSkip = 0;
    mKind = kActionNone;
    mParam = SnrActionParam{};
    mRotTime = mRotTurns = mScrollTime = 0;
    mRasterPhase = mRasterFadeIn = mRasterFadeOut = 0;
    mRainReserved = 0;
    mRasterPeriod2 = 0;
}

int32_t CDIBSnrAction::CheckParam(const SnrActionParam& param, int32_t kind) {
    using P = SnrActionParam;
    // -1 means the block's own kind; Load passes the kind from the save record instead.
    if (kind < 0) kind = param.Kind();
    // Period fields must lie in 1..kMaxPeriod, so 0 and negative values are refused.
    const auto period = [](int32_t v) { return v >= 1 && v <= kMaxPeriod; };
    switch (kind) {
        case kActionNone:
            return 0;
        case kAction2DRot:
            // 3 is the script's third ACTMAKE parameter, counting the action number as 1 and the
            // kind as 2.
            return period(param.Int(P::kRotPeriod)) ? 0 : 3;
        case kActionScroll: {
            const int32_t n = param.Int(P::kScrollCount);
            // A Scroll point count outside 1..16 cannot index the key arrays, so it returns -1
            // rather than a parameter number.
            if (n < 1 || n > P::kKeys) return -1;
            return period(param.Int(P::kScrollPeriod)) ? 0 : 3;
        }
        case kActionRaster:
            return period(param.Int(P::kRasterPeriod)) ? 0 : 3;
        case kActionRain: {
            if (!period(param.Int(P::kRainFall))) return 3;
            const int32_t count = param.Int(P::kRainCount);
            // Rain count 0 is accepted; 2001 reports parameter 4.
            return count >= 0 && count <= kMaxRainCount ? 0 : 4;
        }
        case kActionFire: {
            const int32_t intensity = param.Int(P::kFireIntensity);
            return intensity >= 0 && intensity <= kMaxFireIntensity ? 0 : 3;
        }
        default:
            return -1;
    }
}

// Sizes the record by running Fields over a sizer, so it always matches what Save writes for that
// kind; a Rain record, for example, adds one int and the name field.
size_t CDIBSnrAction::RecordSize(int32_t kind) {
    ActionRecord record;
    record.kind = kind;
    RecordSizer sizer;
    record.Fields(sizer);
    return sizer.Size();
}

bool CDIBSnrAction::ReadRainPicture() {
    CSpriteCache* cache = Cache();
    // The block's name field may come from a save file: cut it to a terminated name.
    char name[SnrActionParam::kRainNameSize];
    platform::SjisCopyCut(name, sizeof name, mParam.RainName());
    // An empty name or a missing cache gives null without a read.
    mpRainPicture = cache && name[0] ? cache->Read(name) : nullptr;
    return mpRainPicture != nullptr;
}

bool CDIBSnrAction::Setup(const SnrActionParam& param) {
    PK_TRACE();
    // Releasing first means a refused or failed setup leaves the action undefined, never half of
    // the old kind.
    Release();
    const int32_t kind = param.Kind();
    // The kind and its parameters are checked before anything is stored.
    if (kind < kAction2DRot || kind > kActionFire || CheckParam(param) != 0) return false;
    mParam = param;
    mKind = kind;
    mStarted = mStopped = 0;
    bool ok = true;
    switch (kind) {
        case kAction2DRot: ok = Setup2DRot(); break;
        case kActionScroll: ok = SetupScroll(); break;
        case kActionRaster: ok = SetupRaster(); break;
        case kActionRain: ok = SetupRain(); break;
        case kActionFire: ok = SetupFire(); break;
        default: break;
    }
    // A failed kind setup is released at once; Release also frees a Rain picture already read.
    if (!ok) Release();
    return ok;
}

// Started is cleared here and set again by the next move's prologue while playing.
void CDIBSnrAction::Play() {
    PK_TRACE();
    mPlaying = 1;
    mActive = 1;
    mStarted = 0;
}

// The action stays active, so the next move still runs, marks the stop done and draws the last
// picture once more.
void CDIBSnrAction::Stop() {
    PK_TRACE();
    mPlaying = 0;
    mActive = 1;
    mStopped = 0;
}

void CDIBSnrAction::MovePrologue() {
    mChanged = 0;
    if (mPlaying) {
        mStarted = 1;
    } else {
        // The stop completes now; this move still runs, so that the last
        // picture is drawn once more.
        mStopped = 1;
        mActive = 0;
    }
}

void CDIBSnrAction::Move(bool skip) {
    PK_TRACE();
    // An inactive action skips its move entirely, so its changed flag is kept from the last move.
    if (!mActive) return;
    mSkip = skip ? 1 : 0;
    // Every kind advances by the same per-frame step taken from the main window.
    const int32_t step = gpMainWindow->GetFrame().actionStep;
    switch (mKind) {
        case kAction2DRot: Move2DRot(step); break;
        case kActionScroll: MoveScroll(step); break;
        case kActionRaster: MoveRaster(step); break;
        case kActionRain: MoveRain(step); break;
        case kActionFire: MoveFire(step); break;
        default: break;
    }
}

void CDIBSnrAction::DrawPlain(const SnrActionDrawRequest& request, int32_t x, int32_t y, int32_t z) {
    SceneVertex record =
        CDIBSnrLayer::MakeRecord(x, y, z, request.width, request.height, request.picture, request.color);
    // A record that the camera culls entirely is not drawn.
    if (request.camera && !request.camera->Transform(&record, 1)) return;
    CDIBSnrLayer::DrawRecord(request.picture, request.dst, record, request.blend != 0, request.anti != 0);
}

void CDIBSnrAction::Draw(const SnrActionDrawRequest& request) {
    PK_TRACE();
    // Neither an undefined action nor a request without a picture or a destination draws anything.
    if (mKind == kActionNone || !request.picture || !request.dst) return;
    switch (mKind) {
        case kAction2DRot: Draw2DRot(request); break;
        case kActionScroll: DrawScroll(request); break;
        case kActionRaster: DrawRaster(request); break;
        case kActionRain: DrawRain(request); break;
        case kActionFire: DrawFire(request); break;
        default: break;
    }
}

uint8_t* CDIBSnrAction::Save(uint8_t* dest, size_t room) const {
    PK_TRACE();
    ActionRecord record;
    record.active = mActive;
    record.playing = mPlaying;
    record.kind = mKind;
    record.changed = mChanged;
    record.started = mStarted;
    record.stopped = mStopped;
    // The parameter block is saved byte for byte, including the Rain name field within it.
    std::memcpy(record.param, mParam.data, sizeof record.param);
    switch (mKind) {
        case kAction2DRot:
            record.state[0] = mRotTime;
            record.state[1] = mRotTurns;
            break;
        case kActionScroll:
            record.state[0] = mScrollTime;
            break;
        case kActionRaster:
            record.state[0] = mRasterPhase;
            record.state[1] = mRasterFadeIn;
            record.state[2] = mRasterFadeOut;
            break;
        case kActionRain:
            record.state[0] = mRainReserved;
            // The name also goes into the record's own 64-byte field, cut to fit, and Load
            // restores it from there.
            platform::SjisCopyCut(record.rainName, sizeof record.rainName, mParam.RainName());
            break;
        default:
            break;
    }
    RecordWriter w(dest, room);
    // On success this is the address just after the record; null when the room runs out.
    return record.Fields(w) ? w.End() : nullptr;
}

const uint8_t* CDIBSnrAction::Load(const uint8_t* src, size_t size) {
    PK_TRACE();
    ActionRecord record;
    RecordReader r(src, size);
    // The whole record is read into a local copy first, so a short or unknown record returns null
    // and leaves the action untouched.
    if (!record.Fields(r)) return nullptr;
    // A save file is checked as ACTMAKE checks a script, before anything of
    // the current definition is given up.
    SnrActionParam param;
    std::memcpy(param.data, record.param, sizeof param.data);
    // A saved undefined action (kind None) passes the check and loads as an undefined action.
    if (CheckParam(param, record.kind) != 0) return nullptr;
    // Only after the checks pass is the current definition given up.
    Release();
    mActive = record.active;
    mPlaying = record.playing;
    mKind = record.kind;
    mChanged = record.changed;
    mStarted = record.started;
    mStopped = record.stopped;
    std::memcpy(mParam.data, record.param, sizeof mParam.data);
    switch (record.kind) {
        case kAction2DRot:
            mRotTime = record.state[0];
            mRotTurns = record.state[1];
            break;
        case kActionScroll:
            mScrollTime = record.state[0];
            break;
        case kActionRaster:
            // The grid is rebuilt first, and the saved phase and fades are then assigned over
            // whatever the setup left.
            SetupRaster();
            mRasterPhase = record.state[0];
            mRasterFadeIn = record.state[1];
            mRasterFadeOut = record.state[2];
            break;
        case kActionRain:
            // The picture is read again by its name, with new particles; a
            // picture that cannot be read any more leaves the rain without particles.
            mParam.SetRainName(record.rainName);
            // The result is not checked: a failed read still loads the action, only without
            // particles.
            SetupRain();
            // Assigned after SetupRain, so the saved value is the one kept.
            mRainReserved = record.state[0];
            break;
        case kActionFire:
            // The fire is rebuilt as the setup builds it; its flames are not saved.
            SetupFire();
            break;
        default:
            break;
    }
    return r.End();
}
