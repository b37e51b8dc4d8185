// The game's cursor list: entries read from cursor files of "DATA" or taken
// from the standard cursors, and the one the pointer shows.

#include "app/MainWindow_local.h"

#include <vector>

#include "base/Trace.h"
#include "input/Input.h"
#include "platform/CursorFile.h"
#include "platform/Sjis.h"
#include "platform/System.h"
#include "resources/FileJoin.h"

int32_t CMainWindowLocal::ReadCursor(const char* file) {
    PK_TRACE();
    platform::System* sys = platform::GetSystem();
    CFileJoin* data = mpFileJoin[kArcDATA];
    if (!sys || !data || !file || !*file || !data->Open(file)) return 0;
    // Read whole and parsed in memory; a file too large to be a cursor is not read.
    const uint32_t size = data->GetSize();
    std::vector<uint8_t> bytes;
    bool ok = size > 0 && size <= platform::kCursorFileLimit;
    if (ok) {
        bytes.resize(size);
        ok = data->Read(bytes.data(), size) == size;
    }
    data->Close();
    platform::CursorImage image;
    if (!ok || !platform::ParseCursorFile(bytes.data(), bytes.size(), image)) return 0;
    return sys->CreateCursor(image);
}

bool CMainWindowLocal::SetCursorList(int32_t index, const char* file) {
    PK_TRACE();
    if (index < 0 || index > 255) return false;
    CursorEntry e;
    e.system = 0;
    platform::SjisCopyCut(e.file, sizeof e.file, file ? file : "");
    e.handle = ReadCursor(e.file);
    ReplaceCursorEntry(index, e);
    return true;
}

bool CMainWindowLocal::SetCursorList(int32_t index, int32_t number) {
    PK_TRACE();
    if (index < 0 || index > 255) return false;
    CursorEntry e;
    e.system = 1;
    e.number = number;
    ReplaceCursorEntry(index, e);
    return true;
}

void CMainWindowLocal::ReplaceCursorEntry(int32_t index, const CursorEntry& entry) {
    // The entry owns its cursor: the old one is freed once the new one shows.
    const int32_t old = mCursors[index].handle;
    mCursors[index] = entry;
    // The current entry redefined is shown at once, wherever the pointer is.
    if (index == mCursorIndex) ShowEntryCursor(index);
    if (!old) return;
    if (platform::System* sys = platform::GetSystem()) sys->FreeCursor(old);
    if (!mShownSystem && mShownCursor == old) mShownCursor = -1;
}

void CMainWindowLocal::ChangeCursor(int32_t index) {
    PK_TRACE();
    if (index < 0 || index > 255) return;
    // Over the bars around the picture or outside the window the index is kept.
    if (mpInput) {
        const int32_t x = mpInput->GetMouseX(), y = mpInput->GetMouseY();
        if (x < 0 || x > 799 || y < 0 || y > 599) return;
    }
    mCursorIndex = index;
    ShowEntryCursor(index);
}

void CMainWindowLocal::ShowEntryCursor(int32_t index) {
    platform::System* sys = platform::GetSystem();
    if (!sys) return;
    // Whatever cursor the entry gives, it is set only when it differs from the
    // one shown; a file that could not be made shows the arrow.
    const CursorEntry& e = mCursors[index & 0xFF];
    const bool wantSystem = e.system != 0 || e.handle == 0;
    const int32_t want = e.system ? e.number : e.handle;
    if (wantSystem == mShownSystem && want == mShownCursor) return;
    if (wantSystem) sys->SetSystemCursor(want);
    else sys->SetImageCursor(want);
    mShownSystem = wantSystem;
    mShownCursor = want;
}

void CMainWindowLocal::ReleaseCursors() {
    PK_TRACE();
    platform::System* sys = platform::GetSystem();
    if (sys) sys->SetSystemCursor(0);
    for (CursorEntry& e : mCursors) {
        if (e.handle && sys) sys->FreeCursor(e.handle);
        e.handle = 0;
    }
    mShownSystem = true;
    mShownCursor = 0;
}
