#pragma once
// A main window's face without the engine behind it, for tests and fuzzers of
// the lower libraries: it installs itself as gpMainWindow for its lifetime,
// holds the services a test hands it, and records the calls into the game.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "base/MainWindow.h"

namespace pktest {

class FakeMainWindow final : public CMainWindow {
public:
    // Installs the face with the build's default game config and no paths.
    FakeMainWindow();
    // Installs the face and opens the settings of `startup`.
    explicit FakeMainWindow(const CStartup& startup);
    ~FakeMainWindow() override;
    FakeMainWindow(const FakeMainWindow&) = delete;
    FakeMainWindow& operator=(const FakeMainWindow&) = delete;

    void PauseGame(bool pause) override;
    void PlaySysSE(int32_t index) override;
    bool SetCursorList(int32_t index, const char* file) override;
    bool SetCursorList(int32_t index, int32_t number) override;
    void ChangeCursor(int32_t index) override;

    // Services the test owns; the face never deletes them.
    void SetFileJoin(int32_t archive, CFileJoin* join) {
        if (archive >= 0 && archive < kArcCount) mpFileJoin[archive] = join;
    }
    void SetSpriteCache(CSpriteCache* cache) { mpSpriteCache = cache; }
    void SetScreenBuffer(CDIBScreenBuffer* screen) { mpScreenBuffer = screen; }
    void SetInput(CInput* input) { mpInput = input; }
    void SetSaveData(CSaveData* save) { mpSaveData = save; }
    void SetFrame(const FrameRecord& frame) { mFrame = frame; }
    void SetSEBuffer(CSEBuffer* se) { mpSEBuffer = se; }
    void SetBGMBuffer(CBGMBuffer* bgm) { mpBGMBuffer = bgm; }
    void SetRootFlow(CRootFlow* flow) { mpRootFlow = flow; }
    // What CreateTitleScreen makes (a stand-in screen of the test); null without one.
    void SetTitleMaker(std::function<CDIBBaseScreen*(int32_t)> maker) { mTitleMaker = std::move(maker); }
    CDIBBaseScreen* CreateTitleScreen(int32_t startMode) override;

    // Every call into the game so far, one line each ("PauseGame 1", "PlaySysSE 2", ...).
    const std::vector<std::string>& Calls() const { return mCalls; }

private:
    CMainWindow* mpPrevious = nullptr;
    std::vector<std::string> mCalls;
    std::function<CDIBBaseScreen*(int32_t)> mTitleMaker;
};

}  // namespace pktest
