/*
 * Keeps only the archive pointer: Read reports whether a named voice opens in it, while Play
 * always fails and Stop ignores its fade.
 */
#include "sound/VoiceBuffer.h"

#include "resources/FileJoin.h"

bool CVoiceBuffer::Initialize(CFileJoin* archive) {
    mpArchive = archive;
    return true;
}

void CVoiceBuffer::Release() { mpArchive = nullptr; }

bool CVoiceBuffer::Read(const char* name) {
    if (!mpArchive || !name || name[0] == '\0' || !mpArchive->Open(name)) return false;
    // The opened entry is closed at once, because only its presence is reported.
    mpArchive->Close();
    return true;
}

bool CVoiceBuffer::Play(int32_t fadeInMs, bool loop) {
    (void)fadeInMs;
    (void)loop;
    return false;
}

void CVoiceBuffer::Stop(int32_t fadeOutMs) { (void)fadeOutMs; }
