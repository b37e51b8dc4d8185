/*
 * Keeps the requested mode for GetMode, then shows the shared notice.
 */
#include "screens/saveload/DIBSaveLoadScreen.h"

#include "base/Trace.h"

bool CDIBSaveLoadScreen::Initialize(const SaveLoadStartParam& start) {
    PK_TRACE();
    mMode = start.mode;
    return InitializeNotice("CDIBSaveLoadScreen");
}
