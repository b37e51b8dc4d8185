#pragma once
// The voice player. Until the sound device exists it only answers whether a
// voice can be read; it never plays, so nothing waits on a voice.

#include <cstdint>

class CFileJoin;

class CVoiceBuffer {
public:
    CVoiceBuffer() = default;
    virtual ~CVoiceBuffer() { Release(); }
    CVoiceBuffer(const CVoiceBuffer&) = delete;
    CVoiceBuffer& operator=(const CVoiceBuffer&) = delete;

    bool Initialize(CFileJoin* archive);
    void Release();

    // True when the voice archive holds `name` (its default extension added when it has none).
    bool Read(const char* name);
    bool Play(int32_t fadeInMs, bool loop);
    void Stop(int32_t fadeOutMs);
    bool IsPlaying() const { return false; }

private:
    CFileJoin* mpArchive = nullptr;
};
