// The title's life, its set-up tables, the opening, the presentation and
// its pictures. The menu's buttons are in DIBTitleScreen_buttons.cpp.

#include "screens/title/DIBTitleScreen.h"

#include <algorithm>
#include <cstring>

#include "base/MainWindow.h"
#include "base/Trace.h"
#include "flow/RootFlow.h"
#include "graphics/sprite/DIBSprite.h"
#include "input/Input.h"
#include "platform/Sjis.h"
#include "present/DIBScreenBuffer.h"
#include "save/SaveData.h"
#include "scenario/SetupReader.h"
#include "scenario/SnrBuffer.h"
#include "screens/OverlayPicture.h"
#include "sound/BGMBuffer.h"
#include "transition/DIBOverlap.h"
#include "transition/EffectParam.h"
#include "video/DIBMovieScreen.h"

namespace {

constexpr int32_t kWidth = 800;
constexpr int32_t kHeight = 600;
constexpr int32_t kChangeMs = 1000;
// The soft edge of the title's own picture changes; the mask used for the call effect gets 0.
constexpr int32_t kSoftWidth = 255;
// The first opening's fades: short enough to count as a cut.
constexpr int32_t kLaunchFadeMs = 1;

// The mask dissolve of the title's picture changes: 1000 ms, variant 0,
// the mask `mask` and a soft edge of `softWidth`.
EffectParam MaskDissolve(const char* mask, int32_t softWidth) {
    // Starts from a 1000 ms alpha effect and then fills its data block.
    EffectParam param = EffectParam::Make(kEffectAlpha, kChangeMs);
    param.SetIntAt(CDIBOverlap::kVariantOffset, 0);
    // The mask name is written straight into the parameter's bytes at the overlap's file offset,
    // cut to the name size.
    platform::SjisCopyCut(reinterpret_cast<char*>(param.data + CDIBOverlap::kFileOffset), EffectParam::kNameSize, mask);
    param.SetIntAt(CDIBOverlap::kSoftWidthOffset, softWidth);
    return param;
}

}  // namespace

void TitleSetup::SetDefaults() {
    std::memset(this, 0, sizeof *this);
    // Entries left empty here stay empty unless the file fills them. An empty mask name makes
    // StartChange use a plain fade.
    const char* const defaults[kNameCount] = {"TITLE01", "", "TITLE02", "", "TITLE", "",
                                              "TITLE_P", "TITLE_C.BMP", "M01", "OP.MPG"};
    for (int32_t i = 0; i < kNameCount; ++i) std::strcpy(names[i], defaults[i]);
    for (int32_t i = 0; i < kButtons; ++i) {
        hitNo[i] = i;
        pos[i][0] = 621;
        // Buttons are stacked at x 621 from y 373, 45 apart; for example, button 2 is at y 463.
        pos[i][1] = 373 + 45 * i;
        // Button i gets cells 1 + 5i through 5 + 5i.
        for (int32_t c = 0; c < 5; ++c) cells[i][c] = 1 + 5 * i + c;
        ResetNavTable(jump[i]);
    }
    nameX = 14;
    nameY = 9;
    nameDW = 100;
    nameDH = 100;
    zoomMs = 1000;
    opFadeOut = opFadeIn = 1000;
    startFadeOut = startFadeIn = 1000;
    loadFade = 300;
    optionFade = 1500;
    omakeFade = 300;
    endFade = 300;
    quitFade = 1000;
    endBackFade = 300;
    menuTime = 125000;
}

TitleSetup& CDIBTitleScreen::Setup() {
    // Made once and never deleted, like the other screens' tables.
    static TitleSetup* const tables = [] {
        auto* t = new TitleSetup;
        t->SetDefaults();
        return t;
    }();
    return *tables;
}

bool CDIBTitleScreen::SetupStatic() {
    PK_TRACE();
    TitleSetup& s = Setup();
    // The defaults come first, so keys missing from the file keep their built-in values.
    s.SetDefaults();
    CSetupReader reader;
    if (!reader.Open("TITLE")) return true;
    constexpr int32_t g = TitleSetup::kGroup;
    // Each single-key read asks for a rewound buffer and is skipped when there is none.
    auto read = [&reader](int32_t key, const char* format, std::initializer_list<SnrSetupValue> dest) {
        if (CSnrBuffer* b = reader.Rewind()) b->GetSetupParam(g, key, format, dest);
    };
    // Key 0 holds the first six names in one entry; keys from 1 on give the parts, hit map, music
    // and movie names through Names.
    read(0, "SSSSSS", {s.names[0], s.names[1], s.names[2], s.names[3], s.names[4], s.names[5]});
    reader.Names(g, 1, s.names + TitleSetup::kParts, 4);
    reader.Numbers(g, 10, s.hitNo, TitleSetup::kButtons);
    reader.Positions(g, 20, s.pos, TitleSetup::kButtons);
    reader.Cells(g, 30, s.cells, TitleSetup::kButtons, 5);
    reader.NavRows(g, 40, s.jump, TitleSetup::kButtons);
    read(50, "NNNNN", {&s.nameX, &s.nameY, &s.nameDW, &s.nameDH, &s.zoomMs});
    read(60, "NN", {&s.opFadeOut, &s.opFadeIn});
    read(61, "NN", {&s.startFadeOut, &s.startFadeIn});
    read(62, "N", {&s.loadFade});
    read(63, "N", {&s.optionFade});
    read(64, "N", {&s.omakeFade});
    read(65, "NNN", {&s.endFade, &s.quitFade, &s.endBackFade});
    read(66, "N", {&s.menuTime});
    return true;
}

CDIBTitleScreen::~CDIBTitleScreen() { CDIBTitleScreen::Release(); }

bool CDIBTitleScreen::Initialize(int32_t startMode) {
    PK_TRACE();
    // Releasing first means a repeated Initialize drops the previous pictures, parts and overlap
    // before reading new ones.
    Release();
    if (!CDIBBaseScreen::Initialize()) {
        gpMainWindow->ErrorETC("CDIBTitleScreen", "CDIBBaseScreen::Initialize()");
        return false;
    }
    const TitleSetup& s = Setup();
    CtrlInfo info;
    for (int32_t i = 0; i < TitleSetup::kButtons; ++i) {
        MakeButtonRecord(info, s.names[TitleSetup::kParts], s.names[TitleSetup::kHitMap], i, s.hitNo[i], s.pos[i],
                         s.cells[i], s.jump[i]);
        if (!MakeControl(kCtrlButton, &info)) {
            gpMainWindow->ErrorETC("CDIBTitleScreen", "MakeControl()");
            return false;
        }
    }
    const int32_t pictures[3] = {TitleSetup::kFirst, TitleSetup::kSecond, TitleSetup::kMenu};
    for (int32_t i = 0; i < 3; ++i) {
        // All three pictures and the parts image are required. A failed read returns false after
        // the error box, and the pictures already read stay held until Release.
        if (!ReadPicture("CDIBTitleScreen", s.names[pictures[i]], mpPicture[i])) return false;
    }
    if (!ReadPicture("CDIBTitleScreen", s.names[TitleSetup::kParts], mpParts)) return false;
    mpOverlap = new CDIBOverlap;
    mNameMotion = SprtMotion{};
    // Marked as moved, so the first UpdateNameVB computes the vertex.
    mNameMotion.moved = true;
    // A nonzero startMode goes straight to the menu: shown, showing picture 2, with the name's
    // user flag at 1. Zero starts with the opening, and Draw paints nothing until MoveOP has
    // started the movie.
    const bool menu = startMode != 0;
    mShown = menu;
    mNameMotion.user = menu ? 1 : 0;
    mFirstOpening = !menu;
    mPictureIndex = menu ? 2 : 0;
    mState = menu ? kStateMenu : kStateOP;
    mPhase = 0;
    mMenuTime = 0;
    UpdateNameVB();
    UpdateBaseImage();
    CDIBBaseScreen::CopyImage(mpDrawImage);
    gpMainWindow->ResetLossTime();
    return true;
}

void CDIBTitleScreen::Release() {
    PK_TRACE();
    CDIBBaseScreen::Release();
    for (CDIBSprite*& p : mpPicture) GiveBackPicture(p);
    GiveBackPicture(mpParts);
    delete mpOverlap;
    mpOverlap = nullptr;
}

void CDIBTitleScreen::UpdateBaseImage() {
    PK_TRACE();
    // The index is clamped to 0..2, so the pointer read stays inside mpPicture.
    CDIBSprite* picture = mpPicture[std::clamp(mPictureIndex, 0, 2)];
    if (!mpBackImage || !picture) return;
    // A picture of another size is clipped; what it does not cover is black.
    const int32_t w = std::min(picture->GetWidth(), kWidth), h = std::min(picture->GetHeight(), kHeight);
    // Black fill happens only when the picture is smaller than 800×600 in some direction. For
    // example, a 640×480 picture covers that corner and leaves the rest black.
    if (w < kWidth || h < kHeight) mpBackImage->FillFull(0xFF000000u);
    picture->Copy(mpBackImage, 0, 0, 0, 0, w, h);
}

void CDIBTitleScreen::UpdateNameVB() {
    if (!mpParts) return;
    const TitleSetup& s = Setup();
    if (mNameMotion.moved) {
        const int64_t length = mNameMotion.length;
        // With no running motion (start 0) or no length, the name is drawn unscaled at nameX,
        // nameY.
        if (mNameMotion.start == 0 || length <= 0) {
            mpParts->SetVertex(&mNameVertex, 0, s.nameX, s.nameY, 0xFFFFFFFFu);
        } else {
            // 64 bits and clamps: the values come from a set-up file.
            const int64_t e = std::clamp<int64_t>(mNameMotion.elapsed, 0, length);
            const int16_t* cell = mpParts->GetCell(0);
            const int64_t w = cell ? cell[2] : 0, h = cell ? cell[3] : 0;
            const int64_t dw = s.nameDW, dh = s.nameDH;
            // The name shrinks about its own centre while it fades in. With dw = 100 and nameX =
            // 14, x goes from -36 at e = 0 to 14 at e = length, while the width goes from w + 100
            // to w. Halfway, x = 25 - 50 + 14 = -11 and the width is w + 50.
            const int64_t x = (dw / 2) * e / length - dw / 2 + s.nameX;
            const int64_t y = (dh / 2) * e / length - dh / 2 + s.nameY;
            const int64_t width = w - e * dw / length + dw;
            const int64_t height = h - e * dh / length + dh;
            // Alpha rises linearly from 0 at the start to 255 at the end.
            const int64_t alpha = std::clamp<int64_t>(e * 255 / length, 0, 255);
            // Kept well inside 16 bits, so that the corners' sums cannot wrap.
            auto fit = [](int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, -8192, 8192)); };
            mpParts->SetStretchVertex(&mNameVertex, 0, fit(x), fit(y), fit(width), fit(height),
                                      static_cast<uint32_t>(alpha) << 24 | 0xFFFFFFu);
        }
    }
    if (!IsNameVisible()) return;
    // Only the name's quad is marked dirty, not the whole screen.
    if (CDIBScreenBuffer* screen = gpMainWindow->GetScreenBuffer()) screen->AddDirtyQuad(mNameVertex);
}

void CDIBTitleScreen::BlendName(CDIBImage* target) {
    if (IsNameVisible() && mpParts && target) mpParts->StretchBltBlend(target, mNameVertex, false);
}

bool CDIBTitleScreen::SkipRequested() const {
    const CInput* in = gpMainWindow->GetInput();
    const CSaveData* save = gpMainWindow->GetSaveData();
    // A skip comes either from the key table or from the saved setting that turns effects off.
    return (in && in->CheckKeyTbl(kKeyTblTransitionSkip)) || (save && save->ConfigExt().noneEffect);
}

void CDIBTitleScreen::Move() {
    PK_TRACE();
    CDIBBaseScreen::Move();
    gpMainWindow->ChangeCursor(0);
    switch (mState) {
    case kStateOP: MoveOP(); break;
    case kStateName: MoveName(); break;
    case kStateMenu: MoveMenu(); break;
    default: break;
    }
    // The overlap is advanced after the state's step, so a change that this step started already
    // moves by this frame's effect step.
    if (mpOverlap) mpOverlap->Move(gpMainWindow->GetFrame().effectStep);
    // The motion is advanced before UpdateNameVB, so the vertex reflects this frame's elapsed
    // time.
    MoveSprtMotion(&mNameMotion);
    UpdateNameVB();
}

void CDIBTitleScreen::MoveOP() {
    PK_TRACE();
    const TitleSetup& s = Setup();
    // The music is read and stopped at once, so that the movie screen's
    // return finds it and fades it in.
    if (CBGMBuffer* bgm = gpMainWindow->GetBGMBuffer()) {
        bgm->Read(s.names[TitleSetup::kMusic]);
        bgm->Play(0, true);
        bgm->Stop(0);
    }
    MovieStartParam movie;
    platform::SjisCopyCut(movie.name, sizeof movie.name, s.names[TitleSetup::kMovie]);
    movie.mode = 0;
    movie.skippable = 1;
    platform::SjisCopyCut(movie.returnMusic, sizeof movie.returnMusic, s.names[TitleSetup::kMusic]);
    auto* screen = new CDIBMovieScreen(this);
    CRootFlow* flow = gpMainWindow->GetRootFlow();
    // On failure, the unstarted movie screen is deleted and the game is closed.
    if (!flow || !screen->Initialize(movie)) {
        delete screen;
        CloseGame();
        return;
    }
    // The first opening after launch uses 1 ms fades; later openings use the set-up's opening
    // fades.
    const int32_t out = mFirstOpening ? kLaunchFadeMs : s.opFadeOut;
    const int32_t in = mFirstOpening ? kLaunchFadeMs : s.opFadeIn;
    BGMChangeParam music;
    music.flags = BGMChangeParam::kFadeOut;
    music.fadeOut = out;
    const EffectParam deferred = FadeOf(in);
    flow->ChangeScreen(FadeOf(out), &deferred, &music, screen, true);
    // After the change is asked for, the title prepares its own return: shown, user flag 0,
    // picture 0 in the back and draw images, and the Name state at phase 0.
    mShown = true;
    mNameMotion.user = 0;
    mPictureIndex = 0;
    UpdateBaseImage();
    CDIBBaseScreen::CopyImage(mpDrawImage);
    mFirstOpening = false;
    mState = kStateName;
    mPhase = 0;
}

void CDIBTitleScreen::StartChange(CDIBImage* from, CDIBImage* to, const char* mask) {
    // An empty mask gives a 1000 ms plain fade; otherwise the mask dissolve with a soft edge of
    // 255.
    mpOverlap->InitEffect(from, to, mask[0] ? MaskDissolve(mask, kSoftWidth) : EffectParam::Make(kEffectFade, kChangeMs));
}

void CDIBTitleScreen::WaitChange() {
    // A skip finishes the running change at once. The whole screen is marked dirty every frame of
    // the wait, because the overlap paints all of it.
    if (SkipRequested()) mpOverlap->SetFinishNow();
    if (CDIBScreenBuffer* screen = gpMainWindow->GetScreenBuffer()) screen->AddDirtyAll();
}

void CDIBTitleScreen::MoveName() {
    PK_TRACE();
    const TitleSetup& s = Setup();
    CDIBScreenBuffer* screen = gpMainWindow->GetScreenBuffer();
    // Phases: 0 turns control input off and starts the change from picture 0 to 1. Phase 1 waits,
    // then paints the menu picture into the back and draw images and starts the change from
    // picture 1 to the draw image. Phase 2 waits. Phase 10 starts the name zoom. Phase 11 waits
    // for it, then turns input back on and moves to the menu.
    switch (mPhase) {
    case 0:
        SetAllCtrlInput(false);
        mPictureIndex = 1;
        StartChange(mpPicture[0], mpPicture[1], s.names[TitleSetup::kMaskB]);
        mPhase = 1;
        break;
    case 1:
        if (mpOverlap->IsActive()) {
            WaitChange();
            break;
        }
        mPictureIndex = 2;
        UpdateBaseImage();
        CDIBBaseScreen::CopyImage(mpDrawImage);
        // The change ends on the draw image just refreshed from the menu picture.
        StartChange(mpPicture[1], mpDrawImage, s.names[TitleSetup::kMaskC]);
        mPhase = 2;
        if (screen) screen->AddDirtyAll();
        break;
    case 2:
        if (mpOverlap->IsActive()) {
            WaitChange();
            break;
        }
        mPhase = 10;
        if (screen) screen->AddDirtyAll();
        break;
    case 10:
        mNameMotion.user = 1;
        SetSprtMotion(&mNameMotion, 1, s.zoomMs, false);
        mPhase = 11;
        break;
    case 11:
        // A skip only sets the motion's flag; the phase ends once elapsed reaches length.
        if (SkipRequested()) mNameMotion.skip = true;
        if (mNameMotion.elapsed >= mNameMotion.length) {
            SetAllCtrlInput(true);
            mPhase = 0;
            mState = kStateMenu;
        }
        break;
    default:
        break;
    }
}

void CDIBTitleScreen::Draw(CDIBImage* target) {
    PK_TRACE();
    if (!mShown || !target) return;
    // While a change runs, the overlap draws the whole frame.
    if (mpOverlap && mpOverlap->IsActive()) {
        mpOverlap->Draw(target);
        return;
    }
    // During pictures 0 and 1, only that picture is copied, with no controls and no name.
    if (mPictureIndex != 2) {
        CDIBSprite* picture = mpPicture[std::clamp(mPictureIndex, 0, 1)];
        if (picture) {
            picture->Copy(target, 0, 0, 0, 0, std::min(picture->GetWidth(), kWidth),
                          std::min(picture->GetHeight(), kHeight));
        }
        return;
    }
    CDIBBaseScreen::Draw(target);
    BlendName(target);
}

void CDIBTitleScreen::CopyImage(CDIBImage* target) {
    PK_TRACE();
    if (!mShown || !target) return;
    // On the menu picture, the base screen's image is used; otherwise the back image is copied.
    // The name is blended in either case, and BlendName checks its visibility.
    if (mPictureIndex == 2) CDIBBaseScreen::CopyImage(target);
    else if (mpBackImage) mpBackImage->Copy(target, 0, 0, 0, 0, kWidth, kHeight);
    BlendName(target);
}

EffectParam* CDIBTitleScreen::GetCallEffectParam(EffectParam* param) {
    const char* mask = Setup().names[TitleSetup::kMaskA];
    // Without mask A, the base class's effect is used. Otherwise a hard-edged mask dissolve (soft
    // width 0) is written into the caller's parameter.
    if (!mask[0]) return CDIBBaseScreen::GetCallEffectParam(param);
    *param = MaskDissolve(mask, 0);
    return param;
}

void CDIBTitleScreen::OnChangeScreen1st() {
    PK_TRACE();
    // What a scenario left behind. The sound-effect slots and the voice are
    // the sound players' to release; no slot can hold a channel yet.
    CSaveData* save = gpMainWindow->GetSaveData();
    if (!save) return;
    // Each of the save data's image slots is given back to the sprite cache and cleared.
    for (int32_t i = 0; i < CSaveData::kSlotCount; ++i) GiveBackPicture(save->ImageSlot(i));
}
