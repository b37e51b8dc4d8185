#pragma once
// CDIBSnrAction: an animation of the way a layer (or the whole page on
// display) draws its picture. The compositor owns 256 of them, numbered
// 1-256; ACTMAKE defines one from a parameter block, ACTPLAY and ACTSTOP
// start and stop it, and a layer that names it hands its drawing to it.
//
// Five kinds exist: 2DRot, Scroll, Raster, Rain and Fire. This version keeps
// the definition, the play state and the save record of every kind (and the
// particle picture of Rain), but draws the picture as the layer itself would:
// the kinds' motion comes later behind the same operations.

#include <cstddef>
#include <cstdint>
#include <cstring>

class CDIBImage;
class CDIBSprite;
class CDIBCamera;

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
    // Once per frame; an inactive action is not moved.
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

private:
    // Reads the Rain particle picture named in the block.
    bool ReadRainPicture();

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
};
