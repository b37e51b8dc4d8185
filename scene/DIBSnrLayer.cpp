/*
 * Keeps one layer's properties and turns them into a drawing. Each setter marks the layer changed,
 * and Move recomputes that flag after the page has read it. Draw either hands a request to the
 * layer's action, or builds a stretched four-corner record, passes it through the camera, narrows
 * it to 16-bit coordinates and blits it. The picture is borrowed from the sprite cache and given
 * back through FreeImage before any replacement. Save and Load share one field list, so both
 * directions use the same order. Load checks into a local copy and commits only after every check
 * passes.
 */
#include "scene/DIBSnrLayer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "base/MainWindow.h"
#include "base/Record.h"
#include "base/Trace.h"
#include "graphics/image/DIBImage.h"
#include "graphics/scene/Truncate.h"
#include "graphics/sprite/DIBSprite.h"
#include "graphics/sprite/SpriteCache.h"
#include "platform/Sjis.h"
#include "scene/DIBCamera.h"
#include "scene/DIBSnrAction.h"

namespace {

CSpriteCache* Cache() { return gpMainWindow->GetSpriteCache(); }

// The cast to unsigned never sees a negative value: -5 gives 0, 300 gives 255 and 128 stays 128.
uint32_t Clamp255(int32_t v) { return static_cast<uint32_t>(std::clamp(v, 0, 255)); }

// A movie picture is saved with its playback rate and paused flag; until
// movies play, a layer saves the rate and state a movie starts with.
constexpr float kMovieRate = 1.0f;
constexpr uint8_t kMoviePaused = 0;

}  // namespace

CDIBSnrLayer::CDIBSnrLayer(CDIBSnrAction* const* actions) : mpActions(actions) {}

// The qualified call names this class's Release; during destruction a derived override would not
// run anyway.
CDIBSnrLayer::~CDIBSnrLayer() { CDIBSnrLayer::Release(); }

bool CDIBSnrLayer::Initialize() {
    PK_TRACE();
    // Freeing first matters because the default property block has a null image, so resetting
    // without freeing would lose the picture without returning it to the cache.
    Release();
    mProp = SnrLayerProp{};
    return true;
}

void CDIBSnrLayer::Release() {
    PK_TRACE();
    FreeImage();
}

void CDIBSnrLayer::FreeImage() {
    // Calling this twice does no harm, because the first call sets image to null.
    if (!mProp.image) return;
    // The pointer is cleared even when there is no cache, so the layer never keeps a picture it
    // could not return.
    if (CSpriteCache* cache = Cache()) cache->Free(mProp.image);
    mProp.image = nullptr;
}

void CDIBSnrLayer::SetDefaultProp() {
    PK_TRACE();
    FreeImage();
    mProp = SnrLayerProp{};
    mProp.changed = 1;
}

CDIBSnrAction* CDIBSnrLayer::Action() const {
    // Action numbers are 1-based: action 1 is mpActions[0] and action 256 is mpActions[255]. A
    // value of 0, a value past kActionCount or a missing table gives null.
    if (!mpActions || mProp.action < 1 || mProp.action > kActionCount) return nullptr;
    return mpActions[mProp.action - 1];
}

// A movie layer counts as changed in every frame, so a page that holds one is recomposed each
// frame.
void CDIBSnrLayer::Move() {
    PK_TRACE();
    if (IsMovie()) {
        mProp.changed = 1;
        return;
    }
    const CDIBSnrAction* action = Action();
    // This overwrites the flags that this frame's setters raised, which is why the page must read
    // IsChanged before calling Move.
    mProp.changed = action && action->IsChanged() ? 1 : 0;
}

SceneVertex CDIBSnrLayer::MakeRecord(int32_t x, int32_t y, int32_t z, int32_t width, int32_t height,
                                     const CDIBImage* picture, uint32_t color) {
    SceneVertex record;
    // The sum is done in 64 bits and then saturated, so a huge x plus a wide picture clamps
    // instead of wrapping. For example, x 10 and width 100 give right 109, the last pixel counted
    // inclusively.
    const int32_t right = SaturateToInt(int64_t{x} + width - 1);
    const int32_t bottom = SaturateToInt(int64_t{y} + height - 1);
    record.dst[0] = {x, y, z};
    record.dst[1] = {right, y, z};
    record.dst[2] = {right, bottom, z};
    record.dst[3] = {x, bottom, z};
    // The source corners cover the whole picture inclusively, so a 64 × 32 picture maps (0,0) to
    // (63,31). `picture` must not be null.
    const int32_t sr = picture->GetWidth() - 1;
    const int32_t sb = picture->GetHeight() - 1;
    record.src[0] = {0, 0};
    record.src[1] = {sr, 0};
    record.src[2] = {sr, sb};
    record.src[3] = {0, sb};
    record.color = color;
    return record;
}

bool CDIBSnrLayer::ToDrawRecord(const SceneVertex& record, DIBVERTEX& out) {
    // If any corner coordinate falls outside ±16383, the whole record is rejected, never clipped
    // or narrowed into a wrapped value.
    const auto inRange = [](int32_t v) { return v >= -kDrawLimit && v <= kDrawLimit; };
    for (int i = 0; i < 4; ++i) {
        const SceneVertex::Corner& c = record.dst[i];
        const SceneVertex::SourceCorner& s = record.src[i];
        if (!inRange(c.x) || !inRange(c.y) || !inRange(c.z) || !inRange(s.sx) || !inRange(s.sy)) return false;
        out.dst[i] = {static_cast<int16_t>(c.x), static_cast<int16_t>(c.y), static_cast<int16_t>(c.z)};
        out.src[i] = {static_cast<int16_t>(s.sx), static_cast<int16_t>(s.sy)};
    }
    out.color = record.color;
    return true;
}

void CDIBSnrLayer::DrawRecord(CDIBImage* picture, CDIBImage* dst, const SceneVertex& placed, bool blend, bool anti) {
    DIBVERTEX record;
    // A null image or an out-of-range record just draws nothing, and no error reaches the caller.
    if (!picture || !dst || !ToDrawRecord(placed, record)) return;
    // Smoothing belongs to blended drawing only.
    if (blend) picture->StretchBltBlend(dst, record, anti);
    else if (record.color == 0xFFFFFFFFu) picture->StretchBltCopy(dst, record, false);
    else picture->StretchBltFast(dst, record, false);
}

void CDIBSnrLayer::Draw(CDIBImage* dst, CDIBCamera* camera) {
    PK_TRACE();
    CDIBSprite* picture = mProp.image;
    if (!picture || !dst) return;
    // The camera receives this layer's flags and rates before either drawing path runs.
    if (camera) camera->SetLayerState(mProp.camera != 0, mProp.billboard != 0, mProp.xyRate, mProp.wRate);
    // A base size of 0 falls back to the picture's own size for that axis. For example, a base of
    // 0 × 200 on a 320 × 240 picture draws 320 × 200.
    const int32_t width = mProp.baseWidth != 0 ? mProp.baseWidth : picture->GetWidth();
    const int32_t height = mProp.baseHeight != 0 ? mProp.baseHeight : picture->GetHeight();

    // With any nonzero action the action does all the drawing. A number with no action in the
    // table draws nothing and does not fall back to the plain path.
    if (mProp.action != 0) {
        CDIBSnrAction* action = Action();
        if (!action) return;
        SnrActionDrawRequest request;
        request.dst = dst;
        request.x = mProp.x;
        request.y = mProp.y;
        request.z = mProp.z;
        request.picture = picture;
        request.width = width;
        request.height = height;
        request.color = mProp.color;
        request.blend = mProp.blend;
        request.anti = mProp.anti;
        request.camera = camera;
        action->Draw(request);
        return;
    }

    SceneVertex record = MakeRecord(mProp.x, mProp.y, mProp.z, width, height, picture, mProp.color);
    // If the camera rejects the record, the layer is skipped for this frame.
    if (camera && !camera->Transform(&record, 1)) return;
    DrawRecord(picture, dst, record, mProp.blend != 0, mProp.anti != 0);
}

bool CDIBSnrLayer::SetImage(const char* name) {
    PK_TRACE();
    FreeImage();
    // Whatever the outcome, what the layer showed has gone.
    mProp.changed = 1;
    // A null name only clears the picture and counts as success. An empty name, or a missing
    // cache, fails and leaves the layer empty.
    if (!name) return true;
    CSpriteCache* cache = Cache();
    if (!cache || name[0] == 0) return false;
    mProp.image = cache->Read(name);
    return mProp.image != nullptr;
}

void CDIBSnrLayer::SetPos(int32_t x, int32_t y, int32_t z) {
    mProp.x = x;
    mProp.y = y;
    mProp.z = z;
    mProp.changed = 1;
}

void CDIBSnrLayer::SetBaseSize(int32_t width, int32_t height) {
    mProp.baseWidth = width;
    mProp.baseHeight = height;
    mProp.changed = 1;
}

uint32_t CDIBSnrLayer::SetColor(int32_t alpha, int32_t red, int32_t green, int32_t blue) {
    // For example, (128, 300, -1, 64) gives 0x80FF0040.
    mProp.color = Clamp255(alpha) << 24 | Clamp255(red) << 16 | Clamp255(green) << 8 | Clamp255(blue);
    mProp.changed = 1;
    return mProp.color;
}

void CDIBSnrLayer::SetBlend(uint8_t blend) {
    mProp.blend = blend;
    mProp.changed = 1;
}

void CDIBSnrLayer::SetAnti(uint8_t anti) {
    mProp.anti = anti;
    mProp.changed = 1;
}

void CDIBSnrLayer::SetAction(int32_t action) {
    mProp.action = action;
    mProp.changed = 1;
}

void CDIBSnrLayer::SetCameraState(uint8_t camera, uint8_t billboard, float xyRate, float wRate) {
    mProp.camera = camera;
    mProp.billboard = billboard;
    mProp.xyRate = xyRate;
    mProp.wRate = wRate;
    mProp.changed = 1;
}

const char* CDIBSnrLayer::GetImageName() const {
    // It returns an empty string rather than null, so Save can copy the result without checking.
    if (!mProp.image) return "";
    if (const CSpriteCache* cache = Cache()) {
        // The cache key is used first because Load reads the picture back under that name; the
        // sprite's own name is the fallback.
        if (const char* key = cache->GetDataID(mProp.image)) return key;
    }
    return mProp.image->GetName();
}

bool CDIBSnrLayer::IsMovie() const {
    // A movie is recognised by the sprite's kind name, whereas IsMovieName judges only a file
    // name.
    return mProp.image && std::strcmp(mProp.image->GetKindName(), "CDIBMovie") == 0;
}

bool CDIBSnrLayer::IsMovieName(const char* name) { return CSpriteCache::IsMovieName(name); }

template <class IO, class Prop>
bool CDIBSnrLayer::Fields(IO& io, Prop& prop, char (&name)[kNameField]) {
    // Prop is const when saving and writable when loading, and the order of the fields here is the
    // record layout.
    io.Field(prop.changed);
    io.Chars(name);
    // The name decides the record's size, so that a snapshot reads back the
    // same way whether or not the movie could be opened; loading reads past
    // the movie's fields.
    if (IsMovieName(name)) {
        // The movie fields are written from fixed values and read into locals that are then
        // dropped, so no saved rate or pause state reaches the layer.
        float rate = kMovieRate;
        uint8_t paused = kMoviePaused;
        io.Field(rate);
        io.Field(paused);
    }
    io.Field(prop.x);
    io.Field(prop.y);
    io.Field(prop.z);
    io.Field(prop.baseWidth);
    io.Field(prop.baseHeight);
    io.Field(prop.color);
    io.Field(prop.blend);
    io.Field(prop.anti);
    io.Field(prop.action);
    io.Field(prop.camera);
    io.Field(prop.billboard);
    io.Field(prop.xyRate);
    io.Field(prop.wRate);
    return io.Ok();
}

uint8_t* CDIBSnrLayer::Save(uint8_t* dest, size_t room) const {
    PK_TRACE();
    char name[kNameField];
    // The cache name is copied into the fixed-size name field and cut to fit.
    platform::SjisCopyCut(name, sizeof name, GetImageName());
    RecordWriter w(dest, room);
    return Fields(w, mProp, name) ? w.End() : nullptr;
}

const uint8_t* CDIBSnrLayer::Load(const uint8_t* src, size_t size) {
    PK_TRACE();
    RecordReader r(src, size);
    SnrLayerProp prop;
    char raw[kNameField];
    // An action outside 0 to 256 rejects the record before the layer is touched.
    if (!Fields(r, prop, raw) || prop.action < 0 || prop.action > kActionCount) return nullptr;
    // A rate that is not finite would project the layer to NaN.
    if (!std::isfinite(prop.xyRate) || !std::isfinite(prop.wRate)) return nullptr;
    // The name comes from a save file: the reader cut it to 63 bytes, which may split a character.
    char name[kNameField];
    platform::SjisCopyCut(name, sizeof name, raw);

    // A layer is loaded in its default state; a picture it still held is returned all the same.
    FreeImage();
    // Failing records return before this point, so a rejected record leaves the layer as it was.
    // The image field of the local copy is null here.
    mProp = prop;
    CSpriteCache* cache = Cache();
    // If the picture cannot be read, the layer stays empty but the load still succeeds with its
    // other properties.
    if (name[0] != 0 && cache) mProp.image = cache->Read(name);
    return r.End();
}
