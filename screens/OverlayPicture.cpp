/*
 * Free helpers shared by the screens laid over another. They paint the opener with one blended
 * picture, borrow and give back pictures from the main window's sprite cache, hand the keyboard
 * focus to a control on the first navigation key, and fill a button's control record from set-up
 * table rows. ReadPicture and GiveBackPicture work as a pair: the pointer is set while the picture
 * is held and null once it is given back.
 */
#include "screens/OverlayPicture.h"

#include <cstring>

#include "base/MainWindow.h"
#include "graphics/sprite/DIBSprite.h"
#include "graphics/sprite/SpriteCache.h"
#include "input/Input.h"
#include "platform/Sjis.h"
#include "ui/CtrlInfo.h"
#include "ui/BaseGame.h"

void PaintOverOpener(CBaseGame* opener, CDIBSprite* picture, CDIBImage* target) {
    if (!target) return;
    if (opener) opener->CopyImage(target);
    if (picture) {
        DIBVERTEX v;
        // Full white tint, drawn at the top-left corner.
        picture->SetVertex(&v, 0, 0, 0, 0xFFFFFFFFu);
        picture->BltBlend(target, v);
    }
}

bool ReadPicture(const char* object, const char* name, CDIBSprite*& picture) {
    CSpriteCache* cache = gpMainWindow->GetSpriteCache();
    picture = cache ? cache->Read(name) : nullptr;
    if (picture) return true;
    gpMainWindow->ErrorRead(object, name);
    return false;
}

void GiveBackPicture(CDIBSprite*& picture) {
    if (!picture) return;
    // The cache is asked only when the main window exists. The pointer is cleared either way, so a
    // second call does nothing.
    if (CSpriteCache* cache = gpMainWindow ? gpMainWindow->GetSpriteCache() : nullptr) cache->Free(picture);
    picture = nullptr;
}

void FocusOnNavigationKey(CBaseGame* screen, int32_t id) {
    const CInput* in = gpMainWindow->GetInput();
    // Does nothing while any control already has the focus, or when `id` names no control.
    if (!screen || !in || screen->IsForcusInAll() || !screen->GetCtrl(id)) return;
    for (uint8_t key : {kKeyUp, kKeyDown, kKeyLeft, kKeyRight, kKeyTab}) {
        // Only the repeat flag is looked at, and any one of the five keys is enough.
        if (!in->GetKey(key).repeat) continue;
        screen->SetReqForcus(id);
        return;
    }
}

void MakeButtonRecord(CtrlInfo& info, const char* parts, const char* hitMap, int32_t id, int32_t hitNo,
                      const int32_t (&pos)[2], const int32_t* cells, const int32_t (*jump)[5]) {
    SetCtrlTemplate(info, kCtrlButton);
    platform::SjisCopyCut(info.partsName, sizeof info.partsName, parts);
    platform::SjisCopyCut(info.hitName, sizeof info.hitName, hitMap);
    info.id = id;
    info.hitNo = hitNo;
    info.x = pos[0];
    info.y = pos[1];
    // Exactly five ints are copied from `cells`, so the caller's row must hold at least five.
    std::memcpy(info.cells, cells, sizeof(int32_t) * 5);
    std::memcpy(info.jump, jump, sizeof info.jump);
    info.jumpRows = UsedJumpRows(jump);
    // Cleared here; callers that need a cancel button set it afterwards.
    info.cancel = 0;
}
