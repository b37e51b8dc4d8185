#pragma once
// Processor faults (SIGSEGV, SIGBUS, SIGFPE, SIGILL).

namespace platform {

// Installs `onFault` for the processor-fault signals. It runs inside the
// signal handler and may only use async-signal-safe calls (the Raw* below).
// The process exits with 255 when it returns.
void InstallFaultHandler(void (*onFault)(int signal));

// Async-signal-safe file output for the fault handler.
int RawCreateFile(const char* path);  // -1 on failure
void RawWrite(int fd, const void* data, unsigned long size);
void RawClose(int fd);
void RawWriteError(const char* text);  // to standard error

}  // namespace platform
