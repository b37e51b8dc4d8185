/*
 * Owns two page images, each with sixteen layers and a camera, plus a table of 256 actions that
 * both pages' layers share and the transition engine. Each frame, Move advances cameras, actions
 * and layers, then recomposes only the pages whose camera or layers changed. It then either steps
 * the transition, swapping the display page when it ends, or marks the screen dirty when the
 * visible picture changed. Draw and Blt copy the page on display, unless a running transition or a
 * screen action paints the whole target. A non-null mpOverlap marks a fully built compositor, so
 * the entry points test it first. Save and Load chain the sub-records in one fixed order.
 */
#include "scene/DIBSnrVVram.h"

#include "base/MainWindow.h"
#include "base/Record.h"
#include "base/Trace.h"
#include "graphics/image/DIBImage.h"
#include "graphics/sprite/DIBSprite.h"
#include "present/DIBScreenBuffer.h"
#include "scene/DIBCamera.h"
#include "scene/DIBSnrAction.h"
#include "scene/DIBSnrLayer.h"
#include "transition/DIBOverlap.h"

namespace {

// The debug monitor names a page by these flags: the page on display, the prepared page.
constexpr int32_t kFlagDisplay = 0;
// The debug calls use the same values to pick a page: 0 selects the layers on display and any
// other value the prepared layers.
constexpr int32_t kFlagPrepared = 1;

}  // namespace

CDIBSnrVVram::CDIBSnrVVram() = default;

// The qualified call names this class's Release; during destruction a derived override would not
// run anyway.
CDIBSnrVVram::~CDIBSnrVVram() { CDIBSnrVVram::Release(); }

bool CDIBSnrVVram::Initialize() {
    PK_TRACE();
    // Clearing first lets Initialize be called again on a compositor that already exists.
    Release();
    if (!Create()) {
        // Half a compositor is never moved or drawn: it is all or nothing.
        Release();
        return false;
    }
    // After a rebuild, page 0 is on display, there is no screen action and the compose count
    // restarts at zero.
    mDisplay = 0;
    mScreenAction = 0;
    mScreenActionChanged = 0;
    mComposeCount = 0;
    // Both pages' layers are reported to the debug monitor with their default properties.
    for (int32_t page : {kFlagDisplay, kFlagPrepared}) {
        for (int32_t i = 0; i < kLayers; ++i) SendToDebug_LayerInfo(page, i);
    }
    return true;
}

// Each object is stored before it is initialised, so when an initialisation fails Release still
// finds that object and deletes it.
bool CDIBSnrVVram::Create() {
    for (CDIBImage*& page : mpPage) {
        page = new CDIBImage;
        if (!page->Create(kPageWidth, kPageHeight)) return false;
        page->FillFull(0x00000000u);
    }
    for (CDIBSnrAction*& action : mpActions) {
        action = new CDIBSnrAction;
        if (!action->Initialize()) return false;
    }
    for (auto& page : mpLayers) {
        for (CDIBSnrLayer*& layer : page) {
            // Every layer keeps a pointer to the action table itself, so the actions must outlive
            // the layers.
            layer = new CDIBSnrLayer(mpActions);
            if (!layer->Initialize()) return false;
        }
    }
    for (CDIBCamera*& camera : mpCamera) {
        camera = new CDIBCamera;
        if (!camera->Initialize()) return false;
    }
    // Last: its presence tells every other operation that the compositor is whole.
    mpOverlap = new CDIBOverlap;
    return true;
}

void CDIBSnrVVram::Release() {
    PK_TRACE();
    // The overlap goes first, so the compositor counts as incomplete while the rest is torn down.
    delete mpOverlap;
    mpOverlap = nullptr;
    for (CDIBImage*& page : mpPage) {
        delete page;
        page = nullptr;
    }
    // Layers first: they hold the action table.
    for (auto& page : mpLayers) {
        for (CDIBSnrLayer*& layer : page) {
            delete layer;
            layer = nullptr;
        }
    }
    for (CDIBSnrAction*& action : mpActions) {
        delete action;
        action = nullptr;
    }
    for (CDIBCamera*& camera : mpCamera) {
        delete camera;
        camera = nullptr;
    }
}

CDIBSnrAction* CDIBSnrVVram::GetAction(int32_t number) {
    // Numbers are 1-based: number 1 is mpActions[0], while 0 and anything past 256 give null.
    return number >= 1 && number <= kActions ? mpActions[number - 1] : nullptr;
}

void CDIBSnrVVram::SetScreenAction(int32_t number) {
    PK_TRACE();
    // An out-of-range number turns the screen action off instead of failing; for example, 300
    // becomes 0.
    if (number < 0 || number > kActions) number = 0;
    // An action that is not moving reports no change: the new picture would
    // otherwise wait for some other change to reach the screen.
    if (number != mScreenAction) mScreenActionChanged = 1;
    mScreenAction = number;
}

void CDIBSnrVVram::AddDirtyAll() {
    if (CDIBScreenBuffer* screen = gpMainWindow->GetScreenBuffer()) screen->AddDirtyAll();
}

void CDIBSnrVVram::ComposePage(int32_t page) {
    PK_TRACE();
    // `page` must be 0 or 1; Move and Load pass only their loop indices.
    CDIBImage* image = mpPage[page];
    image->FillFull(0x00000000u);
    // Layers draw in index order, so layer 15 ends up on top, and each one draws through its own
    // page's camera.
    for (CDIBSnrLayer* layer : mpLayers[page]) layer->Draw(image, mpCamera[page]);
    ++mComposeCount;
}

int32_t CDIBSnrVVram::Move(bool skip) {
    PK_TRACE();
    if (!mpOverlap) return 0;
    const FrameRecord& frame = gpMainWindow->GetFrame();
    // When the frame's own skip setting is on, skipping is forced whatever the argument says.
    if (frame.skipEffects) skip = true;

    bool changed[kPages] = {};
    const int32_t order[kPages] = {mDisplay, 1 - mDisplay};
    for (int32_t page : order) {
        mpCamera[page]->Move(skip, frame.step);
        // A moving camera is enough on its own to recompose its page.
        if (mpCamera[page]->IsChanged()) changed[page] = true;
    }
    // Actions move before layers, so each layer's Move sees its action's change flag for this
    // frame.
    for (CDIBSnrAction* action : mpActions) action->Move(skip);
    // The flag is read before the layer moves: Move recomputes it for the
    // next frame and would lose what this frame's commands changed.
    for (int32_t page = 0; page < kPages; ++page) {
        for (CDIBSnrLayer* layer : mpLayers[page]) {
            if (layer->IsChanged()) changed[page] = true;
            layer->Move();
        }
    }
    for (int32_t page = 0; page < kPages; ++page) {
        // Composition waits until every layer has moved and happens at most once per page per
        // frame.
        if (changed[page]) ComposePage(page);
    }

    if (mpOverlap->IsActive()) {
        // A skip finishes the transition within this same frame.
        if (skip) mpOverlap->SetFinishNow();
        mpOverlap->Move(frame.effectStep);
        // When the transition has just ended, the outgoing page's layers are reset and the roles
        // swap. The camera of the old display page, which is now the prepared one, is then reset.
        if (!mpOverlap->IsActive()) {
            gpMainWindow->GetMonitor().OnLayOverlap();
            for (CDIBSnrLayer* layer : mpLayers[mDisplay]) layer->SetDefaultProp();
            mDisplay = 1 - mDisplay;
            mpCamera[1 - mDisplay]->Reset();
            // The new prepared page holds the reset layers, so the monitor is sent their defaults.
            for (int32_t i = 0; i < kLayers; ++i) SendToDebug_LayerInfo(kFlagPrepared, i);
        }
        // While a transition runs, the whole screen is repainted every frame.
        AddDirtyAll();
    } else {
        const CDIBSnrAction* screenAction = GetAction(mScreenAction);
        // Otherwise the screen is repainted only when the visible page was recomposed, the screen
        // action was switched, or the running screen action reports a change. A change to the
        // prepared page alone stays off screen.
        if (changed[mDisplay] || mScreenActionChanged || (screenAction && screenAction->IsChanged())) AddDirtyAll();
    }
    // The switch flag lasts exactly one Move.
    mScreenActionChanged = 0;
    return 0;
}

void CDIBSnrVVram::DrawScreenAction(CDIBImage* target) {
    // The target is cleared first, so it ends up black even when there is no action or page.
    target->FillFull(0x00000000u);
    CDIBSnrAction* action = GetAction(mScreenAction);
    CDIBImage* page = GetImage();
    if (!action || !page) return;
    SnrActionDrawRequest request;
    request.dst = target;
    // The whole page on display becomes the action's picture, drawn with a white, untinted colour.
    request.picture = page;
    request.width = page->GetWidth();
    request.height = page->GetHeight();
    request.color = 0xFFFFFFFFu;
    action->Draw(request);
}

bool CDIBSnrVVram::DrawWhole(CDIBImage* target) {
    // A running transition takes precedence over a screen action. Callers check mpOverlap before
    // calling.
    if (mpOverlap->IsActive()) {
        mpOverlap->Draw(target);
        return true;
    }
    if (mScreenAction != 0) {
        DrawScreenAction(target);
        return true;
    }
    return false;
}

void CDIBSnrVVram::Draw(CDIBImage* target, const std::vector<RgnRect>* updates) {
    PK_TRACE();
    // When a transition or screen action has already painted the whole target, the update list is
    // ignored.
    if (!target || !mpOverlap || DrawWhole(target)) return;
    CDIBImage* page = GetImage();
    if (updates) {
        page->CopyRects(target, *updates);
    } else {
        page->Copy(target, 0, 0, 0, 0, page->GetWidth(), page->GetHeight());
    }
}

void CDIBSnrVVram::Blt(CDIBImage* target) {
    PK_TRACE();
    if (!target || !mpOverlap || DrawWhole(target)) return;
    CDIBImage* page = GetImage();
    page->Copy(target, 0, 0, 0, 0, page->GetWidth(), page->GetHeight());
}

void CDIBSnrVVram::SendToDebug_LayerImage(int32_t page, int32_t index) {
    if (!gpMainWindow->GetMonitor().IsLoaded()) return;
    // Any `page` other than 0 selects the prepared page, and an index outside 0 to 15 sends
    // nothing.
    const CDIBSnrLayer* layer = page == kFlagDisplay ? GetLayer(index) : GetPrepLayer(index);
    if (!layer) return;
    CDIBSprite* image = layer->GetProp().image;
    if (image) {
        gpMainWindow->GetMonitor().OnUpdateLayImage(page, index, layer->GetImageName(), image->GetWidth(),
                                                    image->GetHeight(), image->GetPixels());
    } else {
        // An empty layer is reported with an empty name, a size of 0 × 0 and no pixels.
        gpMainWindow->GetMonitor().OnUpdateLayImage(page, index, "", 0, 0, nullptr);
    }
}

void CDIBSnrVVram::SendToDebug_LayerInfo(int32_t page, int32_t index) {
    PK_TRACE();
    if (!gpMainWindow->GetMonitor().IsLoaded()) return;
    const CDIBSnrLayer* layer = page == kFlagDisplay ? GetLayer(index) : GetPrepLayer(index);
    if (!layer) return;
    SendToDebug_LayerImage(page, index);
    CDebugMonitor& monitor = gpMainWindow->GetMonitor();
    const SnrLayerProp& p = layer->GetProp();
    monitor.OnUpdateLayDrawPos(page, index, p.x, p.y, p.z);
    monitor.OnUpdateLayDrawSize(page, index, p.baseWidth, p.baseHeight);
    monitor.OnUpdateLayColor(page, index, p.color);
    monitor.OnUpdateLayBlend(page, index, p.blend);
    monitor.OnUpdateLayAnti(page, index, p.anti);
    monitor.OnUpdateLayActListNo(page, index, p.action);
    monitor.OnUpdateLayCamera(page, index, p.camera);
    monitor.OnUpdateLayCamBill(page, index, p.billboard);
    monitor.OnUpdateLayCamXYRate(page, index, p.xyRate);
    monitor.OnUpdateLayCamWRate(page, index, p.wRate);
}

uint8_t* CDIBSnrVVram::Save(uint8_t* dest, size_t room) const {
    PK_TRACE();
    // Nothing is saved from a compositor that is not fully built.
    if (!mpOverlap || !dest) return nullptr;
    RecordWriter w(dest, room);
    w.U32(static_cast<uint32_t>(mDisplay));
    w.U32(static_cast<uint32_t>(mScreenAction));
    // Each sub-record starts where the previous one ended. Once one fails, p stays null, the
    // remaining sub-records are skipped and the result is null.
    uint8_t* p = w.End();
    // The value end - p is the room left for the next sub-record.
    uint8_t* const end = dest + room;
    for (const CDIBSnrAction* action : mpActions) {
        if (p) p = action->Save(p, static_cast<size_t>(end - p));
    }
    for (const auto& page : mpLayers) {
        for (const CDIBSnrLayer* layer : page) {
            if (p) p = layer->Save(p, static_cast<size_t>(end - p));
        }
    }
    for (const CDIBCamera* camera : mpCamera) {
        if (p) p = camera->Save(p, static_cast<size_t>(end - p));
    }
    return p;
}

const uint8_t* CDIBSnrVVram::Load(const uint8_t* src, size_t size) {
    PK_TRACE();
    if (!mpOverlap || !src) return nullptr;
    RecordReader r(src, size);
    const uint32_t display = r.U32();
    const uint32_t screenAction = r.U32();
    // A display index above 1 or a screen action above 256 fails the reader, so End returns null
    // and no sub-record is read.
    if (display > 1 || screenAction > static_cast<uint32_t>(kActions)) r.Fail();
    const uint8_t* p = r.End();
    const uint8_t* const end = src + size;
    for (CDIBSnrAction* action : mpActions) {
        if (p) p = action->Load(p, static_cast<size_t>(end - p));
    }
    for (auto& page : mpLayers) {
        for (CDIBSnrLayer* layer : page) {
            if (p) p = layer->Load(p, static_cast<size_t>(end - p));
        }
    }
    for (CDIBCamera* camera : mpCamera) {
        if (p) p = camera->Load(p, static_cast<size_t>(end - p));
    }
    if (!p) return nullptr;
    // The display index and screen action are committed only after every sub-record has loaded.
    mDisplay = static_cast<int32_t>(display);
    mScreenAction = static_cast<int32_t>(screenAction);
    // This forces a repaint in the next Move, even when the loaded screen action equals the old
    // one.
    mScreenActionChanged = 1;
    // Both pages are composed right away because all their layers and cameras were replaced.
    for (int32_t page = 0; page < kPages; ++page) ComposePage(page);
    return p;
}
