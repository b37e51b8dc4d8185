// The crash log lists the last traced methods, oldest first.

#include <gtest/gtest.h>

#include <string>

#include "base/Trace.h"
#include "tests/support/TestSupport.h"

namespace {

// The dump's first line, compared byte for byte with the written file.
const std::string kHeader = "\x81y\x8E\xC0\x8Ds\x83\x8D\x83O\x81z\n";  // 【実行ログ】

// Dump checks that TraceDump succeeds for the directory given with a trailing slash, then returns
// PKLog.txt from that directory.
std::string Dump(const pktest::TempDir& dir) {
    EXPECT_TRUE(TraceDump((dir.Path() + "/").c_str()));
    return pktest::ReadFile(dir.File("PKLog.txt"));
}

// Entries come between the Old and New lines, numbered from 0001 in the order they were pushed.
TEST(TraceRing, FewerThan256EntriesAreNumberedFromOne) {
    pktest::TempDir dir;
    ASSERT_TRUE(TraceInit());
    EXPECT_FALSE(TraceInit()) << "a second init is refused while the ring is on";
    TracePush("CMainWindow::Create");
    TracePush("CMainWindow::OnIdle");
    EXPECT_EQ(Dump(dir), kHeader + "Old\n0001:CMainWindow::Create\n0002:CMainWindow::OnIdle\nNew\n");
}

// With 300 pushes into 256 slots, M0 to M43 are overwritten, so M44 is numbered 0001 and M299 is
// numbered 0256, hence i - 43.
TEST(TraceRing, MoreThan256EntriesKeepTheNewest256OldestFirst) {
    pktest::TempDir dir;
    ASSERT_TRUE(TraceInit());
    for (int i = 0; i < 300; ++i) TracePush(("M" + std::to_string(i)).c_str());
    std::string expected = kHeader + "Old\n";
    for (int i = 44; i < 300; ++i) {
        char line[32];
        std::snprintf(line, sizeof line, "%04d:M%d\n", i - 43, i);
        expected += line;
    }
    expected += "New\n";
    EXPECT_EQ(Dump(dir), expected);
}

// A push before init is dropped and a dump before init fails. A null directory also fails, yet it
// still ends tracing, as the next dump with a real directory shows.
TEST(TraceRing, OffBeforeInitAndAfterDump) {
    pktest::TempDir dir;
    TracePush("ignored");  // no crash, nothing recorded
    EXPECT_FALSE(TraceDump((dir.Path() + "/").c_str()));
    ASSERT_TRUE(TraceInit());
    TracePush("A");
    EXPECT_FALSE(TraceDump(nullptr)) << "no directory: nothing written";
    EXPECT_FALSE(TraceDump((dir.Path() + "/").c_str())) << "tracing is off after a dump";
}

// A 5000-character name comes back as 1022 characters, the most a slot keeps.
TEST(TraceRing, LongNamesAreCutToTheSlot) {
    pktest::TempDir dir;
    ASSERT_TRUE(TraceInit());
    const std::string huge(5000, 'x');
    TracePush(huge.c_str());
    const std::string log = Dump(dir);
    EXPECT_EQ(log, kHeader + "Old\n0001:" + std::string(1022, 'x') + "\nNew\n");
}

// The signal-path dump writes to the directory set by TraceSetCrashLogPath.
TEST(TraceRing, SignalSafeDumpWritesTheSameFormat) {
    pktest::TempDir dir;
    ASSERT_TRUE(TraceInit());
    TracePush("CRootFlow::Move");
    TraceSetCrashLogPath((dir.Path() + "/").c_str());
    ASSERT_TRUE(TraceDumpFromSignal());
    EXPECT_EQ(pktest::ReadFile(dir.File("PKLog.txt")), kHeader + "Old\n0001:CRootFlow::Move\nNew\n");
    // This dump turns tracing off, so a later TraceInit is not refused.
    TraceDump(nullptr);
}

}  // namespace

namespace tracetest {

// PK_TRACE records the qualified name of the enclosing function without its parameters, and
// PK_TRACE_MSG adds ": " and its message.
struct CTracedClass {
    void Method(int) { PK_TRACE(); }
    const char* Pointer() {
        PK_TRACE_MSG("a message");
        return nullptr;
    }
    void WithLambda() {
        // The entry from inside the lambda names WithLambda, not the lambda.
        auto inner = [] { PK_TRACE(); };
        inner();
    }
};

void FreeFunction() { PK_TRACE(); }

}  // namespace tracetest

TEST(TraceRing, EntryTracesNameTheEnclosingMethod) {
    pktest::TempDir dir;
    ASSERT_TRUE(TraceInit());
    tracetest::CTracedClass traced;
    traced.Method(1);
    traced.Pointer();
    traced.WithLambda();
    tracetest::FreeFunction();
    EXPECT_EQ(Dump(dir), kHeader +
                             "Old\n"
                             "0001:tracetest::CTracedClass::Method\n"
                             "0002:tracetest::CTracedClass::Pointer: a message\n"
                             "0003:tracetest::CTracedClass::WithLambda\n"
                             "0004:tracetest::FreeFunction\n"
                             "New\n");
}
