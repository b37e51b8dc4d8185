#pragma once
// Ogg Vorbis encoding for the authors' tools, the tests' fixtures and the
// fuzzers' seeds. The stream's serial number is given, so the same PCM always
// makes the same bytes.

#include <cstdint>
#include <vector>

namespace oggenc {

struct Options {
    int32_t channels = 2;
    int32_t rate = 44100;
    float quality = 0.3f;  // libvorbisenc's VBR quality, -0.1..1
    int32_t serial = 0x50454C4B;
};

// Encodes interleaved 16-bit PCM (frames × channels samples) and appends the
// stream to `out`; several calls with other serials make a chained file.
// False when the encoder refuses the format.
bool Encode(const int16_t* pcm, int64_t frames, const Options& options, std::vector<uint8_t>& out);

// An Ogg stream of headers alone (no audio packets).
bool EncodeHeadersOnly(const Options& options, std::vector<uint8_t>& out);

}  // namespace oggenc
