// A debug monitor for tests: it appends one line per call to a log that the
// test reads back through TestMonitorLog.

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {
// gLog collects every call's line in this process; TestMonitorLog hands out its buffer and
// TestMonitorClear empties it.
std::string gLog;

// The format attribute lets the compiler check each Add call's arguments against its printf-style
// format string.
void Add(const char* format, ...) __attribute__((format(printf, 1, 2)));
void Add(const char* format, ...) {
    char line[512];
    va_list args;
    va_start(args, format);
    // vsnprintf stops at 511 characters plus the terminator, so an overlong line, such as one with
    // a very long layer name, is cut short.
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    // Each entry ends with a newline, which the tests' expected strings rely on.
    gLog += line;
    gLog += '\n';
    // A monitor loaded by another process writes its calls where the test asks.
    if (const char* path = std::getenv("PK_TEST_MONITOR_LOG")) {
        // The file is opened in append mode and closed on every call, so each line is on disk at
        // once; when the file cannot be opened, the line goes only to gLog.
        if (FILE* f = std::fopen(path, "a")) {
            std::fprintf(f, "%s\n", line);
            std::fclose(f);
        }
    }
}
}  // namespace

extern "C" {
// The pointer stays valid only until gLog next changes.
const char* TestMonitorLog() { return gLog.c_str(); }
void TestMonitorClear() { gLog.clear(); }

// Only whether the window pointer is null is logged, never its value.
void PKDInitialize(void* window) { Add("Initialize %s", window ? "window" : "null"); }
void PKDRelease(void) { Add("Release"); }
void PKDOnUpdateValue(int32_t var, int32_t value) { Add("UpdateValue %d %d", var, value); }
void PKDOnSnrFileChange(const char* name) { Add("SnrFileChange %s", name); }
void PKDOnSnrCmdChange(int32_t pos) { Add("SnrCmdChange %d", pos); }
void PKDOnLayOverlap(void) { Add("LayOverlap"); }
// The pixel pointer is logged as pixels or null, so its address never enters the log.
void PKDOnUpdateLayImage(int32_t page, int32_t layer, const char* name, int32_t w, int32_t h, const void* pixels) {
    Add("LayImage %d %d %s %d %d %s", page, layer, name, w, h, pixels ? "pixels" : "null");
}
void PKDOnUpdateLayDrawPos(int32_t page, int32_t layer, int32_t a, int32_t b, int32_t c) {
    Add("LayDrawPos %d %d %d %d %d", page, layer, a, b, c);
}
void PKDOnUpdateLayDrawSize(int32_t page, int32_t layer, int32_t a, int32_t b) {
    Add("LayDrawSize %d %d %d %d", page, layer, a, b);
}
void PKDOnUpdateLayColor(int32_t page, int32_t layer, uint32_t argb) { Add("LayColor %d %d %08x", page, layer, argb); }
void PKDOnUpdateLayBlend(int32_t page, int32_t layer, int32_t mode) { Add("LayBlend %d %d %d", page, layer, mode); }
void PKDOnUpdateLayAnti(int32_t page, int32_t layer, int32_t on) { Add("LayAnti %d %d %d", page, layer, on); }
void PKDOnUpdateLayActListNo(int32_t page, int32_t layer, int32_t no) {
    Add("LayActListNo %d %d %d", page, layer, no);
}
void PKDOnUpdateLayCamera(int32_t page, int32_t layer, int32_t on) { Add("LayCamera %d %d %d", page, layer, on); }
void PKDOnUpdateLayCamBill(int32_t page, int32_t layer, int32_t on) { Add("LayCamBill %d %d %d", page, layer, on); }
// The rate arrives as a uint32_t bit pattern and is printed as eight hex digits.
void PKDOnUpdateLayCamXYRate(int32_t page, int32_t layer, uint32_t bits) {
    Add("LayCamXYRate %d %d %08x", page, layer, bits);
}
void PKDOnUpdateLayCamWRate(int32_t page, int32_t layer, uint32_t bits) {
    Add("LayCamWRate %d %d %08x", page, layer, bits);
}
}
