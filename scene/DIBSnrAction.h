#pragma once
// CDIBSnrAction: an animation of the way a layer (or the whole page on
// display) draws its picture. The compositor owns 256 of them, numbered
// 1-256; ACTMAKE defines one from a parameter block, ACTPLAY and ACTSTOP
// start and stop it, and a layer that names it hands its drawing to it.
//
// Five kinds exist: 2DRot (spin about the centre), Scroll (a path, straight
// or smooth), Raster (a sine wave over a 50 × 50 grid that fades in and out),
// Rain (particles of a second picture falling in front of and behind the
// picture) and Fire (the fire effect behind or in front of the picture).
// Quads are placed in 32 bits and culled where 16 bits would wrap them; the
// grid, its records, the mask and the particle arrays belong to the setup,
// so no frame allocates.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "scene/DIBCamera.h"

struct DIBVERTEX;

class CDIBImage;
class CDIBSprite;
class CDIBFireEx;

enum ESnrActionKind : int32_t {
    kActionNone = 0,
    kAction2DRot = 1,
    kActionScroll = 2,
    kActionRaster = 3,
    kActionRain = 4,
    kActionFire = 5,
};

// The parameter block handed to Setup: the kind, then the kind's fields at
// fixed offsets; the rest is zero.
struct SnrActionParam {
    static constexpr int32_t kSize = 208;
    static constexpr int32_t kKeys = 16;

    // Offsets of the fields within the block.
    enum Offset : int32_t {
        kKind = 0,
        kRotPeriod = 4, kRotTurns = 8, kRotDirection = 12,
        kScrollPeriod = 4, kScrollLoop = 8, kScrollSmooth = 9, kScrollCount = 12,
        kScrollX = 16, kScrollY = 80, kScrollZ = 144,
        kRasterFadeIn = 4, kRasterFadeOut = 8, kRasterPeriod = 12, kRasterAmplitude = 16, kRasterMode = 20,
        kRainFall = 4, kRainCount = 8, kRainSway = 12, kRainWind = 16, kRainName = 20,
        kFireIntensity = 4, kFireCentre = 8, kFireWidth = 12, kFireFront = 16,
    };
    static constexpr int32_t kRainNameSize = kSize - kRainName;

    uint8_t data[kSize] = {};

    int32_t Int(int32_t offset) const {
        int32_t v = 0;
        if (offset >= 0 && offset + 4 <= kSize) std::memcpy(&v, data + offset, 4);
        return v;
    }
    void SetInt(int32_t offset, int32_t v) {
        if (offset >= 0 && offset + 4 <= kSize) std::memcpy(data + offset, &v, 4);
    }
    void SetByte(int32_t offset, uint8_t v) {
        if (offset >= 0 && offset < kSize) data[offset] = v;
    }
    int32_t Kind() const { return Int(kKind); }
    // The Rain particle picture's name, cut to fit and NUL-terminated.
    void SetRainName(const char* name);
    const char* RainName() const { return reinterpret_cast<const char*>(data + kRainName); }
};

// What a layer hands to its action to draw: where, the picture and its
// displayed size, and the layer's look.
struct SnrActionDrawRequest {
    CDIBImage* dst = nullptr;
    int32_t x = 0, y = 0, z = 0;
    CDIBImage* picture = nullptr;
    int32_t width = 0, height = 0;  // already resolved from the layer's base size
    uint32_t color = 0xFFFFFFFFu;
    uint8_t blend = 0;
    uint8_t anti = 0;
    CDIBCamera* camera = nullptr;
};

class CDIBSnrAction {
public:
    static constexpr size_t kRainNameField = 64;
    // The limits of the values the kinds divide by or loop over.
    static constexpr int32_t kMaxPeriod = (1 << 30) - 1;
    static constexpr int32_t kMaxRainCount = 2000;
    static constexpr int32_t kMaxFireIntensity = 1000000;
    static constexpr int32_t kGrid = 51;  // Raster grid points per row and column

    // Checks a parameter block of `kind` (its own kind when -1): 0 when the
    // kind can run with it, otherwise the ACTMAKE parameter (numbered as in
    // the script, the action number being 1) that it cannot run with; -1
    // when the kind or Scroll's point count is impossible. ACTMAKE and Load
    // share it.
    static int32_t CheckParam(const SnrActionParam& param, int32_t kind = -1);

    CDIBSnrAction() = default;
    virtual ~CDIBSnrAction();
    CDIBSnrAction(const CDIBSnrAction&) = delete;
    CDIBSnrAction& operator=(const CDIBSnrAction&) = delete;

    // Always true.
    virtual bool Initialize();
    // Returns what the kind holds and zeroes every field: no kind, inactive.
    virtual void Release();
    // Writes the save record into `room` bytes at `dest`: the address after
    // it, or null when it does not fit.
    virtual uint8_t* Save(uint8_t* dest, size_t room) const;
    // Reads a save record from `size` bytes at `src` in place of the current
    // definition: the address after it, or null when it is cut short or
    // names no kind.
    virtual const uint8_t* Load(const uint8_t* src, size_t size);
    // Defines the action from the block; false (leaving it undefined) when
    // the kind is unknown or its setup fails (Rain: the particle picture cannot be read).
    virtual bool Setup(const SnrActionParam& param);
    virtual void Play();
    virtual void Stop();
    // Once per frame, by the frame's action step; an inactive action is not
    // moved and keeps the changed flag of its last move.
    virtual void Move(bool skip);
    // Draws the request's picture through the action; an undefined action draws nothing.
    virtual void Draw(const SnrActionDrawRequest& request);

    bool IsSetup() const { return mKind != kActionNone; }
    bool IsActive() const { return mActive != 0; }
    bool IsChanged() const { return mChanged != 0; }
    bool IsPlaying() const { return mPlaying != 0; }
    bool IsStarted() const { return mStarted != 0; }
    bool IsStopped() const { return mStopped != 0; }
    int32_t GetKind() const { return mKind; }
    const SnrActionParam& GetParam() const { return mParam; }
    const CDIBSprite* GetRainPicture() const { return mpRainPicture; }

    // The size of the save record of an action of `kind`.
    static size_t RecordSize(int32_t kind);

    // The kinds' own operations.
    virtual bool Setup2DRot();
    virtual void Release2DRot();
    virtual void Move2DRot(int32_t step);
    virtual void Draw2DRot(const SnrActionDrawRequest& request);
    virtual bool SetupScroll();
    virtual void ReleaseScroll();
    virtual void MoveScroll(int32_t step);
    virtual void DrawScroll(const SnrActionDrawRequest& request);
    virtual bool SetupRaster();
    virtual void ReleaseRaster();
    virtual void MoveRaster(int32_t step);
    virtual void DrawRaster(const SnrActionDrawRequest& request);
    // A stretched blend that blends each destination pixel at most once per
    // frame (through the mask); the right column and bottom row are left out.
    virtual void BltRaster(const SnrActionDrawRequest& request, const DIBVERTEX& record);
    virtual bool SetupRain();
    virtual void ReleaseRain();
    virtual void MoveRain(int32_t step);
    virtual void DrawRain(const SnrActionDrawRequest& request);
    virtual bool SetupFire();
    virtual void ReleaseFire();
    virtual void MoveFire(int32_t step);
    virtual void DrawFire(const SnrActionDrawRequest& request);

    // Kind state, for the tests.
    int32_t GetRotTime() const { return mRotTime; }
    int32_t GetRotTurns() const { return mRotTurns; }
    int32_t GetScrollTime() const { return mScrollTime; }
    int32_t GetRasterPhase() const { return mRasterPhase; }
    int32_t GetRasterFadeIn() const { return mRasterFadeIn; }
    int32_t GetRasterFadeOut() const { return mRasterFadeOut; }
    // Raster grid point (row, column) of the last draw: x, y, u, v.
    const int32_t* GetRasterPoint(int32_t row, int32_t column) const;
    int32_t GetRainCount() const { return static_cast<int32_t>(mRain.size()); }
    struct RainParticle {
        int32_t x, y, z, time;
        float angle, scale;
    };
    const RainParticle* GetRainParticle(int32_t i) const;
    // The particle record of the last draw (placed and projected).
    const SceneVertex* GetRainRecord(int32_t i) const;
    const CDIBFireEx* GetFire() const { return mpFire; }

private:
    // Reads the Rain particle picture named in the block.
    bool ReadRainPicture();
    // The part of every move but Raster's: changed := 0, started or stopped.
    void MovePrologue();
    // Draws the request's picture as the layer would, at (x, y, z), through the camera.
    void DrawPlain(const SnrActionDrawRequest& request, int32_t x, int32_t y, int32_t z);
    // Places a new Rain particle; the first seeding spreads the start times over the fall time.
    void SeedRain(int32_t i, bool first);
    // Sorts mRainOrder[0, n) by the depth of corner 0, stable.
    void SortRain(int32_t n);

    uint8_t mActive = 0;
    uint8_t mPlaying = 0;
    int32_t mKind = kActionNone;
    uint8_t mChanged = 0;
    uint8_t mStarted = 0;
    uint8_t mStopped = 0;
    uint8_t mSkip = 0;
    SnrActionParam mParam;

    // Kind state that the save record carries.
    int32_t mRotTime = 0, mRotTurns = 0;                          // 2DRot
    int32_t mScrollTime = 0;                                      // Scroll
    int32_t mRasterPhase = 0, mRasterFadeIn = 0, mRasterFadeOut = 0;  // Raster
    int32_t mRainReserved = 0;                                    // Rain: always 0
    CDIBSprite* mpRainPicture = nullptr;                          // Rain, from the sprite cache

    // Owned by the setup, reused every frame.
    int64_t mRasterPeriod2 = 0;             // the doubled wave period
    std::vector<int32_t> mGrid;             // 51 × 51 points of x, y, u, v
    std::vector<SceneVertex> mCells;        // 2500 cell records
    std::vector<uint8_t> mCellDrawn;        // per cell: not culled
    std::vector<uint8_t> mMask;             // one byte per destination pixel
    int32_t mMaskWidth = 0, mMaskHeight = 0;
    std::vector<RainParticle> mRain;
    std::vector<SceneVertex> mRainRecords;
    std::vector<uint8_t> mRainDrawn;
    std::vector<int32_t> mRainOrder, mRainSortTmp;
    CDIBFireEx* mpFire = nullptr;  // Fire
};
