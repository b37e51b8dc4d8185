#pragma once
// The trace ring: the names of the last 256 engine methods entered, written
// to "PKLog.txt" when a frame fails, so a player's report says where.

#include <cstdint>

// Turns tracing on. False when the ring is already on.
bool TraceInit();
// Records that `name` ("CClass::Method") was entered. No allocation; a no-op while tracing is off.
void TracePush(const char* name);
// Records the function whose compiler signature is `signature`, as "CClass::Method".
void TraceEnter(const char* signature);
// Records "CClass::Method: message" for the function whose signature is given.
void TraceMessage(const char* signature, const char* message);

// The first statement of an engine method: its name goes into the ring, taken
// from the compiler so that it cannot drift from the method it stands in.
#define PK_TRACE() TraceEnter(__PRETTY_FUNCTION__)
// A message of the enclosing method, prefixed with the method's name.
#define PK_TRACE_MSG(message) TraceMessage(__PRETTY_FUNCTION__, message)
// Writes the ring to `directory` + "PKLog.txt" when a directory is given and
// tracing is on, then turns tracing off. True when the file was written.
bool TraceDump(const char* directory);
// Async-signal-safe variant for the fault handler: writes the ring to a log
// file that was named beforehand (TraceSetCrashLogPath); the ring is left as is.
bool TraceDumpFromSignal();
// Where TraceDumpFromSignal writes (directory + "PKLog.txt"). Copied with a bound.
void TraceSetCrashLogPath(const char* directory);
