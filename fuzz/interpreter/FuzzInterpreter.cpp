// Arbitrary bytes as a scenario file, run by the interpreter for a bounded
// number of frames inside a headless engine. Nothing the file says may make
// the engine read or write outside its buffers, hang, or crash.

#include <sys/stat.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "app/Application.h"
#include "base/MainWindow.h"
#include "platform/Files.h"
#include "platform/System.h"
#include "interpreter/DIBSnrBaseScreen.h"
#include "scenario/SnrBuffer.h"

namespace {

constexpr int32_t kFrames = 4;

// One headless engine for the whole run; each input gets a fresh interpreter.
bool StartEngine() {
    static platform::System* system = nullptr;
    if (system) return gpMainWindow != nullptr;
    std::string error;
    system = platform::CreateHeadlessSystem({}, error).release();
    platform::SetSystem(system);
    char dir[] = "/tmp/pelkora-fuzz-XXXXXX";
    if (!::mkdtemp(dir)) return false;
    for (const char* sub : {"DATA", "MGD", "MSD", "SE", "BGM", "VOICE"}) ::mkdir((std::string(dir) + "/" + sub).c_str(), 0755);
    // A START that only ends, so the engine can start.
    static const uint8_t kEnd[] = {0x10, 0x27, 0x00, 0x00};
    std::string start(1112, '\0');
    start.replace(0, 16, "MSCENARIO FILE  ");
    start.append(reinterpret_cast<const char*>(kEnd), sizeof kEnd);
    platform::WriteFileAtomic(std::string(dir) + "/MSD/START.MSD", start.data(), start.size());
    CAppOptions options;
    options.headless = true;
    options.gameDir = dir;
    options.userDir = std::string(dir) + "/user";
    options.haveSeed = true;
    return InitApplication(options, ResolveStartPaths(options));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!StartEngine()) return 0;
    CDIBSnrBaseScreen screen(nullptr);
    SnrStartParam start;
    if (!screen.Initialize(start)) return 0;
    if (!screen.GetBuffer()->ReadData("FUZZ", data, size, gpMainWindow->GetTitle())) return 0;
    for (int32_t frame = 0; frame < kFrames && !screen.IsHalted(); ++frame) screen.Move();
    return 0;
}
