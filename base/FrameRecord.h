#pragma once
// The rules of one frame, made once by the main loop after it read the input
// and handed to everything that moves in that frame, so that no subsystem
// works out the effect speed or the skip rule on its own.

#include <cstdint>

struct FrameRecord {
    // An effect step long enough to finish any effect in one frame.
    static constexpr int32_t kAtOnce = 0x10000000;

    int32_t step = 30;         // milliseconds handed to every Move of this frame, 30..60
    int32_t effectStep = 30;   // milliseconds by which effects (transitions, music fades) advance
    int32_t actionStep = 30;   // milliseconds by which layer actions advance
    bool skipEffects = false;  // effects end in this frame: the skip keys are down or effects are off

    // The effect step at the player's effect speed: 0 or less runs effects at
    // half speed, 1 and 2 at that multiple, 3 and more ends them at once.
    static constexpr int32_t EffectStep(int32_t step, int32_t effectSpeed) {
        if (effectSpeed >= 3) return kAtOnce;
        if (effectSpeed < 1) return step / 2;
        return step * effectSpeed;
    }
    // The layer actions' step: the frame step times the player's effect
    // speed, half the step at 0 or less. The speed is clamped to 3 here, so
    // that a speed from a hand-edited settings file cannot overflow.
    static constexpr int32_t ActionStep(int32_t step, int32_t effectSpeed) {
        if (effectSpeed <= 0) return step / 2;
        return step * (effectSpeed < 3 ? effectSpeed : 3);
    }
    // The record of a frame of `step` ms: effects are skipped while the skip
    // keys are down or when the player turned effects off.
    static constexpr FrameRecord Make(int32_t step, int32_t effectSpeed, bool skipKeysDown, bool effectsOff) {
        FrameRecord r;
        r.step = step;
        r.effectStep = EffectStep(step, effectSpeed);
        r.actionStep = ActionStep(step, effectSpeed);
        r.skipEffects = skipKeysDown || effectsOff;
        return r;
    }
};
