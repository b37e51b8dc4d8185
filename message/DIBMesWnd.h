#pragma once
// CDIBMesWnd: the in-game message window. The scenario screen hands it one
// message at a time as out items with a name plate, a voice name and a
// read-text id; the window lays it out, types it at the text speed, waits
// at click marks and page ends, scrolls full pages away and marks the
// message read. Auto mode advances on a timer, skip mode passes (read)
// text at once, and the player may hide the window. Its layout comes from
// the "MESWND" set-up file so that one engine serves different designs.
//
// The window never names its scenario screen: it reaches it only through
// its parent and the container's virtual calls.

#include <cstdint>

#include "message/DIBBaseWnd.h"
#include "message/MesTextBuffer.h"
#include "graphics/image/DIBImage.h"
#include "ui/CtrlInfo.h"

class CDIBSprite;
class CDIBBaseCtrl;

// The window's layout and timing, from "MESWND" over the built-in defaults.
struct MesWndSetup {
    static constexpr int32_t kButtons = 12;

    char partsName[256];        // item 0: cell 0 the window base, then button states and the wait mark
    char hitName[256];          // item 1: the buttons' hit map
    char nameName[256];         // item 2: one name plate per cell; empty for none
    int32_t hitNo[kButtons];    // items 10..21
    int32_t pos[kButtons][2];   // items 30..41
    int32_t cells[kButtons][10];  // items 50..61 (ten for the check buttons SKIP and AUTO)
    int32_t jump[kButtons][kJumpRows][kJumpDirs];  // items 70..81, one pass
    int32_t motionMs;           // item 90: open and close
    int32_t scrollMs;           // item 91: page scroll
    int32_t autoPerRecord;      // item 92a: ms per record at auto speed 0
    int32_t autoMin, autoMax;   // item 92b, 92c
    int32_t fadeSave, fadeLoad, fadeOption, fadeConfirm;  // items 93..96
    int32_t quickFadeOut, quickFadeIn, titleCancelFade;   // item 97
    int32_t exitFade, exitCancelFade;                     // item 98
    int32_t textArea[4];        // item 110: left, top, right, bottom, window-relative
    int32_t lineSpacing;        // item 111
    int32_t charSpacing;        // item 112
    int32_t fontSize;           // item 113
    int32_t wndPos[2];          // item 114
    int32_t slide;              // item 115
    int32_t namePos[2];         // item 116
    int32_t waitCell, waitX, waitY;  // item 117
};

// The window buttons, by control id.
enum EMesWndButton : int32_t {
    kMesVOICE = 0,
    kMesBLPREV,
    kMesBLNEXT,
    kMesQSAVE,
    kMesQLOAD,
    kMesSAVE,
    kMesLOAD,
    kMesSKIP,
    kMesAUTO,
    kMesSYSTEM,
    kMesTOTITLE,
    kMesEXIT,
};

class CDIBMesWnd : public CDIBBaseWnd {
public:
    static constexpr int32_t kOutItems = 256;
    static constexpr int32_t kPutRecords = 512;

    // Reads "MESWND" over the built-in defaults; the defaults stay without the file.
    static void SetupStatic();
    // The layout in force (defaults, or what SetupStatic read).
    static const MesWndSetup& Setup();
    // Puts the built-in defaults back (tests; a new game directory).
    static void ResetSetup();
    // The layout to change before Initialize (tests, tools).
    static MesWndSetup& EditSetup();

    explicit CDIBMesWnd(CBaseGame* parent);
    ~CDIBMesWnd() override;

    // False when a button, an image, the parts sprite or the configured
    // name-plate sprite cannot be made, or the text area has no pixels.
    bool Initialize() override;
    void Release() override;
    void Move() override;
    void Draw(CDIBImage* target) override;
    void Blt(CDIBImage* target) override;
    // False while the player has hidden the window.
    bool IsForcusInAll() const override;
    int32_t Reaction(int32_t code, int32_t answer) override;
    void MoveOpenClose() override;
    virtual void FirstForcus() {}

    // One message, in this order: plate, voice, items, start.
    // False when n is beyond the plate image's cells (stored as -1).
    bool SetOutNameNo(int32_t n);
    void SetOutVFName(const char* name);
    // False when the item list is full (256).
    bool AddOutString(const char* text);
    bool AddOutFunc(int32_t code);
    bool OutStart(int32_t messageId);

    void SetMesSkip(bool on);
    void SetMesAuto(bool on);
    bool IsSkip() const { return mSkip; }
    bool IsAuto() const { return mAuto; }
    // The window buttons react only once the scenario screen says so.
    void SetButtonsLive(bool live) { mButtonsLive = live; }

    // The player's hide/show state and the click-wait mark, for the cursor.
    bool IsShown() const { return mShown; }
    bool IsWaitIconShown() const { return mWaitIconShown; }
    // The last wait ended by a click or Enter (the voice handling reads it).
    bool IsClicked() const { return mClicked; }
    // The current message's voice name; cleared when its voice has ended.
    const char* GetVoiceName() const { return mVoiceName; }
    void ClearVoiceName() { mVoiceName[0] = '\0'; }

    CMesTextBuffer& TextBuffer() { return mText; }
    const CMesTextBuffer& TextBuffer() const { return mText; }
    // The picture the window draws from (tests read it back).
    const CDIBImage* GetWndImage() const { return mpWndImage; }

    // Read-backs for the scenario screen's snapshot and for tests.
    int32_t GetMessageId() const { return mMessageId; }
    int32_t GetNameNo() const { return mNameNo; }
    int32_t GetShownNameNo() const { return mShownNameNo; }
    int32_t GetPlayPos() const { return mPlayPos; }
    const PutRecord* GetPutList() const { return mpPut; }
    int32_t GetAutoTimer() const { return mAutoTimer; }
    int32_t GetWaitClock() const { return mWaitClock; }
    int32_t GetPageState() const { return mPageState; }
    int32_t GetScrollOffset() const { return mScrollOffset; }
    // The motion's current slide offset and alpha (0..255).
    int32_t GetMotionOffset() const { return mOffset; }
    int32_t GetMotionAlpha() const { return static_cast<int32_t>(mColor >> 24); }
    // Characters of the current run drawn so far.
    int32_t GetDrawnCount() const { return mDrawn; }
    const CDIBImage* GetTextImage() const { return mpTextImage[mCurText]; }
    // The drawn places of the window, the name plate and the wait mark (zero-sized when not drawn).
    const DIBVERTEX& GetWndVertex() const { return mWndVertex; }
    const DIBVERTEX& GetNameVertex() const { return mNameVertex; }
    const DIBVERTEX& GetWaitVertex() const { return mWaitVertex; }

    // The backlog stand-in: it holds nothing, so the buttons stay as a
    // window without a backlog has them.
    void PushBLBuffer(int32_t first, int32_t count);
    void AddBLBuffer();
    void UpdateEnableBLUpDownBtn();
    void UpdateEnableQLoadBtn();

protected:
    // The text engine (DIBMesWnd_text.cpp).
    void MoveText();
    bool OnClickWait();
    void MovePutWord();
    void MovePutClick();
    void MovePutPage();
    void MovePutClear();
    int32_t CalcAutoTime(int32_t pos) const;
    bool IsRead();
    // The buttons (DIBMesWnd.cpp).
    bool DispatchButtons();
    void OnClickSKIPBTN();
    void OnClickAUTOBTN();
    void OnClickVOICEBTN() {}
    void ReadBackSkipAuto();
    // Checks SKIP or AUTO (`id`) as `on`; checking one unchecks the other.
    void SetExclusive(int32_t id, bool on);
    // The pictures (DIBMesWnd_draw.cpp).
    void UpdateTextImage(int32_t first, int32_t count, bool clear);
    void UpdateWndImage(bool full);
    void ClearText(bool both);
    static void ClearImage(CDIBImage* image);
    bool PrepareBlock(int32_t size);
    void MoveWaitAnime();
    void UpdateMotion();
    void UpdateWndImageVB();
    void UpdataNameVB();
    void MarkRedraw();
    uint64_t LookSignature() const;
    void DrawAll(CDIBImage* target);
    int32_t MotionStep() const;

    CMesTextBuffer mText;
    CDIBImage* mpWndImage = nullptr;
    CDIBImage* mpTextImage[2] = {};
    CDIBImage* mpBlock = nullptr;  // one character's block while it is drawn and baked
    CDIBSprite* mpParts = nullptr;
    CDIBSprite* mpName = nullptr;
    CDIBSprite* mpGlyph = nullptr;
    int32_t mCurText = 0;
    int32_t mBtnPos[MesWndSetup::kButtons][2] = {};

    OutItem* mpItems = nullptr;  // kOutItems
    int32_t mItemCount = 0;
    int32_t mOutNameNo = -1;
    char mOutVoiceName[256] = {};
    PutRecord* mpPut = nullptr;  // kPutRecords
    int32_t mPlayPos = 0;
    int32_t mMessageId = -1;
    int32_t mNameNo = -1;
    int32_t mShownNameNo = -1;
    bool mSkip = false;
    bool mAuto = false;
    bool mButtonsLive = false;
    bool mShown = true;
    bool mWaitIconShown = false;
    bool mClicked = false;
    bool mContinue = false;
    bool mLaidOut = false;
    bool mReturnedFromSave = false;
    bool mLogging = false;
    int32_t mMode = 0;
    int32_t mAutoTimer = 0;
    int32_t mWaitClock = 0;
    int32_t mProgress = 0, mTarget = 0, mDrawn = 0;
    int32_t mPageState = 0, mPageClock = 0, mScrollOffset = 0;
    char mVoiceName[256] = {};

    // This frame's input, read once at the start of Move. An advance (Enter
    // or a left click) ends at most one wait: the wait that takes it clears it.
    bool mAdvance = false;
    bool mCtrl = false;
    bool mShift = false;

    // The motion and the drawn places.
    int32_t mOffset = 0;
    uint32_t mColor = 0x00FFFFFFu;
    DIBVERTEX mWndVertex = {};
    DIBVERTEX mNameVertex = {};
    DIBVERTEX mWaitVertex = {};
    // The places marked last frame: they are marked again, so that what was
    // drawn there is repainted after the window hid or the mark went away.
    DIBVERTEX mMarked[3] = {};
    int32_t mMarkedCount = 0;
    bool mDrawnLast = false;
    // What the window showed last frame, in one number, and a count of the
    // window image's changes: a frame that shows the same needs no repaint.
    uint64_t mLastLook = 0;
    uint64_t mWndImageVersion = 0;
    // The blocks drawn since the window image was last brought up to date.
    CRegion mFresh;
    // The font selected on the block image (face index, size, weight).
    int32_t mFontKey[3] = {-1, 0, 0};
    bool mFontOk = false;
};
