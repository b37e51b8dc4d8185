// The debug monitor is called through exactly the documented entry points.

#include <dlfcn.h>
#include <gtest/gtest.h>

#include "base/DebugMonitor.h"

namespace {

// LogOf looks up the library's exported TestMonitorLog and returns its text, or an empty string
// when the symbol is absent, so a missing export fails the comparison instead of crashing.
std::string LogOf(void* lib) {
    auto fn = reinterpret_cast<const char* (*)()>(dlsym(lib, "TestMonitorLog"));
    return fn ? fn() : "";
}

// The expected log starts with Initialize null because Load was given a null window, and ends with
// Release, which only appears once m is destroyed at the closing brace of the block.
TEST(DebugMonitor, CallsEveryEntryPointWithItsArguments) {
    // Keep our own reference so the log survives the monitor's unload.
    void* lib = dlopen(PK_TEST_MONITOR, RTLD_NOW);
    ASSERT_NE(lib, nullptr);
    {
        CDebugMonitor m;
        ASSERT_TRUE(m.Load(PK_TEST_MONITOR, nullptr));
        m.OnUpdateValue(1000, -5);
        m.OnSnrFileChange("START");
        m.OnSnrCmdChange(1234);
        m.OnLayOverlap();
        m.OnUpdateLayImage(1, 15, "BG01", 800, 600, nullptr);
        m.OnUpdateLayDrawPos(0, 2, -10, 20, 30);
        m.OnUpdateLayDrawSize(1, 3, 400, 300);
        // The colour reaches the log as eight hex digits, so 0x80FF0000u shows as 80ff0000.
        m.OnUpdateLayColor(1, 4, 0x80FF0000u);
        m.OnUpdateLayBlend(1, 5, 2);
        m.OnUpdateLayAnti(1, 6, 1);
        m.OnUpdateLayActListNo(1, 7, -1);
        m.OnUpdateLayCamera(1, 8, 1);
        m.OnUpdateLayCamBill(1, 9, 0);
        // The rates reach the log as raw float bits: 1.0f logs 3f800000 and -2.5f logs c0200000.
        m.OnUpdateLayCamXYRate(1, 10, 1.0f);
        m.OnUpdateLayCamWRate(1, 11, -2.5f);
    }
    // The log is read only after m has gone out of scope, so Release is already in it.
    EXPECT_EQ(LogOf(lib),
              "Initialize null\n"
              "UpdateValue 1000 -5\n"
              "SnrFileChange START\n"
              "SnrCmdChange 1234\n"
              "LayOverlap\n"
              "LayImage 1 15 BG01 800 600 null\n"
              "LayDrawPos 0 2 -10 20 30\n"
              "LayDrawSize 1 3 400 300\n"
              "LayColor 1 4 80ff0000\n"
              "LayBlend 1 5 2\n"
              "LayAnti 1 6 1\n"
              "LayActListNo 1 7 -1\n"
              "LayCamera 1 8 1\n"
              "LayCamBill 1 9 0\n"
              "LayCamXYRate 1 10 3f800000\n"
              "LayCamWRate 1 11 c0200000\n"
              "Release\n");
    dlclose(lib);
}

// Load fails both for a path that does not exist and for an empty one, and a call on the unloaded
// monitor still returns.
TEST(DebugMonitor, MissingLibraryIsNotLoadedAndCallsDoNothing) {
    CDebugMonitor m;
    EXPECT_FALSE(m.Load("/nonexistent/monitor.so", nullptr));
    EXPECT_FALSE(m.Load("", nullptr));
    EXPECT_FALSE(m.IsLoaded());
    m.OnUpdateValue(1, 2);  // no crash
}

}  // namespace
