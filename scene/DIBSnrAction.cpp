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

CSpriteCache* Cache() { return gpMainWindow ? gpMainWindow->GetSpriteCache() : nullptr; }

// The bytes each kind adds to the common part of the save record.
size_t KindRecordSize(int32_t kind) {
    switch (kind) {
        case kAction2DRot: return 8;
        case kActionScroll: return 4;
        case kActionRaster: return 12;
        case kActionRain: return 4 + CDIBSnrAction::kRainNameField;
        default: return 0;
    }
}

}  // namespace

void SnrActionParam::SetRainName(const char* name) {
    char* dst = reinterpret_cast<char*>(data + kRainName);
    std::memset(dst, 0, kRainNameSize);
    platform::SjisCopyCut(dst, kRainNameSize, name ? name : "");
}

CDIBSnrAction::~CDIBSnrAction() { CDIBSnrAction::Release(); }

bool CDIBSnrAction::Initialize() {
    TracePush("CDIBSnrAction::Initialize");
    return true;
}

void CDIBSnrAction::Release() {
    TracePush("CDIBSnrAction::Release");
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
}

size_t CDIBSnrAction::RecordSize(int32_t kind) { return kRecordHead + KindRecordSize(kind); }

bool CDIBSnrAction::ReadRainPicture() {
    CSpriteCache* cache = Cache();
    // The block's name field may come from a save file: cut it to a terminated name.
    char name[SnrActionParam::kRainNameSize];
    platform::SjisCopyCut(name, sizeof name, mParam.RainName());
    mpRainPicture = cache && name[0] ? cache->Read(name) : nullptr;
    return mpRainPicture != nullptr;
}

bool CDIBSnrAction::Setup(const SnrActionParam& param) {
    TracePush("CDIBSnrAction::Setup");
    Release();
    const int32_t kind = param.Kind();
    if (kind < kAction2DRot || kind > kActionFire) return false;
    mParam = param;
    mKind = kind;
    mStarted = mStopped = 0;
    if (kind == kActionRain && !ReadRainPicture()) {
        Release();
        return false;
    }
    return true;
}

void CDIBSnrAction::Play() {
    TracePush("CDIBSnrAction::Play");
    mPlaying = 1;
    mActive = 1;
    mStarted = 0;
}

void CDIBSnrAction::Stop() {
    TracePush("CDIBSnrAction::Stop");
    mPlaying = 0;
    mActive = 1;
    mStopped = 0;
}

void CDIBSnrAction::Move(bool skip) {
    TracePush("CDIBSnrAction::Move");
    if (!mActive) return;
    mSkip = skip ? 1 : 0;
    // Playing completes the start at once; stopping completes the stop and
    // ends the moves. The picture is drawn still, so it never changes.
    mChanged = 0;
    if (mPlaying) {
        mStarted = 1;
    } else {
        mStopped = 1;
        mActive = 0;
    }
}

void CDIBSnrAction::Draw(const SnrActionDrawRequest& request) {
    TracePush("CDIBSnrAction::Draw");
    if (mKind == kActionNone || !request.picture || !request.dst) return;
    DIBVERTEX record = CDIBSnrLayer::MakeRecord(request.x, request.y, request.z, request.width, request.height,
                                                request.picture, request.color);
    if (request.camera && !request.camera->Transform(&record, 1)) return;
    CDIBSnrLayer::DrawRecord(request.picture, request.dst, record, request.blend != 0, request.anti != 0);
}

uint8_t* CDIBSnrAction::Save(uint8_t* dest, size_t room) const {
    TracePush("CDIBSnrAction::Save");
    RecordWriter w(dest, room);
    w.U8(mActive);
    w.U8(mPlaying);
    w.I32(mKind);
    w.U8(mChanged);
    w.U8(mStarted);
    w.U8(mStopped);
    w.Bytes(mParam.data, SnrActionParam::kSize);
    switch (mKind) {
        case kAction2DRot:
            w.I32(mRotTime);
            w.I32(mRotTurns);
            break;
        case kActionScroll:
            w.I32(mScrollTime);
            break;
        case kActionRaster:
            w.I32(mRasterPhase);
            w.I32(mRasterFadeIn);
            w.I32(mRasterFadeOut);
            break;
        case kActionRain: {
            w.I32(mRainReserved);
            char name[SnrActionParam::kRainNameSize];
            platform::SjisCopyCut(name, kRainNameField, mParam.RainName());
            w.Text(name, kRainNameField);
            break;
        }
        default:
            break;
    }
    return w.End();
}

const uint8_t* CDIBSnrAction::Load(const uint8_t* src, size_t size) {
    TracePush("CDIBSnrAction::Load");
    RecordReader r(src, size);
    const uint8_t active = r.U8();
    const uint8_t playing = r.U8();
    const int32_t kind = r.I32();
    const uint8_t changed = r.U8();
    const uint8_t started = r.U8();
    const uint8_t stopped = r.U8();
    SnrActionParam param;
    r.Bytes(param.data, SnrActionParam::kSize);
    if (kind < kActionNone || kind > kActionFire) r.Fail();
    int32_t state[3] = {};
    char rainName[kRainNameField + 1] = {};
    switch (kind) {
        case kAction2DRot:
            state[0] = r.I32();
            state[1] = r.I32();
            break;
        case kActionScroll:
            state[0] = r.I32();
            break;
        case kActionRaster:
            for (int32_t& v : state) v = r.I32();
            break;
        case kActionRain:
            state[0] = r.I32();
            r.Text(rainName, kRainNameField);
            break;
        default:
            break;
    }
    if (!r.Ok()) return nullptr;

    Release();
    mActive = active;
    mPlaying = playing;
    mKind = kind;
    mChanged = changed;
    mStarted = started;
    mStopped = stopped;
    mParam = param;
    switch (kind) {
        case kAction2DRot:
            mRotTime = state[0];
            mRotTurns = state[1];
            break;
        case kActionScroll:
            mScrollTime = state[0];
            break;
        case kActionRaster:
            mRasterPhase = state[0];
            mRasterFadeIn = state[1];
            mRasterFadeOut = state[2];
            break;
        case kActionRain:
            // The picture is read again by its name; a picture that cannot be
            // read any more leaves the rain without particles.
            mRainReserved = state[0];
            mParam.SetRainName(rainName);
            ReadRainPicture();
            break;
        default:
            break;
    }
    return r.End();
}
