// Fuzzes Ogg Vorbis decoding: the sound effects' whole-file decode, and the
// music player's Read and Play followed by 20 s of mixing on the virtual
// device, looping and not.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "platform/System.h"
#include "platform/headless/HeadlessSystem.h"
#include "resources/FileJoin.h"
#include "sound/BGMBuffer.h"
#include "sound/DSound.h"
#include "sound/SEBuffer.h"

namespace {

// Built once by the first input and kept for every later one. It makes a temporary directory with
// a BGM folder, installs the headless system, opens the device at 44100 Hz, 2 channels, 16 bits,
// and points the archive at that folder with ".OGG" names, so Read("X") finds X.OGG.
struct World {
    std::string dir;
    std::unique_ptr<platform::HeadlessSystem> system;
    CDSound device;
    CFileJoin archive;
    CBGMBuffer bgm;
    World() {
        char tmpl[] = "/tmp/pk-fuzz-ogg-XXXXXX";
        dir = ::mkdtemp(tmpl);
        std::system(("mkdir -p '" + dir + "/BGM'").c_str());
        system = std::make_unique<platform::HeadlessSystem>(platform::HeadlessOptions{});
        platform::SetSystem(system.get());
        device.Initialize(44100, 2, 16);
        archive.Initialize((dir + "/").c_str(), "BGM", ".OGG");
        bgm.Initialize(&device, &archive);
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static World* world = new World;
    int32_t channels = 0, rate = 0;
    std::vector<uint8_t> pcm;
    if (CSEBuffer::OggDecode(data, size, channels, rate, pcm)) {
        volatile uint8_t sum = 0;
        // Reads every 4093rd decoded byte into a volatile sum so the decoded output is actually
        // touched.
        for (size_t i = 0; i < pcm.size(); i += 4093) sum = sum + pcm[i];
    }
    // Every input overwrites the one X.OGG that the music player reads.
    FILE* f = std::fopen((world->dir + "/BGM/X.OGG").c_str(), "wb");
    if (!f) return 0;
    std::fwrite(data, 1, size, f);
    std::fclose(f);
    // 4410 stereo frames is 0.1 s at 44100 Hz, so the 200 mixes below make 20 s.
    std::vector<int16_t> block(4410 * 2);
    for (bool loop : {true, false}) {
        if (!world->bgm.Read("X") || !world->bgm.Play(0, loop)) continue;
        for (int i = 0; i < 200; ++i) world->system->Audio().Mixer().Mix(block.data(), 4410, true);
        world->bgm.Stop(0);
    }
    return 0;
}
