/*
 * Keeps the title's start parameters, with the return music forced to end inside its array, and
 * shows the shared notice.
 */
#include "screens/omake/DIBOmakeScreen.h"

#include "base/Trace.h"

bool CDIBOmakeScreen::Initialize(const OmakeStartParam& start) {
    PK_TRACE();
    mStart = start;
    mStart.returnMusic[sizeof mStart.returnMusic - 1] = 0;
    return InitializeNotice("CDIBOmakeScreen");
}
