// The SDL backend without a display: SDL's dummy video driver, events pushed
// into SDL's queue as the desktop would deliver them.

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "platform/System.h"

namespace {

using platform::Key;

class SdlTest : public ::testing::Test {
protected:
    void SetUp() override {
        // No display server of any kind: boxes cannot be shown either.
        ::setenv("SDL_VIDEODRIVER", "dummy", 1);
        ::unsetenv("DISPLAY");
        ::unsetenv("WAYLAND_DISPLAY");
        std::string error;
        sys = platform::CreateSdlSystem(error);
        ASSERT_TRUE(sys) << error;
    }
    void TearDown() override { sys.reset(); }

    void Push(uint32_t type, SDL_Scancode code) {
        SDL_Event e{};
        e.type = type;
        e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.key.keysym.scancode = code;
        ASSERT_EQ(SDL_PushEvent(&e), 1);
    }
    void PushButton(uint32_t type, uint8_t button) {
        SDL_Event e{};
        e.type = type;
        e.button.button = button;
        e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        ASSERT_EQ(SDL_PushEvent(&e), 1);
    }
    // Takes every pending event, as the main loop does before a frame.
    void Pump() {
        platform::Event e;
        while (sys->PollEvent(e)) {
        }
    }

    std::unique_ptr<platform::System> sys;
};

TEST_F(SdlTest, PressesReleasedBeforeTheFrameAreSeenOnce) {
    // A tap of each kind, pressed and released between two frames.
    Push(SDL_KEYDOWN, SDL_SCANCODE_RETURN);
    Push(SDL_KEYUP, SDL_SCANCODE_RETURN);
    PushButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT);
    PushButton(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT);
    Push(SDL_KEYDOWN, SDL_SCANCODE_KP_ENTER);
    Push(SDL_KEYUP, SDL_SCANCODE_KP_ENTER);
    Push(SDL_KEYDOWN, SDL_SCANCODE_RCTRL);
    Push(SDL_KEYUP, SDL_SCANCODE_RCTRL);
    Pump();
    for (Key key : {Key::Enter, Key::LButton, Key::Ctrl}) {
        EXPECT_TRUE(sys->IsKeyDown(key)) << platform::KeyName(key) << ": the next frame sees the tap";
        EXPECT_FALSE(sys->IsKeyDown(key)) << platform::KeyName(key) << ": and the frame after its release";
    }
    for (Key key : {Key::RButton, Key::Escape, Key::Space}) EXPECT_FALSE(sys->IsKeyDown(key)) << platform::KeyName(key);
}

TEST_F(SdlTest, AQuestionThatCannotBeShownCountsAsYes) {
    EXPECT_EQ(sys->MessageBox("?", "t", platform::BoxKind::Question), platform::BoxResult::Yes)
        << "otherwise the close button could never end the game";
    EXPECT_EQ(sys->MessageBox("!", "t", platform::BoxKind::Error), platform::BoxResult::Ok);
    EXPECT_EQ(sys->ErrorBoxCount(), 1);
}

}  // namespace

namespace {

TEST_F(SdlTest, AStillFrameUploadsAndPresentsNothingAndF11IsTheWindowsOwn) {
    ASSERT_TRUE(sys->CreateWindow("t", 0, 0, 800, 600));
    std::vector<uint32_t> back(800 * 600, 0xFF336699u);
    int64_t uploads = 0, presents = 0, uploadNs = 0, showNs = 0;
    sys->GetPresentCounts(uploads, presents);
    sys->GetPresentTimes(uploadNs, showNs);
    sys->Present(back.data(), 800, 600, 800 * 4, nullptr, 0);
    int64_t u2 = 0, p2 = 0, un2 = 0, sn2 = 0;
    sys->GetPresentCounts(u2, p2);
    sys->GetPresentTimes(un2, sn2);
    EXPECT_EQ(u2, uploads);
    EXPECT_EQ(p2, presents);
    EXPECT_EQ(un2, uploadNs) << "a still frame costs no upload time";
    EXPECT_EQ(sn2, showNs);
    const platform::Rect r{10, 10, 50, 20};
    sys->Present(back.data(), 800, 600, 800 * 4, &r, 1);
    sys->GetPresentCounts(u2, p2);
    sys->GetPresentTimes(un2, sn2);
    EXPECT_EQ(u2, uploads + 1);
    EXPECT_EQ(p2, presents + 1);
    // The benchmark's split of the engine's and the renderer's cost rests on these.
    EXPECT_GT(un2, uploadNs);
    EXPECT_GT(sn2, showNs);

    // F11 is a window event, never one of the game's keys.
    Push(SDL_KEYDOWN, SDL_SCANCODE_F11);
    platform::Event e;
    bool toggled = false;
    while (sys->PollEvent(e)) toggled = toggled || e.type == platform::EventType::ToggleFullScreen;
    EXPECT_TRUE(toggled);
    // Without the mouse focus the pointer is outside the picture.
    int32_t x = 0, y = 0;
    sys->GetMousePosition(x, y);
    EXPECT_TRUE(x < 0 || y < 0);
}

}  // namespace
