#pragma once
// The base of every full-screen screen: a background image, the image the
// screen is composed in (whose region collects what changed this frame),
// the per-frame redraw of only the changed parts, and the hooks the root
// flow calls around a change of screen.

#include "ui/BaseGame.h"

class CDIBImage;
struct EffectParam;

class CDIBBaseScreen : public CBaseGame {
public:
    explicit CDIBBaseScreen(CBaseGame* parent) : CBaseGame(parent) {}
    ~CDIBBaseScreen() override;

    bool Initialize() override;
    void Release() override;
    // Clears the draw image's region and moves every control.
    void Move() override;
    // Copies this frame's update list (or, before the first, the whole picture) into `target`.
    void Draw(CDIBImage* target) override;
    // The complete picture: the background and every shown control.
    void CopyImage(CDIBImage* target) override;

    // This screen's own entrance transition; none at this level.
    virtual EffectParam* GetCallEffectParam(EffectParam* param);
    // The root flow is about to capture this screen's picture for a transition.
    virtual void OnChangeScreen1st() {}
    // The transition ended and this screen is current.
    virtual void OnChangeScreen2nd() {}
    // Redraws what changed into the draw image and reports it to the screen buffer.
    virtual void Update();

    CDIBImage* GetBackImage() const { return mpBackImage; }
    CDIBImage* GetDrawImage() const { return mpDrawImage; }

protected:
    CDIBImage* mpBackImage = nullptr;
    CDIBImage* mpDrawImage = nullptr;
};
