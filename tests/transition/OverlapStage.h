#pragma once
// The stage of the transition tests: a headless system, a fake main window
// with its sprite cache, the transition engine, and its from, to and target
// images, which each fixture makes in its own SetUp after this one's.

#include <gtest/gtest.h>

#include <memory>

#include "graphics/image/DIBImage.h"
#include "graphics/sprite/SpriteCache.h"
#include "platform/headless/HeadlessSystem.h"
#include "tests/support/FakeMainWindow.h"
#include "transition/DIBOverlap.h"

namespace pktest {

class OverlapStage : public ::testing::Test {
protected:
    void SetUp() override {
        platform::SetSystem(&sys);
        cache.Initialize(nullptr);
        window.SetSpriteCache(&cache);
    }
    void TearDown() override {
        overlap.Release();
        cache.Release();
        window.SetSpriteCache(nullptr);
        platform::SetSystem(nullptr);
    }
    void Start(const EffectParam& p) { overlap.InitEffect(from.get(), to.get(), p); }
    // Moves to `elapsed` (from 0 or from where it stands) and draws.
    void DrawAt(int32_t elapsed) {
        overlap.Move(elapsed - overlap.GetElapsed());
        ASSERT_EQ(overlap.GetElapsed(), elapsed);
        overlap.Draw(target.get());
    }

    platform::HeadlessSystem sys{platform::HeadlessOptions{}};
    FakeMainWindow window;
    CSpriteCache cache;
    CDIBOverlap overlap;
    std::unique_ptr<CDIBImage> from, to, target;
};

}  // namespace pktest
