// The SDL sound device.

#include "platform/sdl/SdlAudio.h"

#include <SDL.h>

namespace platform {

SdlAudioDevice::~SdlAudioDevice() {
    mPacer.Stop();
    if (mDevice) SDL_CloseAudioDevice(mDevice);
    mDevice = 0;
    if (mSubsystem) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SdlAudioDevice::Callback(void* self, uint8_t* stream, int len) {
    // Only mixing and posting here: no decoding, no allocation, no waiting.
    auto* device = static_cast<SdlAudioDevice*>(self);
    device->mMixer.Mix(reinterpret_cast<int16_t*>(stream), len / 4, false);
}

void SdlAudioDevice::Open(const std::string& streamNameUtf8) {
    // The stream's name where the desktop lists its sound streams.
    SDL_SetHint(SDL_HINT_APP_NAME, streamNameUtf8.c_str());
    SDL_SetHint(SDL_HINT_AUDIO_DEVICE_APP_NAME, streamNameUtf8.c_str());
    SDL_SetHint(SDL_HINT_AUDIO_DEVICE_STREAM_NAME, streamNameUtf8.c_str());
    mSubsystem = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
    if (mSubsystem) {
        SDL_AudioSpec want{};
        SDL_AudioSpec have{};
        want.freq = kAudioRate;
        want.format = AUDIO_S16SYS;
        want.channels = 2;
        want.samples = 1024;
        want.callback = &SdlAudioDevice::Callback;
        want.userdata = this;
        // No changes allowed: SDL converts to whatever the hardware takes.
        mDevice = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    }
    if (mDevice) SDL_PauseAudioDevice(mDevice, 0);
    else Fallback();
}

void SdlAudioDevice::OnDeviceRemoved(uint32_t id) {
    if (!mDevice || id != mDevice) return;
    SDL_CloseAudioDevice(mDevice);
    mDevice = 0;
    Fallback();
}

void SdlAudioDevice::Fallback() {
    if (!mPacer.Running()) mPacer.Start(&mMixer);
}

}  // namespace platform
