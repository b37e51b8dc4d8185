/*
 * Implements the fake window. The constructors install the object as the global main window and
 * remember the window it replaced; the destructor restores that window only while this fake is
 * still the one installed. Each overridden game call appends a line to the call log. The cursor
 * calls report success only for indices 0 to 255, and CreateTitleScreen hands the screen's
 * creation to the test's maker.
 */
#include "tests/support/FakeMainWindow.h"

namespace pktest {

// Delegates with empty install and write paths, so the other constructor takes the defaults branch
// and opens no settings.
FakeMainWindow::FakeMainWindow() : FakeMainWindow(CStartup{"", "", CGameConfig::Defaults(), CAppOptions{}}) {}

FakeMainWindow::FakeMainWindow(const CStartup& startup) {
    // No settings file is opened without a path: the engine's would be the current directory's.
    if (!startup.instPath.empty() || !startup.writePath.empty()) SetStartup(startup);
    else mGameConfig = startup.config;
    mpPrevious = gpMainWindow;
    gpMainWindow = this;
}

FakeMainWindow::~FakeMainWindow() {
    // Fakes must go away in the reverse order of their creation; if a later fake is still
    // installed, the global is left pointing at it.
    if (gpMainWindow == this) gpMainWindow = mpPrevious;
}

void FakeMainWindow::PauseGame(bool pause) {
    mPaused = pause ? 1 : 0;
    mCalls.push_back(std::string("PauseGame ") + (pause ? "1" : "0"));
}

void FakeMainWindow::PlaySysSE(int32_t index) { mCalls.push_back("PlaySysSE " + std::to_string(index)); }

bool FakeMainWindow::SetCursorList(int32_t index, const char* file) {
    mCalls.push_back("SetCursorList " + std::to_string(index) + " " + (file ? file : ""));
    // Only the range decides the result, whatever the file: 255 gives true, and 256 or -1 gives
    // false.
    return index >= 0 && index <= 255;
}

bool FakeMainWindow::SetCursorList(int32_t index, int32_t number) {
    mCalls.push_back("SetCursorList " + std::to_string(index) + " #" + std::to_string(number));
    return index >= 0 && index <= 255;
}

void FakeMainWindow::ChangeCursor(int32_t index) { mCalls.push_back("ChangeCursor " + std::to_string(index)); }

CDIBBaseScreen* FakeMainWindow::CreateTitleScreen(int32_t startMode) {
    mCalls.push_back("CreateTitleScreen " + std::to_string(startMode));
    // Without a maker the call is still logged, and null is returned.
    return mTitleMaker ? mTitleMaker(startMode) : nullptr;
}

}  // namespace pktest
