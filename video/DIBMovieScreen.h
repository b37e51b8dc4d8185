#pragma once
// CDIBMovieScreen: plays one movie over the whole window, then returns to
// the screen that opened it, optionally with music of the opener's. The
// screen's own picture is black until the movie's last frame is kept in it.

#include <cstdint>

#include "ui/DIBBaseScreen.h"

// What the opener gives the movie screen.
struct MovieStartParam {
    char name[64] = {};         // an entry of "DATA" or a file path
    uint8_t mode = 0;           // 0 the platform's video window, 1 grabbed frames
    uint8_t skippable = 0;      // 1: the movie-skip keys end it
    char returnMusic[62] = {};  // played on the way back; empty for no change
};

class CDIBMovieScreen : public CDIBBaseScreen {
public:
    explicit CDIBMovieScreen(CBaseGame* parent) : CDIBBaseScreen(parent) {}
    ~CDIBMovieScreen() override;

    using CDIBBaseScreen::Initialize;
    // Copies the record and makes the black picture; false when it cannot be made.
    bool Initialize(const MovieStartParam& start);
    void Release() override;
    // The step machine: play, wait for the end or a skip, keep the last frame, return.
    void Move() override;
    void Draw(CDIBImage* target) override;
    void CopyImage(CDIBImage* target) override;
    void Update() override {}
    // Returns to the opener with 1000 ms fades and the return music.
    void OnEnd();

    const MovieStartParam& GetParam() const { return mStart; }
    int32_t GetStep() const { return mStep; }

private:
    // Starts the movie; false when it cannot be played. There is no movie
    // player yet, so every movie counts as missing.
    bool Play();

    MovieStartParam mStart;
    int32_t mStep = 0;
    CDIBImage* mpImage = nullptr;
};
