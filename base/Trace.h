#pragma once
// The trace ring: the names of the last 256 engine methods entered, written
// to "PKLog.txt" when a frame fails, so a player's report says where.

#include <cstdint>

// Turns tracing on. False when the ring is already on.
bool TraceInit();
// Records that `name` ("CClass::Method") was entered. No allocation; a no-op while tracing is off.
void TracePush(const char* name);
// Writes the ring to `directory` + "PKLog.txt" when a directory is given and
// tracing is on, then turns tracing off. True when the file was written.
bool TraceDump(const char* directory);
// Async-signal-safe variant for the fault handler: writes the ring to a log
// file that was named beforehand (TraceSetCrashLogPath); the ring is left as is.
bool TraceDumpFromSignal();
// Where TraceDumpFromSignal writes (directory + "PKLog.txt"). Copied with a bound.
void TraceSetCrashLogPath(const char* directory);
