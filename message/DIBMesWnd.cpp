// CDIBMesWnd: the set-up tables, the window's life, the frame's order and
// the buttons. The text engine is in DIBMesWnd_text.cpp, the pictures and
// the motion in DIBMesWnd_draw.cpp.
#include "message/DIBMesWnd.h"

#include <cstring>
#include <memory>

#include "base/MainWindow.h"
#include "base/Trace.h"
#include "graphics/image/DIBImage.h"
#include "graphics/sprite/DIBSprite.h"
#include "graphics/sprite/SpriteCache.h"
#include "input/Input.h"
#include "platform/Sjis.h"
#include "save/SaveData.h"
#include "scenario/SetupReader.h"
#include "scenario/SnrBuffer.h"
#include "sound/BGMBuffer.h"
#include "sound/VoiceBuffer.h"
#include "ui/DIBBaseCtrl.h"
#include "ui/DIBCheckCtrl.h"

namespace {

// All MESWND items are read from this group. The window image covers the whole 800 by 600 screen.
constexpr int32_t kGroup = 3;
constexpr int32_t kScreenWidth = 800;
constexpr int32_t kScreenHeight = 600;

// Zeroing the whole struct first leaves every name NUL-terminated and every unused cell 0. Each
// button's cells run on from its first cell: VOICE gets 2..6, SKIP 32..41 and AUTO 42..51, since
// the two checks take ten cells each.
void SetDefaults(MesWndSetup& s) {
    std::memset(&s, 0, sizeof s);
    std::strcpy(s.partsName, "GAME_P.MGD");
    std::strcpy(s.hitName, "GAME_C.BMP");
    std::strcpy(s.nameName, "NAME_P.MGD");
    static constexpr int32_t kPos[MesWndSetup::kButtons][2] = {
        {180, 429}, {640, 441}, {666, 441}, {701, 451}, {749, 451}, {701, 472},
        {701, 482}, {701, 493}, {701, 514}, {701, 535}, {701, 556}, {701, 577},
    };
    // The first state cell of each button; LOAD shares SAVE's cells.
    static constexpr int32_t kFirstCell[MesWndSetup::kButtons] = {2, 7, 12, 17, 22, 27, 27, 32, 42, 52, 57, 62};
    for (int32_t i = 0; i < MesWndSetup::kButtons; ++i) {
        s.hitNo[i] = i;
        s.pos[i][0] = kPos[i][0];
        s.pos[i][1] = kPos[i][1];
        const int32_t cells = i == kMesSKIP || i == kMesAUTO ? 10 : 5;
        for (int32_t c = 0; c < cells; ++c) s.cells[i][c] = kFirstCell[i] + c;
        ResetNavTable(s.jump[i]);
    }
    s.motionMs = 500;
    s.scrollMs = 1000;
    s.autoPerRecord = 100;
    s.autoMin = 2000;
    s.autoMax = 8000;
    s.fadeSave = s.fadeLoad = s.fadeOption = s.fadeConfirm = 300;
    s.quickFadeOut = s.quickFadeIn = 1000;
    s.titleCancelFade = 300;
    s.exitFade = 1000;
    s.exitCancelFade = 300;
    s.textArea[0] = 8;
    s.textArea[1] = 8;
    s.textArea[2] = 645;
    s.textArea[3] = 116;
    s.lineSpacing = 4;
    s.charSpacing = 1;
    s.fontSize = 24;
    s.wndPos[0] = 15;
    s.wndPos[1] = 469;
    s.slide = 200;
    s.namePos[0] = 15;
    s.namePos[1] = 427;
    s.waitCell = 67;
    s.waitX = 663;
    s.waitY = 563;
}

// The lambda runs once, on the first call; every later call and every reset works on the same
// object.
MesWndSetup& Tables() {
    // Allocated once and kept for the whole run (no global with a constructor).
    static MesWndSetup* tables = [] {
        auto* t = new MesWndSetup;
        SetDefaults(*t);
        return t;
    }();
    return *tables;
}

}  // namespace

// Overwrites the defaults from MESWND: names at items 0..2, hit numbers at 10, positions at 30,
// cells at 50 and navigation rows at 70. Timings come from 90..98 and the text and layout values
// from 110..117. Without the file everything stays as SetDefaults left it.
void CDIBMesWnd::SetupStatic() {
    PK_TRACE();
    MesWndSetup& s = Tables();
    CSetupReader reader;
    if (!reader.Open("MESWND")) return;
    // The three names pass through a two-dimensional buffer, which is the shape the reader fills.
    // The current names are copied in first, so the buffer holds them before the reader runs.
    char names[3][256];
    std::memcpy(names[0], s.partsName, 256);
    std::memcpy(names[1], s.hitName, 256);
    std::memcpy(names[2], s.nameName, 256);
    reader.Names(kGroup, 0, names, 3);
    std::memcpy(s.partsName, names[0], 256);
    std::memcpy(s.hitName, names[1], 256);
    std::memcpy(s.nameName, names[2], 256);
    reader.Numbers(kGroup, 10, s.hitNo, MesWndSetup::kButtons);
    reader.Positions(kGroup, 30, s.pos, MesWndSetup::kButtons);
    // Five cells a button, ten for the two checks SKIP and AUTO.
    reader.Cells(kGroup, 50, s.cells, kMesSKIP, 5);
    reader.Cells(kGroup, 50 + kMesSKIP, s.cells + kMesSKIP, 2, 10);
    reader.Cells(kGroup, 50 + kMesSYSTEM, s.cells + kMesSYSTEM, MesWndSetup::kButtons - kMesSYSTEM, 5);
    reader.NavRows(kGroup, 70, s.jump, MesWndSetup::kButtons);
    // Each item rewinds the reader first, so items can be read in any order. When Rewind yields no
    // buffer, the item is skipped and its value stays.
    auto read = [&reader](int32_t key, const char* format, std::initializer_list<SnrSetupValue> dest) {
        if (CSnrBuffer* b = reader.Rewind()) b->GetSetupParam(kGroup, key, format, dest);
    };
    read(90, "N", {&s.motionMs});
    read(91, "N", {&s.scrollMs});
    read(92, "NNN", {&s.autoPerRecord, &s.autoMin, &s.autoMax});
    read(93, "N", {&s.fadeSave});
    read(94, "N", {&s.fadeLoad});
    read(95, "N", {&s.fadeOption});
    read(96, "N", {&s.fadeConfirm});
    read(97, "NNN", {&s.quickFadeOut, &s.quickFadeIn, &s.titleCancelFade});
    read(98, "NN", {&s.exitFade, &s.exitCancelFade});
    read(110, "NNNN", {&s.textArea[0], &s.textArea[1], &s.textArea[2], &s.textArea[3]});
    read(111, "N", {&s.lineSpacing});
    read(112, "N", {&s.charSpacing});
    read(113, "N", {&s.fontSize});
    read(114, "NN", {&s.wndPos[0], &s.wndPos[1]});
    read(115, "N", {&s.slide});
    read(116, "NN", {&s.namePos[0], &s.namePos[1]});
    read(117, "NNN", {&s.waitCell, &s.waitX, &s.waitY});
}

const MesWndSetup& CDIBMesWnd::Setup() { return Tables(); }

void CDIBMesWnd::ResetSetup() { SetDefaults(Tables()); }

MesWndSetup& CDIBMesWnd::EditSetup() { return Tables(); }

CDIBMesWnd::CDIBMesWnd(CBaseGame* parent) : CDIBBaseWnd(parent) {}

CDIBMesWnd::~CDIBMesWnd() { CDIBMesWnd::Release(); }

// Release runs first, so calling Initialize a second time frees the earlier set. Each step that
// fails returns false at once, leaving what was built to the next Release or to the destructor.
bool CDIBMesWnd::Initialize() {
    PK_TRACE();
    Release();
    const MesWndSetup& s = Setup();
    if (!CDIBBaseWnd::Initialize()) return false;
    // Right and bottom are inclusive, so the default area of 8..645 by 8..116 gives 638 by 109
    // pixels. The sums are taken in 64 bits so that extreme set-up values cannot overflow before
    // the range check.
    const int64_t width = int64_t{s.textArea[2]} - s.textArea[0] + 1;
    const int64_t height = int64_t{s.textArea[3]} - s.textArea[1] + 1;
    // A text area without pixels cannot hold a character.
    if (width <= 0 || height <= 0 || width > 0x7FFF || height > 0x7FFF) return false;

    // Makes one control per button. SKIP and AUTO become check controls and the rest plain
    // buttons. Each uses the shared parts and hit map, with its own hit number, place, cells and
    // navigation.
    for (int32_t i = 0; i < MesWndSetup::kButtons; ++i) {
        const bool check = i == kMesSKIP || i == kMesAUTO;
        const int32_t type = check ? kCtrlCheck : kCtrlButton;
        auto info = std::make_unique<CtrlInfo>();
        SetCtrlTemplate(*info, type);
        platform::SjisCopyCut(info->partsName, sizeof info->partsName, s.partsName);
        platform::SjisCopyCut(info->hitName, sizeof info->hitName, s.hitName);
        info->id = i;
        info->hitNo = s.hitNo[i];
        info->x = s.pos[i][0];
        info->y = s.pos[i][1];
        std::memcpy(info->cells, s.cells[i], sizeof info->cells);
        std::memcpy(info->jump, s.jump[i], sizeof info->jump);
        info->jumpRows = UsedJumpRows(s.jump[i]);
        // Pressing VOICE must not sound over the voice it replays.
        if (i == kMesVOICE) info->enterSE = 0;
        if (!MakeControl(type, info.get())) return false;
        mBtnPos[i][0] = s.pos[i][0];
        mBtnPos[i][1] = s.pos[i][1];
    }

    mpWndImage = new CDIBImage;
    mpBlock = new CDIBImage;
    if (!mpWndImage->Create(kScreenWidth, kScreenHeight)) return false;
    // Makes two text images the size of the text area, each with a region; mCurText picks the one
    // in use.
    for (CDIBImage*& text : mpTextImage) {
        text = new CDIBImage;
        if (!text->Create(static_cast<int32_t>(width), static_cast<int32_t>(height)) || !text->CreateRGN()) return false;
    }
    CSpriteCache* cache = gpMainWindow->GetSpriteCache();
    if (!cache) return false;
    mpParts = cache->Read(s.partsName);
    if (!mpParts || !mpParts->GetCell(0)) {
        gpMainWindow->ErrorRead("CDIBMesWnd", s.partsName);
        return false;
    }
    // An empty plate name means the window has no name plates, and mpName stays null.
    if (s.nameName[0]) {
        mpName = cache->Read(s.nameName);
        if (!mpName) {
            gpMainWindow->ErrorRead("CDIBMesWnd", s.nameName);
            return false;
        }
    }
    // The picture font is optional: without it glyph units stay blank.
    mpGlyph = cache->Read("FONT.MGD");
    // The trailing parentheses value-initialise both arrays, so every item and put record starts
    // zeroed.
    mpItems = new OutItem[kOutItems]();
    mpPut = new PutRecord[kPutRecords]();

    if (!mText.Initialize()) return false;
    MesTextSettings& t = mText.Settings();
    t.left = s.textArea[0];
    t.top = s.textArea[1];
    t.right = s.textArea[2];
    t.bottom = s.textArea[3];
    t.lineSpacing = s.lineSpacing;
    t.charSpacing = s.charSpacing;
    t.fontSize = s.fontSize;
    t.color = 0xFFFFFFFFu;
    t.shadowColor = 0xFF010101u;
    t.bold = 0;
    mText.ChangePage(nullptr);

    SetDuration(s.motionMs);
    mCurText = 0;
    mShown = true;
    // The value -1 in the three name numbers means no plate is shown.
    mNameNo = mShownNameNo = mOutNameNo = -1;
    mSkip = mAuto = false;
    // Until the backlog, the save screens, the options and the title are
    // built, their buttons stay disabled (scene replay disables the saves anyway).
    for (int32_t id : {kMesBLPREV, kMesBLNEXT, kMesQSAVE, kMesQLOAD, kMesSAVE, kMesLOAD, kMesSYSTEM, kMesTOTITLE,
                       kMesEXIT}) {
        GetCtrl(id)->SetEnable(false);
    }
    // With the images and controls ready, the window picture is drawn in full and the button
    // states are brought up to date. The main window's lost time is reset last.
    UpdateWndImage(true);
    UpdateEnableBLUpDownBtn();
    UpdateEnableQLoadBtn();
    gpMainWindow->ResetLossTime();
    return true;
}

// Sprites go back to the cache rather than being deleted; with no main window or cache the
// pointers are just cleared. The state reset after the base class leaves an empty page. Clearing
// mFontKey and mFontOk leaves no font counted as selected.
void CDIBMesWnd::Release() {
    PK_TRACE();
    CSpriteCache* cache = gpMainWindow ? gpMainWindow->GetSpriteCache() : nullptr;
    for (CDIBSprite** sprite : {&mpParts, &mpName, &mpGlyph}) {
        if (*sprite && cache) cache->Free(*sprite);
        *sprite = nullptr;
    }
    delete mpWndImage;
    mpWndImage = nullptr;
    delete mpBlock;
    mpBlock = nullptr;
    for (CDIBImage*& text : mpTextImage) {
        delete text;
        text = nullptr;
    }
    delete[] mpItems;
    mpItems = nullptr;
    delete[] mpPut;
    mpPut = nullptr;
    mText.Release();
    CDIBBaseWnd::Release();
    mItemCount = 0;
    mPlayPos = 0;
    mEnd = false;
    mLaidOut = false;
    mWaitIconShown = false;
    mWaitClock = 0;
    mProgress = mTarget = mDrawn = 0;
    mPageState = mPageClock = mScrollOffset = 0;
    mMarkedCount = 0;
    mFontKey[0] = -1;
    mFontOk = false;
}

// Does nothing before Initialize, since mpPut is only set there. Input is read once per frame into
// the members the text engine uses. The steps then run in a fixed order: cancel, voice ducking,
// the return from saving, the buttons, then either the motion or the text, and the redraw marks
// last.
void CDIBMesWnd::Move() {
    PK_TRACE();
    if (!mpPut) return;
    CInput* in = gpMainWindow->GetInput();
    const bool cancel = in && in->CheckKeyTbl(kKeyTblCancel);
    mAdvance = in && in->CheckKeyTbl(kKeyTblAdvance);
    mCtrl = in && in->GetKey(kKeyCtrl).held;
    mShift = in && in->GetKey(kKeyShift).held;

    // 1. The cancel key does one thing, the first that applies.
    if (cancel && !IsForcusInAll()) {
        // With the window shown and skip and auto both off, cancel hides the window, but only
        // while it is open and still. With skip on, cancel only turns skip off.
        if (!mShown) mShown = true;
        else if (mSkip) SetMesSkip(false);
        else if (mAuto) SetMesAuto(false);
        else if (mOpen && !mMoving) mShown = false;
    }
    // 2. Once no voice plays, the music need not duck for it.
    CVoiceBuffer* voice = gpMainWindow->GetVoiceBuffer();
    if (!voice || !voice->IsPlaying()) {
        if (CBGMBuffer* bgm = gpMainWindow->GetBGMBuffer()) bgm->SetVoiceFlag(false);
    }
    // 3. Back from the save screen.
    if (mReturnedFromSave) {
        mReturnedFromSave = false;
        UpdateEnableQLoadBtn();
    }
    // 4, 5. The buttons.
    bool handled = false;
    // Buttons react only when the scenario screen has made them live and the window is shown, open
    // and not moving.
    if (mButtonsLive && mShown && mOpen && !mMoving) {
        handled = DispatchButtons();
        for (int32_t id = 0; id < MesWndSetup::kButtons; ++id) {
            if (CDIBBaseCtrl* c = GetCtrl(id)) c->Move();
        }
        UpdateForcus();
    }
    // 6. The motion, or the text.
    if (mMoving) {
        MoveOpenClose();
    } else {
        // A frame whose click went to a button does not also advance the text.
        if (IsEnd() && mShown && !handled && mMode == 0) MoveText();
        MoveWaitAnime();
    }
    // 7.
    MarkRedraw();
}

// Only the first decided control in id order is handled. True is returned even for a button with
// no action, so the click is used up either way.
bool CDIBMesWnd::DispatchButtons() {
    for (int32_t id = 0; id < MesWndSetup::kButtons; ++id) {
        CDIBBaseCtrl* c = GetCtrl(id);
        if (!c || !c->IsDecide()) continue;
        switch (id) {
            case kMesVOICE: OnClickVOICEBTN(); break;
            case kMesSKIP: OnClickSKIPBTN(); break;
            case kMesAUTO: OnClickAUTOBTN(); break;
            default: break;  // the buttons of the screens still to come are disabled
        }
        return true;
    }
    return false;
}

namespace {
// Returns null unless the control exists and is a check control, so the cast is made only on that
// type.
CDIBCheckCtrl* Check(const CBaseGame& w, int32_t id) {
    CDIBBaseCtrl* c = w.GetCtrl(id);
    return c && c->GetCtrlType() == kCtrlCheck ? static_cast<CDIBCheckCtrl*>(c) : nullptr;
}
}  // namespace

void CDIBMesWnd::ReadBackSkipAuto() {
    CDIBCheckCtrl* skip = Check(*this, kMesSKIP);
    CDIBCheckCtrl* autoBtn = Check(*this, kMesAUTO);
    if (skip) mSkip = skip->IsCheck();
    if (autoBtn) mAuto = autoBtn->IsCheck();
}

// Turning AUTO on while SKIP is checked unchecks SKIP, and the read-back then sets mAuto true and
// mSkip false. Turning one off leaves the other as it was.
void CDIBMesWnd::SetExclusive(int32_t id, bool on) {
    CDIBCheckCtrl* self = Check(*this, id);
    CDIBCheckCtrl* other = Check(*this, id == kMesSKIP ? kMesAUTO : kMesSKIP);
    if (!self || !other) {
        // Before the buttons exist the flags stand alone.
        bool& mine = id == kMesSKIP ? mSkip : mAuto;
        bool& theirs = id == kMesSKIP ? mAuto : mSkip;
        mine = on;
        if (on) theirs = false;
        return;
    }
    self->SetCheck(on);
    if (on) other->SetCheck(false);
    ReadBackSkipAuto();
}

void CDIBMesWnd::OnClickSKIPBTN() {
    PK_TRACE();
    // The check has toggled itself already.
    if (CDIBCheckCtrl* skip = Check(*this, kMesSKIP)) SetExclusive(kMesSKIP, skip->IsCheck());
}

// The check has already toggled itself, and its new state is applied so that it excludes SKIP.
void CDIBMesWnd::OnClickAUTOBTN() {
    PK_TRACE();
    if (CDIBCheckCtrl* autoBtn = Check(*this, kMesAUTO)) SetExclusive(kMesAUTO, autoBtn->IsCheck());
}

void CDIBMesWnd::SetMesSkip(bool on) {
    PK_TRACE();
    SetExclusive(kMesSKIP, on);
}

void CDIBMesWnd::SetMesAuto(bool on) {
    PK_TRACE();
    SetExclusive(kMesAUTO, on);
}

// A hidden window never counts as focused, whatever the controls report.
bool CDIBMesWnd::IsForcusInAll() const { return mShown && CDIBBaseWnd::IsForcusInAll(); }

int32_t CDIBMesWnd::Reaction(int32_t code, int32_t answer) {
    // Only the return to title and the exit ask a question, and both are disabled for now.
    return CDIBBaseWnd::Reaction(code, answer);
}

// With a four-cell plate image, 2 is kept; 4 becomes -1 and returns false; -3 becomes -1 but
// returns true.
bool CDIBMesWnd::SetOutNameNo(int32_t n) {
    PK_TRACE();
    // Without a plate image there is nothing to show, whatever the number.
    if (!mpName) {
        mOutNameNo = -1;
        return true;
    }
    if (n >= mpName->GetCellCount()) {
        mOutNameNo = -1;
        return false;
    }
    mOutNameNo = n < 0 ? -1 : n;
    return true;
}

// A null name is stored as empty, which later leaves the VOICE button disabled for that message.
void CDIBMesWnd::SetOutVFName(const char* name) {
    platform::SjisCopyCut(mOutVoiceName, sizeof mOutVoiceName, name ? name : "");
}

// On a full list the string is dropped and false returned. The list empties only when OutStart
// converts it.
bool CDIBMesWnd::AddOutString(const char* text) {
    if (!mpItems || mItemCount >= kOutItems) return false;
    OutItem& item = mpItems[mItemCount++];
    item.isString = 1;
    item.code = 0;
    // At most 507 bytes, cut where a character begins.
    platform::SjisCopyCut(item.text, sizeof item.text, text ? text : "");
    return true;
}

// A function item keeps its code and an empty text.
bool CDIBMesWnd::AddOutFunc(int32_t code) {
    if (!mpItems || mItemCount >= kOutItems) return false;
    OutItem& item = mpItems[mItemCount++];
    item.isString = 0;
    item.code = code;
    item.text[0] = '\0';
    return true;
}

// Takes the pending plate and voice as the current ones and lays the collected items out as put
// records from the play position. It then resets the typing state so the text engine starts on the
// new message.
bool CDIBMesWnd::OutStart(int32_t messageId) {
    PK_TRACE();
    if (!mpPut) return false;
    mMessageId = messageId;
    mNameNo = mShownNameNo = mOutNameNo;
    std::memcpy(mVoiceName, mOutVoiceName, sizeof mVoiceName);
    // Between messages the play position stands on the last one's end: the
    // new one is laid out from the start of the list with all of it as room,
    // so that two long messages in a row cannot run past its end.
    if (mPlayPos < 0 || mPlayPos >= kPutRecords || mpPut[mPlayPos].kind == PUT_NULL) mPlayPos = 0;
    mText.Convert(mpItems, mItemCount, mpPut + mPlayPos, kPutRecords - mPlayPos);
    mItemCount = 0;
    // VOICE is enabled only when this message has a voice name.
    if (CDIBBaseCtrl* voiceBtn = GetCtrl(kMesVOICE)) voiceBtn->SetEnable(mVoiceName[0] != '\0');
    // The auto timer is worked out from the records at the play position.
    mAutoTimer = CalcAutoTime(mPlayPos);
    mClicked = false;
    mProgress = 0;
    mPageState = 0;
    mMode = 0;
    mEnd = true;
    return true;
}
