#pragma once
// The screen manager: the screen on display, the screen about to replace it,
// and a stack of screens set aside to be returned to. Every change of screen
// goes through it: a transition from a picture of the old screen to a
// picture of the new one, optionally through black in two halves, and
// optionally a change of music on the way.

#include <cstdint>
#include <vector>

#include "transition/EffectParam.h"

class CDIBBaseScreen;
class CDIBImage;
class CDIBOverlap;

// The music change that may accompany a change of screen.
struct BGMChangeParam {
    enum : uint32_t {
        kPlay = 1u << 0,     // play the named music
        kFadeOut = 1u << 1,  // fade out the playing music first
        kRestart = 1u << 2,  // restart the named music even if it is already playing
    };
    char name[256] = {};
    uint32_t flags = 0;
    int32_t wait = 0;     // ms before the change begins
    int32_t fadeIn = 0;   // ms
    int32_t fadeOut = 0;  // ms
};

class CRootFlow {
public:
    static constexpr int32_t kStackSize = 256;

    CRootFlow() = default;
    virtual ~CRootFlow();
    CRootFlow(const CRootFlow&) = delete;
    CRootFlow& operator=(const CRootFlow&) = delete;

    // Proves that the scenario data can be read and creates the transition
    // images. False after an error box.
    virtual bool Initialize();
    // Deletes every screen and image the flow holds.
    virtual void Release();
    // Once per running frame: the current screen, or the running change.
    void Move();
    // Draws the current screen or the running transition into `target`.
    void Draw(CDIBImage* target);
    // Changes to `next` (owned by the flow from this call on; null ends the
    // game after the transition). `keepCurrent` sets the current screen aside
    // on the stack. Ignored (and `next` deleted) while a change is running.
    void ChangeScreen(const EffectParam& effect, const EffectParam* deferred, const BGMChangeParam* music,
                      CDIBBaseScreen* next, bool keepCurrent);
    // Returns to the screen `count` places down the stack, deleting the ones above it.
    void ReturnScreen(const EffectParam& effect, const EffectParam* deferred, const BGMChangeParam* music,
                      int32_t count);

    CDIBBaseScreen* GetCurrentScreen() const { return mpCurrent; }
    CDIBBaseScreen* GetNextScreen() const { return mpNext; }
    // A change of screen is running (transition and/or music).
    bool IsChanging() const { return mChanging; }
    int32_t GetStackCount() const { return mStackCount; }
    CDIBBaseScreen* GetStackScreen(int32_t i) const { return i >= 0 && i < mStackCount ? mpStack[i] : nullptr; }
    int32_t GetMusicState() const { return mMusicState; }
    bool IsMusicPending() const { return mMusicPending; }
    bool IsTransitionActive() const;

private:
    void StartChange(const EffectParam& effect, const EffectParam* deferred, const BGMChangeParam* music);
    void StartTransition(const EffectParam& effect);
    // Runs the music state machine once; false while the change must wait for the music.
    bool MoveMusic();
    // Deletes a screen at the start of the next Move: the screen's own code
    // may still be running when it is dropped.
    void Discard(CDIBBaseScreen* screen);
    void DeleteDiscarded();

    CDIBBaseScreen* mpCurrent = nullptr;
    CDIBBaseScreen* mpNext = nullptr;
    bool mKeepCurrent = false;
    CDIBBaseScreen* mpStack[kStackSize] = {};
    int32_t mStackCount = 0;
    CDIBImage* mpBackImage = nullptr;
    CDIBOverlap* mpOverlap = nullptr;
    CDIBImage* mpOVImage[2] = {};
    bool mDeferred = false;
    uint32_t mFillColor = 0xFF000000u;
    EffectParam mDeferredEffect;
    bool mMusicPending = false;
    BGMChangeParam mMusic;
    int32_t mMusicWait = 0;
    bool mSkip = false;
    int32_t mMusicState = 0;
    bool mChanging = false;   // a change was started and has not completed
    bool mReturning = false;  // the running change brings back a stacked screen
    std::vector<CDIBBaseScreen*> mDiscarded;
};
