// Close requests by signal. The handler touches nothing but one flag.

#include "platform/Signals.h"

#include <signal.h>
#include <string.h>

#include <initializer_list>

namespace platform {

namespace {

volatile sig_atomic_t gCloseSignal = 0;

void CloseHandler(int) { gCloseSignal = 1; }

}  // namespace

void InstallCloseSignalHandler() {
    struct sigaction sa;
    memset(&sa, 0, sizeof sa);
    sa.sa_handler = CloseHandler;
    sigemptyset(&sa.sa_mask);
    // Blocking waits are interrupted, so the loop sees the request in its next pass.
    sa.sa_flags = 0;
    for (int sig : {SIGTERM, SIGINT, SIGHUP}) sigaction(sig, &sa, nullptr);
}

bool TakeCloseSignal() {
    if (!gCloseSignal) return false;
    gCloseSignal = 0;
    return true;
}

}  // namespace platform
