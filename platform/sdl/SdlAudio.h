#pragma once
// The SDL sound device: SDL's audio alone (no display needed), the default
// output at 44 100 Hz 16-bit stereo, the mixer running in SDL's callback.
// When SDL's audio cannot be opened, or the device goes away, the same mixer
// goes on as the null device.

#include <cstdint>
#include <memory>
#include <string>

#include "platform/Audio.h"

namespace platform {

class SdlAudioDevice final : public AudioDevice {
public:
    ~SdlAudioDevice() override;
    // Opens the default output; on failure the null device runs (never fails).
    void Open(const std::string& streamNameUtf8);
    const char* Kind() const override { return mDevice ? "sdl" : "null"; }
    // SDL reported a device removed: when it is ours, the null device takes over.
    void OnDeviceRemoved(uint32_t id);
    // The SDL audio device id, 0 when the null device runs.
    uint32_t Id() const { return mDevice; }

private:
    static void Callback(void* self, uint8_t* stream, int len);
    void Fallback();

    uint32_t mDevice = 0;
    bool mSubsystem = false;
    AudioPacer mPacer;
};

}  // namespace platform
