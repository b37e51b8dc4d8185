#pragma once
// Ogg Vorbis from memory: the memory-callback adapter every player decodes
// through, and the decoding rules they share. A hole in the stream is a gap,
// not an error; a later chained link in another format ends the data there;
// a file whose every pass decodes nothing ends its data even when looping.

#include <vorbis/vorbisfile.h>

#include <cstddef>
#include <cstdint>
#include <vector>

// The most PCM a sound effect may decode to: a tiny file can claim any length.
inline constexpr int64_t kOggMaxPcmBytes = int64_t{64} << 20;

// The bytes a decoder reads through the memory callbacks.
struct OggMemorySource {
    const uint8_t* data = nullptr;
    size_t size = 0;
    size_t pos = 0;
};
// Read, seek, close and tell over an OggMemorySource.
ov_callbacks OggMemoryCallbacks();

class COggDecoder {
public:
    COggDecoder() = default;
    ~COggDecoder() { Close(); }
    COggDecoder(const COggDecoder&) = delete;
    COggDecoder& operator=(const COggDecoder&) = delete;

    // Opens the decoder over `size` bytes at `data` (kept by the caller while
    // open). False when the data does not begin with "OggS", is not Vorbis,
    // or has other than 1 or 2 channels or a rate outside the device's range.
    bool Open(const uint8_t* data, size_t size);
    void Close();
    bool IsOpen() const { return mOpen; }
    int32_t Channels() const { return mChannels; }
    int32_t Rate() const { return mRate; }
    int32_t BlockAlign() const { return mChannels * 2; }
    // The stream's length in sample frames as the file states it (may lie); negative when unknown.
    int64_t PcmTotal();

    enum class EResult : uint8_t { Filled, Ended, Failed };
    // Fills `bytes` bytes (a multiple of the block) with 16-bit little-endian
    // PCM. With `loop`, the end of the data goes on from the start. On the end
    // (without loop, or when looping cannot go on) or a failure the rest is
    // zeros; `written` says how many bytes were decoded.
    EResult Fill(uint8_t* out, uint32_t bytes, bool loop, uint32_t& written);
    // Back to the start of the data; false when the seek fails.
    bool Rewind();

private:
    // One ov_read; bytes, 0 at the end, negative on an error.
    long ReadSome(uint8_t* out, uint32_t bytes);

    OggMemorySource mSource;
    OggVorbis_File mFile{};
    bool mOpen = false;
    int32_t mChannels = 0;
    int32_t mRate = 0;
    int mLink = 0;
    // Frames decoded since the last rewind (a pass that decodes none ends the data).
    int64_t mPassBytes = 0;
};
