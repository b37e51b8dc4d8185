// Processor-fault signals. Everything here runs inside a signal handler and
// is async-signal-safe.

#include "platform/Crash.h"

#include <fcntl.h>
#include <signal.h>
#include <string.h>
#include <unistd.h>

#include <initializer_list>

namespace platform {

namespace {

void (*gOnFault)(int) = nullptr;

void FaultHandler(int sig) {
    if (gOnFault) gOnFault(sig);
    _exit(255);
}

}  // namespace

void InstallFaultHandler(void (*onFault)(int signal)) {
    gOnFault = onFault;
    struct sigaction sa;
    memset(&sa, 0, sizeof sa);
    sa.sa_handler = FaultHandler;
    sigemptyset(&sa.sa_mask);
    // A second fault inside the handler takes the default action.
    sa.sa_flags = SA_RESETHAND;
    for (int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL}) sigaction(sig, &sa, nullptr);
}

int RawCreateFile(const char* path) {
    return ::open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
}

void RawWrite(int fd, const void* data, unsigned long size) {
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t n = ::write(fd, p, size);
        if (n <= 0) return;
        p += n;
        size -= static_cast<unsigned long>(n);
    }
}

void RawClose(int fd) {
    if (fd >= 0) ::close(fd);
}

void RawWriteError(const char* text) {
    RawWrite(2, text, strlen(text));
}

}  // namespace platform
