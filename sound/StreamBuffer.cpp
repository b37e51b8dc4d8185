// The streaming core.

#include "sound/StreamBuffer.h"

#include <cstring>

#include "base/Trace.h"

bool CStreamBuffer::Initialize(CDSound* device) {
    PK_TRACE();
    Release();
    // Release above has already joined any earlier worker, so only one thread ever runs.
    if (!device) return false;
    mpDevice = device;
    // Opened before the thread starts so Wait blocks instead of returning -1 at once.
    mEvents.Open();
    mWorker = std::thread([this] { Worker(); });
    return true;
}

void CStreamBuffer::Release() {
    if (mWorker.joinable()) {
        StopNow();
        mEvents.Close();
        // The join happens without the lock, because the worker takes mMutex to refill and would
        // otherwise never return.
        mWorker.join();
    }
    std::lock_guard<std::mutex> lock(mMutex);
    CloseLocked();
    ReleaseRing();
    mpDevice = nullptr;
    mObserver = nullptr;
}

void CStreamBuffer::ReleaseRing() {
    if (mpBuffer && mpDevice) {
        // Notifications are cleared before the buffer goes, so no event arrives for a destroyed
        // ring.
        mpBuffer->SetNotificationPositions(nullptr, 0, nullptr);
        mpDevice->ReleaseSoundBuffer(mpBuffer);
    }
    mpBuffer = nullptr;
    mQuarter = 0;
}

bool CStreamBuffer::Prepare(std::vector<uint8_t>& data) {
    PK_TRACE();
    std::lock_guard<std::mutex> lock(mMutex);
    StopLocked();
    CloseLocked();
    if (!mpDevice) return false;
    // The data is taken over by swap; the decoder reads from mSource, so CloseLocked closes the
    // decoder before freeing it.
    mSource.swap(data);
    data.clear();
    if (!mDecoder.Open(mSource.data(), mSource.size())) {
        CloseLocked();
        return false;
    }
    const int32_t channels = mDecoder.Channels(), rate = mDecoder.Rate();
    // A ring of the same format is kept and reused.
    if (mpBuffer && (mpBuffer->GetChannels() != channels || mpBuffer->GetRate() != rate)) ReleaseRing();
    if (!mpBuffer) {
        const int32_t block = channels * 2;
        // For 44100 Hz stereo and a 2000 ms ring this gives 352800 bytes, quarters of 88200 and
        // events at 88196, 176396, 264596 and 352796.
        const auto bytes = static_cast<uint32_t>(int64_t{rate} * block * mRingMs / 1000);
        if (!mpDevice->MakeSoundBuffer(&mpBuffer, channels, rate, bytes)) {
            CloseLocked();
            return false;
        }
        mQuarter = mpBuffer->GetSize() / 4;
        const uint32_t size = mpBuffer->GetSize() & ~3u;
        const auto b = static_cast<uint32_t>(block);
        const uint32_t offsets[4] = {mQuarter - b, 2 * mQuarter - b, 3 * mQuarter - b, size - b};
        mpBuffer->SetNotificationPositions(offsets, 4, &mEvents);
        // Two quarters is the largest amount Decode is ever asked for, in Start.
        mScratch.assign(mQuarter * 2, 0);
    }
    mpDevice->SoundBufferFillZero(mpBuffer);
    mDataEnded = false;
    return true;
}

bool CStreamBuffer::Start(bool loop, int32_t attenuation) {
    PK_TRACE();
    std::lock_guard<std::mutex> lock(mMutex);
    if (!mpBuffer || !mDecoder.IsOpen()) return false;
    StopLocked();
    mpBuffer->SetCurrentPosition(0);
    mLoop = loop;
    mDataEnded = false;
    if (!mDecoder.Rewind()) {
        // The data cannot go back to its start: the piece plays its silence once.
        mDataEnded = true;
    }
    // Quarters 0 and 1 are filled before play; Clear drops events left from an earlier play.
    Decode(0, mQuarter * 2);
    mEvents.Clear();
    mPlaying = true;
    mpBuffer->SetVolume(attenuation);
    mpBuffer->Play(true);
    return true;
}

void CStreamBuffer::StopLocked() {
    if (mpBuffer) mpBuffer->Stop();
    mPlaying = false;
    mEvents.Clear();
}

void CStreamBuffer::StopNow() {
    std::lock_guard<std::mutex> lock(mMutex);
    StopLocked();
}

void CStreamBuffer::CloseLocked() {
    mDecoder.Close();
    mSource.clear();
    mSource.shrink_to_fit();
}

void CStreamBuffer::Close() {
    std::lock_guard<std::mutex> lock(mMutex);
    CloseLocked();
}

void CStreamBuffer::Pause() {
    std::lock_guard<std::mutex> lock(mMutex);
    mPausedStatus = mpBuffer ? mpBuffer->GetStatus() : 0;
    if (mpBuffer) mpBuffer->Stop();
}

void CStreamBuffer::Resume() {
    std::lock_guard<std::mutex> lock(mMutex);
    // A Stop during the pause clears mPlaying, so that sound is not restarted.
    if (mpBuffer && (mPausedStatus & CDSoundBuffer::kStatusPlaying) && mPlaying) {
        mpBuffer->Play((mPausedStatus & CDSoundBuffer::kStatusLooping) != 0);
    }
    mPausedStatus = 0;
}

bool CStreamBuffer::IsPrepared() {
    std::lock_guard<std::mutex> lock(mMutex);
    return mDecoder.IsOpen();
}

bool CStreamBuffer::IsBufferPlaying() const { return mpBuffer && mpBuffer->IsPlaying(); }

void CStreamBuffer::SetVolume(int32_t attenuation) {
    if (mpBuffer) mpBuffer->SetVolume(attenuation);
}

int32_t CStreamBuffer::GetVolume() const { return mpBuffer ? mpBuffer->GetVolume() : -10000; }

void CStreamBuffer::SetPcmObserver(std::function<void(const uint8_t*, uint32_t)> observer) {
    std::lock_guard<std::mutex> lock(mMutex);
    mObserver = std::move(observer);
}

void CStreamBuffer::Decode(uint32_t offset, uint32_t bytes) {
    uint32_t written = 0;
    if (mDataEnded || !mDecoder.IsOpen()) {
        std::memset(mScratch.data(), 0, bytes);
    } else {
        const COggDecoder::EResult r = mDecoder.Fill(mScratch.data(), bytes, mLoop, written);
        if (r != COggDecoder::EResult::Filled) mDataEnded = true;
        // A decoding error closes the decoder; a later Play is refused.
        if (r == COggDecoder::EResult::Failed) mDecoder.Close();
    }
    // The observer sees only decoded bytes, never the padding silence.
    if (written > 0 && mObserver) mObserver(mScratch.data(), written);
    mpBuffer->Write(offset, mScratch.data(), bytes);
}

void CStreamBuffer::BeforeRefill(int32_t quarter) {
    if (quarter == 0 && mDataEnded && mpBuffer &&
        (mpBuffer->GetStatus() & CDSoundBuffer::kStatusLooping)) {
        mpBuffer->Play(false);
    }
}

void CStreamBuffer::Worker() {
    for (;;) {
        const int32_t k = mEvents.Wait();
        if (k < 0) return;
        {
            std::lock_guard<std::mutex> lock(mMutex);
            // Checked under the lock: a stop in between leaves the ring alone.
            if (mPlaying && mpBuffer) {
                // Event k marks the end of quarter k, so the cursor is now in k+1, and the quarter
                // after that is refilled: event 3 at the ring's end refills quarter 1.
                const int32_t quarter = (k + 2) % 4;
                BeforeRefill(quarter);
                Decode(static_cast<uint32_t>(quarter) * mQuarter, mQuarter);
            }
        }
        // Reported after the lock is released, so the device's underrun count sees the refill as
        // done.
        mEvents.Done(k);
    }
}
