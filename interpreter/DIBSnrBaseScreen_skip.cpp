// Commands the interpreter base passes over: the scenario screen, the
// message window and the sound, movie and layer groups give them their
// behaviour.

#include "base/Trace.h"
#include "interpreter/DIBSnrBaseScreen.h"
#include "scenario/SnrBuffer.h"

#define PK_SKIP(NAME)                                           \
    void CDIBSnrBaseScreen::MoveCmd##NAME() {                   \
        PK_TRACE();          \
        SkipCommand();                                          \
    }

PK_SKIP(LPT)
PK_SKIP(VOICELIST)
PK_SKIP(VOICEPLAY)
PK_SKIP(VOICESTOP)
PK_SKIP(VOICEWAIT)
PK_SKIP(MSG)
PK_SKIP(MWO)
PK_SKIP(MWC)
PK_SKIP(SELECT)
PK_SKIP(SUBTITLE)
PK_SKIP(SETCGFLAG)
PK_SKIP(SETSCENEFLAG)
PK_SKIP(SETMESSKIP)
PK_SKIP(MESFTSIZE)
PK_SKIP(MESFTCOLOR)
PK_SKIP(MESFTBLOD)
PK_SKIP(MESFTSHADOW)
PK_SKIP(MESTXAREA)
PK_SKIP(MESTXKINSOKU)
PK_SKIP(MESTXDOWN)
PK_SKIP(MESNAME)
PK_SKIP(MESVPLAY)
PK_SKIP(MESVSTOP)
PK_SKIP(MESRUN)
PK_SKIP(BLOGSAVEBEGIN)
PK_SKIP(BLOGSAVEEND)
PK_SKIP(SELMAKE)
PK_SKIP(SELRUN)
PK_SKIP(SAVESAM)
PK_SKIP(MOVIEPAUSE)
PK_SKIP(MOVIERATE)
PK_SKIP(MOVIELOOP)

void CDIBSnrBaseScreen::MoveCmdMOVIE() {
    PK_TRACE();
    SkipCommand();
    // Unlike the other passed-over commands, a movie lets the run go on.
    mContinue = 1;
}

// Only the scenario screen knows the speaking character.
void CDIBSnrBaseScreen::MoveCmdSETCHARID() { MoveCmdUnknown(); }
