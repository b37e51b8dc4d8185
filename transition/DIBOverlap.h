#pragma once
// Runs one timed transition from a "from" image to a "to" image and draws
// each frame of it into a target image. Every kind has its own Init, Draw
// and Release; the engine dispatches on the kind. A transition the engine
// cannot run as asked is refused as a cut: a Blt of duration 0 that shows
// the to image and ends at the next Move, so the owner still sees it end.

#include <cstdint>
#include <vector>

#include "graphics/image/DIBImage.h"
#include "transition/EffectParam.h"
#include "transition/OverlapGeometry.h"

class CDIBImage;
class CDIBSprite;
class CDIBFire;
class CDIBWater;

class CDIBOverlap {
public:
    CDIBOverlap() = default;
    virtual ~CDIBOverlap();
    CDIBOverlap(const CDIBOverlap&) = delete;
    CDIBOverlap& operator=(const CDIBOverlap&) = delete;

    // Frees the running kind's data; the engine is idle (kind 0) afterwards.
    virtual void Release();
    // Starts the transition the record describes, releasing a running one
    // first; a record of kind 0 (or an unknown kind) starts nothing.
    void InitEffect(CDIBImage* from, CDIBImage* to, const EffectParam& param);
    // Advances by the frame's effect step; ends one frame after reaching the duration.
    void Move(int32_t effectStep);
    // Draws the current frame into `target`, clipped to the area it shares with the images.
    void Draw(CDIBImage* target);

    bool IsActive() const { return mActive; }
    // Ends the running transition at the next Move.
    void SetFinishNow() { mFinishNow = true; }
    int32_t GetKind() const { return mKind; }
    int32_t GetElapsed() const { return mElapsed; }
    int32_t GetDuration() const { return mDuration; }
    // The mask dissolve's mixed image or the wipe's stretched shape; null for other kinds.
    const CDIBImage* GetWorkImage() const { return mpWork; }
    // Fire and Water: the new image's record while it is drawn; null before.
    const DIBVERTEX* GetNewVertex() const { return mNewShown ? &mNewVertex : nullptr; }

    // Record layout of the mask dissolve and the shape wipe (byte offsets after the kind).
    static constexpr int32_t kVariantOffset = 4;
    static constexpr int32_t kFileOffset = 8;
    static constexpr int32_t kSoftWidthOffset = kFileOffset + EffectParam::kNameSize;
    // The size the geometric kinds' constants assume; other images are refused as a cut.
    static constexpr int32_t kScreenWidth = 800, kScreenHeight = 600;
    // Glass's pieces as the last Move placed them (empty for other kinds).
    const std::vector<overlap::GlassPiece>& GetGlassPieces() const { return mPieces; }
    // Blur's trail images (null for other kinds); `i` is 0 or 1.
    const CDIBImage* GetTrail(int32_t i) const { return i == 0 || i == 1 ? mpTrail[i] : nullptr; }

private:
    using InitFn = bool (CDIBOverlap::*)(const EffectParam& param);
    using DrawFn = void (CDIBOverlap::*)(CDIBImage* target);
    using ReleaseFn = void (CDIBOverlap::*)();
    struct KindOps {
        InitFn init;
        DrawFn draw;
        ReleaseFn release;
    };
    // The operations of kind 1..15.
    static const KindOps& Ops(int32_t kind);

    void Start(CDIBImage* from, CDIBImage* to, int32_t kind, int32_t duration);
    // Starts the cut that stands for a transition that cannot run.
    void Refuse(CDIBImage* from, CDIBImage* to);
    // Loads the picture named in the record's file field through the sprite
    // cache; null (after the read error box) when it cannot be read.
    CDIBSprite* LoadPicture(const EffectParam& param, int32_t offset = kFileOffset);
    // Returns a picture to the sprite cache.
    static void FreePicture(CDIBSprite*& picture);
    // Whether `picture` covers the images.
    bool Covers(const CDIBImage* picture) const;
    // The area the target shares with the images.
    int32_t ClipWidth(const CDIBImage* target) const;
    int32_t ClipHeight(const CDIBImage* target) const;
    // Progress elapsed × scale / duration, computed in 64 bits.
    int64_t Progress(int64_t scale) const;
    void CopyTo(CDIBImage* target);
    // The Fade of `from` to `to` at weight a (a ≥ 255: a copy of `to`).
    void DrawFadeOf(CDIBImage* target, CDIBImage* from, CDIBImage* to, uint32_t a);

    bool InitBlt(const EffectParam& param);
    bool InitFade(const EffectParam& param);
    bool InitAlpha(const EffectParam& param);
    bool InitWipe(const EffectParam& param);
    bool InitRotate(const EffectParam& param);
    bool InitLensFlare(const EffectParam& param);
    bool InitTwist(const EffectParam& param);
    bool InitBound(const EffectParam& param);
    bool InitKacchin(const EffectParam& param);
    bool InitGlass(const EffectParam& param);
    bool InitFire(const EffectParam& param);
    bool InitWater(const EffectParam& param);
    bool InitFilm(const EffectParam& param);
    bool InitRotDoor(const EffectParam& param);
    bool InitBlur(const EffectParam& param);

    void DrawBlt(CDIBImage* target);
    void DrawFade(CDIBImage* target);
    void DrawAlpha(CDIBImage* target);
    void DrawWipe(CDIBImage* target);
    void DrawRotate(CDIBImage* target);
    void DrawLensFlare(CDIBImage* target);
    void DrawTwist(CDIBImage* target);
    void DrawBound(CDIBImage* target);
    void DrawKacchin(CDIBImage* target);
    void DrawGlass(CDIBImage* target);
    void DrawFire(CDIBImage* target);
    void DrawWater(CDIBImage* target);
    void DrawFilm(CDIBImage* target);
    void DrawRotDoor(CDIBImage* target);
    void DrawBlur(CDIBImage* target);

    void ReleaseBlt();
    void ReleaseFade();
    void ReleaseAlpha();
    void ReleaseWipe();
    void ReleaseRotate();
    void ReleaseLensFlare();
    void ReleaseTwist();
    void ReleaseBound();
    void ReleaseKacchin();
    void ReleaseGlass();
    void ReleaseFire();
    void ReleaseWater();
    void ReleaseFilm();
    void ReleaseRotDoor();
    void ReleaseBlur();

    // The kinds that animate state of their own, after elapsed has moved.
    void MoveGlass();
    void MoveRotDoor();
    void MoveBlur();
    // Whether both images have the size the geometric kinds assume.
    bool IsScreenSized() const;
    // p = elapsed / duration.
    float Phase() const;
    // Where a geometric kind draws: the target itself, or a work image of
    // the images' size holding the target's common area when the target has
    // another size (FinishTarget copies that area back).
    CDIBImage* BeginTarget(CDIBImage* target);
    void FinishTarget(CDIBImage* target, CDIBImage* drawn);
    // Frees the geometric kinds' data (every one of their releases).
    void ReleaseGeometric();
    // The fire and the water advance their own animation after the elapsed time.
    void MoveFire(int32_t effectStep);
    void MoveWater(int32_t effectStep);
    // The progress elapsed / duration as a fraction.
    double Fraction() const;
    // Fire and Water: blends the new image through its record once it shows.
    void DrawNew(CDIBImage* target);

    bool mActive = false;
    CDIBImage* mpFrom = nullptr;
    CDIBImage* mpTo = nullptr;
    int32_t mKind = 0;
    int32_t mElapsed = 0;
    int32_t mDuration = 0;
    bool mFinishNow = false;

    // Kind data, zeroed by every kind's release.
    int32_t mVariant = 0;
    int32_t mSoftWidth = 0;
    CDIBSprite* mpMask = nullptr;  // the dissolve's mask or the wipe's shape, lent by the sprite cache
    CDIBImage* mpWork = nullptr;   // the dissolve's mixed image or the wipe's stretched shape
    std::vector<int32_t> mWeights;  // the soft edge's weight of each mask value, per frame
    std::vector<int32_t> mColumns;  // the wipe's shape column of each target column (-1 outside), per frame

    // Geometric kinds' data, made at init and freed by their release.
    int32_t mParams[4] = {};                   // the integer parameters after the duration (and file)
    float mCornerAngles[4] = {};               // Rotate: the screen corners' angles around the centre
    CDIBSprite* mpFlare = nullptr;             // LensFlare: glow and discs, lent by the sprite cache
    std::vector<overlap::GlassPiece> mPieces;  // Glass
    DIBVERTEX mFace = {};                      // RotDoor: the face as placed
    bool mFaceShown = false;                   // RotDoor: false when the face left the drawable range
    CDIBImage* mpFace = nullptr;               // RotDoor: the image on the face
    CDIBImage* mpTrail[2] = {};                // Blur: the trail images
    int32_t mTrailCurrent = 0;                 // Blur: which trail is current
    DIBVERTEX mToVertex = {};                  // Blur: the new image's record
    CDIBImage* mpClipped = nullptr;            // the work image of BeginTarget
    CDIBFire* mpFire = nullptr;     // the Fire transition's flames
    CDIBWater* mpWater = nullptr;   // the Water transition's rippling old image
    DIBVERTEX mNewVertex = {};      // Fire and Water: the new image's record, drawn while mNewShown
    bool mNewShown = false;
};
