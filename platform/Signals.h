#pragma once
// The signals that ask the program to end (SIGTERM, SIGINT, SIGHUP). The
// handler only records the request; the main loop takes it and closes the
// game the orderly way, so settings are written as on any other close.

namespace platform {

// Installs the recording handler for SIGTERM, SIGINT and SIGHUP.
void InstallCloseSignalHandler();
// True once after one of those signals arrived; clears the request.
bool TakeCloseSignal();

}  // namespace platform
