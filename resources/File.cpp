// Plain files through the platform layer.

#include "resources/File.h"

#include <limits>

#include "base/Trace.h"
#include "platform/Files.h"

// Closing here means a CFile that goes out of scope never leaves its host handle open.
CFile::~CFile() {
    Close();
}

bool CFile::Open(const char* path, EFileAccess access, EFileCreation creation) {
    PK_TRACE();
    Close();
    if (!path) return false;
    // OpenExisting goes straight to the open below. CreateAlways first opens in Write mode, and
    // that open is what creates or empties the file.
    if (creation == EFileCreation::CreateAlways) {
        // Create or empty the file first; a file wanted for reading too is then reopened.
        mHandle = platform::OpenFile(path, platform::OpenMode::Write);
        // A failed create returns false at once. With Write access the handle from the create is
        // already the one wanted, so it is kept.
        if (mHandle == platform::kNoFile || access == EFileAccess::Write) return mHandle != platform::kNoFile;
        platform::CloseFile(mHandle);
    }
    // Only Read maps to a read-only open, so Write with OpenExisting also lands here and gets
    // ReadWrite mode.
    mHandle = platform::OpenFile(path, access == EFileAccess::Read ? platform::OpenMode::Read
                                                                   : platform::OpenMode::ReadWrite);
    return mHandle != platform::kNoFile;
}

void CFile::Close() {
    PK_TRACE();
    if (mHandle != platform::kNoFile) platform::CloseFile(mHandle);
    mHandle = platform::kNoFile;
}

uint32_t CFile::Read(void* buffer, uint32_t count) {
    PK_TRACE();
    // A null buffer passes only with a count of 0. Any short read or write reports 0, not the
    // number of bytes that did move.
    if (mHandle == platform::kNoFile || (!buffer && count > 0)) return 0;
    return platform::ReadFile(mHandle, buffer, count) == static_cast<int64_t>(count) ? count : 0;
}

uint32_t CFile::Write(const void* buffer, uint32_t count) {
    PK_TRACE();
    if (mHandle == platform::kNoFile || (!buffer && count > 0)) return 0;
    return platform::WriteFile(mHandle, buffer, count) == static_cast<int64_t>(count) ? count : 0;
}

uint32_t CFile::Seek(int32_t distance, EFileSeek from) {
    PK_TRACE();
    constexpr uint32_t kFailed = std::numeric_limits<uint32_t>::max();
    if (mHandle == platform::kNoFile) return kFailed;
    const platform::SeekFrom whence = from == EFileSeek::Begin     ? platform::SeekFrom::Begin
                                      : from == EFileSeek::Current ? platform::SeekFrom::Current
                                                                   : platform::SeekFrom::End;
    const int64_t pos = platform::SeekFile(mHandle, distance, whence);
    // 0xFFFFFFFF is the failure value, so a position at or past it (5 GiB, say) is reported as
    // failure even though SeekFile succeeded.
    return pos < 0 || pos >= kFailed ? kFailed : static_cast<uint32_t>(pos);
}

uint32_t CFile::Size() {
    PK_TRACE();
    if (mHandle == platform::kNoFile) return 0;
    const int64_t size = platform::FileSize(mHandle);
    if (size < 0) return 0;
    return size >= std::numeric_limits<uint32_t>::max() ? std::numeric_limits<uint32_t>::max()
                                                        : static_cast<uint32_t>(size);
}
