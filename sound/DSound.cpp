// The players' sound device over the platform's.

#include "sound/DSound.h"

#include <cmath>
#include <vector>

#include "base/Trace.h"
#include "platform/Audio.h"
#include "platform/System.h"
#include "platform/Text.h"
#include "base/MainWindow.h"

namespace {

// Recovers the platform buffer from the wrapper's untyped pointer; the const_cast lets the const
// getters call into it.
platform::AudioBuffer* Buf(const void* p) { return static_cast<platform::AudioBuffer*>(const_cast<void*>(p)); }
platform::AudioDevice* Dev(void* p) { return static_cast<platform::AudioDevice*>(p); }

// Entry i holds the attenuation, in hundredths of a decibel, for volume level i; SoundAttenuation
// builds it once.
struct AttenuationTable {
    int32_t v[256];
    AttenuationTable() {
        // The three lowest levels are set directly rather than by the formula below.
        v[0] = -10000;
        v[1] = -6224;
        v[2] = -5526;
        // From 3 up the value is trunc(1000 ln(i/500)) with the natural log, rounding toward zero:
        // level 128 gives ln(0.256) = -1.3626, stored as -1362.
        for (int32_t i = 3; i < 256; ++i) v[i] = static_cast<int32_t>(std::trunc(1000.0 * std::log(i / 500.0)));
    }
};

}  // namespace

int32_t SoundAttenuation(int32_t level) {
    // As a function-local static, the table is computed on the first call only, and C++ runs that
    // initialisation once even across threads.
    static const AttenuationTable table;
    // Out-of-range levels clamp to the ends: -5 reads entry 0 and 300 reads entry 255.
    return table.v[level < 0 ? 0 : level > 255 ? 255 : level];
}

// --- CSoundEvents ------------------------------------------------------------

struct CSoundEvents::Impl {
    // CDSoundBuffer is a friend and hands this object's address to the platform buffer as the
    // target of its notifications.
    platform::AudioEvents events;
};

CSoundEvents::CSoundEvents() : mpImpl(std::make_unique<Impl>()) {}
CSoundEvents::~CSoundEvents() = default;
int32_t CSoundEvents::Wait() { return mpImpl->events.Wait(); }
void CSoundEvents::Done(int32_t k) { mpImpl->events.Done(k); }
void CSoundEvents::Clear() { mpImpl->events.Clear(); }
void CSoundEvents::Close() { mpImpl->events.Close(); }
void CSoundEvents::Open() { mpImpl->events.Open(); }

// --- CDSoundBuffer -----------------------------------------------------------

uint32_t CDSoundBuffer::GetSize() const { return Buf(mpBuffer)->Size(); }
int32_t CDSoundBuffer::GetChannels() const { return Buf(mpBuffer)->Format().channels; }
int32_t CDSoundBuffer::GetRate() const { return Buf(mpBuffer)->Format().rate; }
bool CDSoundBuffer::Write(uint32_t offset, const void* data, uint32_t bytes) {
    return Buf(mpBuffer)->Write(offset, data, bytes);
}
void CDSoundBuffer::Play(bool loop) { Buf(mpBuffer)->Play(loop); }
void CDSoundBuffer::Stop() { Buf(mpBuffer)->Stop(); }
void CDSoundBuffer::SetCurrentPosition(uint32_t byteOffset) { Buf(mpBuffer)->SetPosition(byteOffset); }
uint32_t CDSoundBuffer::GetCurrentPosition() const { return Buf(mpBuffer)->GetPosition(); }
uint32_t CDSoundBuffer::GetStatus() const { return Buf(mpBuffer)->GetStatus(); }
void CDSoundBuffer::SetVolume(int32_t attenuation) { Buf(mpBuffer)->SetVolume(attenuation); }
int32_t CDSoundBuffer::GetVolume() const { return Buf(mpBuffer)->GetVolume(); }
void CDSoundBuffer::SetNotificationPositions(const uint32_t* offsets, int32_t count, CSoundEvents* events) {
    // A null events pointer is passed through as null; the stream ring uses this to drop its
    // notifications before the buffer is released.
    Buf(mpBuffer)->SetNotifications(offsets, count, events ? &events->mpImpl->events : nullptr);
}

// --- CDSound ---------------------------------------------------------------------

bool CDSound::Initialize(int32_t rate, int32_t channels, int32_t bits) {
    PK_TRACE();
    // Because the previous device is dropped first, a refused or failed call leaves no device, and
    // buffer creation then fails.
    Release();
    if (rate != platform::kAudioRate || channels != 2 || bits != 16) return false;
    platform::System* sys = platform::GetSystem();
    if (!sys) return false;
    // The device is named after the main window's title, converted from Shift-JIS to UTF-8, or a
    // fixed name when there is no window.
    const std::string title = gpMainWindow ? platform::SjisToUtf8(gpMainWindow->GetTitle()) : std::string("Pelkora");
    mpDevice = sys->OpenAudio(title);
    return mpDevice != nullptr;
}

bool CDSound::MakeSoundBuffer(CDSoundBuffer** out, int32_t channels, int32_t rate, uint32_t bytes) {
    PK_TRACE();
    if (!out) return false;
    *out = nullptr;
    // *out is already null, so every failure below hands the caller null.
    if (!mpDevice) return false;
    platform::AudioFormat format;
    format.channels = channels;
    format.rate = rate;
    platform::AudioBuffer* b = Dev(mpDevice)->Mixer().CreateBuffer(format, bytes);
    if (!b) return false;
    // The wrapper only holds the platform buffer; ReleaseSoundBuffer destroys both.
    auto* wrapper = new CDSoundBuffer;
    wrapper->mpBuffer = b;
    *out = wrapper;
    return true;
}

bool CDSound::DuplicateSoundBuffer(CDSoundBuffer* source, CDSoundBuffer** out) {
    PK_TRACE();
    if (!out) return false;
    *out = nullptr;
    if (!mpDevice || !source) return false;
    // The mixer makes the new platform buffer from the source's, and it gets its own wrapper,
    // released apart from the source's.
    platform::AudioBuffer* b = Dev(mpDevice)->Mixer().DuplicateBuffer(Buf(source->mpBuffer));
    if (!b) return false;
    auto* wrapper = new CDSoundBuffer;
    wrapper->mpBuffer = b;
    *out = wrapper;
    return true;
}

void CDSound::ReleaseSoundBuffer(CDSoundBuffer*& buffer) {
    if (!buffer) return;
    // After Release the device pointer is null, so only the wrapper is deleted here.
    if (mpDevice) Dev(mpDevice)->Mixer().DestroyBuffer(Buf(buffer->mpBuffer));
    delete buffer;
    buffer = nullptr;
}

int32_t CDSound::SoundBufferFillZero(CDSoundBuffer* buffer) {
    PK_TRACE();
    if (!buffer) return -1;
    // One zeroed vector of the buffer's full size is written in a single call; Write's result is
    // not checked, so 0 is returned either way.
    const std::vector<uint8_t> zeros(buffer->GetSize(), 0);
    buffer->Write(0, zeros.data(), static_cast<uint32_t>(zeros.size()));
    return 0;
}

// Only the pointer is cleared; afterwards GetKind gives an empty string, GetUnderruns 0, and
// buffer creation fails.
void CDSound::Release() {
    // The platform owns the device; the players released their buffers before.
    mpDevice = nullptr;
}

const char* CDSound::GetKind() const { return mpDevice ? Dev(mpDevice)->Kind() : ""; }

int64_t CDSound::GetUnderruns() const { return mpDevice ? Dev(mpDevice)->Mixer().Underruns() : 0; }
