/*
 * Ignores its start parameter and shows the shared notice.
 */
#include "screens/option/DIBOptionScreen.h"

#include "base/Trace.h"

bool CDIBOptionScreen::Initialize(const OptionStartParam& start) {
    PK_TRACE();
    (void)start;
    return InitializeNotice("CDIBOptionScreen");
}
