// Writes the seed corpus of fuzz_ogg: mono and stereo files at 8 and 44.1 kHz,
// a chained file, a file without audio packets, and truncations.

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "tools/oggenc/OggEncode.h"

namespace {

// Interleaved 16-bit sine tones of amplitude 8000, channel c at 440 + 110 × c Hz (stereo: 440 and
// 550 Hz); 6.2831853 is 2π.
std::vector<int16_t> Tone(int32_t frames, int32_t channels, int32_t rate) {
    std::vector<int16_t> pcm(static_cast<size_t>(frames * channels));
    for (int32_t i = 0; i < frames; ++i) {
        for (int32_t c = 0; c < channels; ++c) {
            pcm[static_cast<size_t>(i * channels + c)] =
                static_cast<int16_t>(8000 * std::sin(6.2831853 * (440 + 110 * c) * i / rate));
        }
    }
    return pcm;
}

// Fails when the file cannot be opened, when fewer bytes than given are written, or when closing
// fails; the file is closed even after a short write.
bool Write(const std::string& path, const std::vector<uint8_t>& bytes) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return std::fclose(f) == 0 && ok;
}

std::vector<uint8_t> Encode(int32_t channels, int32_t rate, double seconds, int32_t serial) {
    oggenc::Options o;
    o.channels = channels;
    o.rate = rate;
    o.serial = serial;
    // Truncated to whole frames: 0.3 s at 8000 Hz is 2400 frames.
    const auto frames = static_cast<int32_t>(seconds * rate);
    std::vector<uint8_t> out;
    oggenc::Encode(Tone(frames, channels, rate).data(), frames, o, out);
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make-ogg-seeds DIR\n");
        return 2;
    }
    const std::string dir = argv[1];
    bool ok = true;
    const std::vector<uint8_t> stereo44 = Encode(2, 44100, 0.3, 1);
    ok &= Write(dir + "/mono-8k.ogg", Encode(1, 8000, 0.3, 2));
    ok &= Write(dir + "/stereo-8k.ogg", Encode(2, 8000, 0.3, 3));
    ok &= Write(dir + "/mono-44k.ogg", Encode(1, 44100, 0.3, 4));
    ok &= Write(dir + "/stereo-44k.ogg", stereo44);
    // Two complete streams back to back, with serials 1 and 5, stereo 44.1 kHz then mono 8 kHz,
    // form one chained file.
    std::vector<uint8_t> chained = stereo44;
    const std::vector<uint8_t> second = Encode(1, 8000, 0.2, 5);
    chained.insert(chained.end(), second.begin(), second.end());
    ok &= Write(dir + "/chained.ogg", chained);
    std::vector<uint8_t> headers;
    oggenc::Options o;
    oggenc::EncodeHeadersOnly(o, headers);
    ok &= Write(dir + "/headers-only.ogg", headers);
    // Cuts at 58 bytes, at a third, and 100 bytes before the end; each file name carries its cut
    // length.
    for (size_t cut : {size_t{58}, stereo44.size() / 3, stereo44.size() - 100}) {
        ok &= Write(dir + "/truncated-" + std::to_string(cut) + ".ogg",
                    std::vector<uint8_t>(stereo44.begin(), stereo44.begin() + static_cast<std::ptrdiff_t>(cut)));
    }
    // `&=` does not short-circuit, so every seed is still attempted after a failed write, and any
    // failure gives exit status 1.
    return ok ? 0 : 1;
}
