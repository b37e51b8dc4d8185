// The pelkora program: picks the platform and runs the engine on it.

#include <cstdio>
#include <memory>

#include "app/CommandLine.h"
#include "app/Application.h"
#include "platform/System.h"

int main(int argc, char** argv) {
    CAppOptions options;
    int exitCode = 0;
    if (!ParseCommandLine(argc, argv, options, exitCode)) return exitCode;

    std::string error;
    std::unique_ptr<platform::System> system;
    if (options.headless) {
        platform::HeadlessOptions headless;
        headless.inputScript = options.inputScript;
        headless.audioOut = options.audioOut;
        system = platform::CreateHeadlessSystem(headless, error);
    } else {
        system = platform::CreateSdlSystem(error);
    }
    if (!system) {
        std::fprintf(stderr, "pelkora: %s\n", error.c_str());
        return 255;
    }
    platform::SetSystem(system.get());
    // Headless runs are checked by scripts: a box or a missing picture is a failure there.
    CExitPolicy policy;
    policy.errorBoxFails = options.headless;
    policy.missingShotFails = options.headless;
    const int result = RunApplication(options, policy);
    platform::SetSystem(nullptr);
    return result;
}
