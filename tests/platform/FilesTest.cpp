// Game data names are found inside the game directory whatever their case
// and encoding on disk, and never outside it.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "platform/Files.h"
#include "platform/Paths.h"
#include "tests/support/TestSupport.h"

namespace {

// Fixture that builds a fresh temporary directory holding an MGD folder and a Sub folder, and puts
// secret.txt one level above MGD, which is the file the refusal test tries to reach from inside
// MGD.
class Resolve : public ::testing::Test {
protected:
    void SetUp() override {
        ::mkdir(dir.File("MGD").c_str(), 0755);
        ::mkdir(dir.File("Sub").c_str(), 0755);
        // Each file gets a distinct one-letter body, so ReadFile on the resolved path shows which
        // name was matched.
        pktest::WriteFile(dir.File("MGD/Bg01.mgd"), "a");
        pktest::WriteFile(dir.File("Sub/Inner.txt"), "b");
        // "背景.MGD" stored once as UTF-8 and "立ち絵.MGD" as its original Shift-JIS bytes.
        pktest::WriteFile(dir.File("MGD/\xE8\x83\x8C\xE6\x99\xAF.MGD"), "c");
        // This name is written as raw Shift-JIS bytes, while the name just above is written as
        // UTF-8, so the directory holds both encodings at once.
        pktest::WriteFile(dir.File("MGD/" + pktest::Sjis("立ち絵.MGD")), "d");
        pktest::WriteFile(dir.File("secret.txt"), "outside");
    }
    pktest::TempDir dir;
};

TEST_F(Resolve, FindsNamesWithoutRegardToCase) {
    std::string path;
    // The file on disk is "Bg01.mgd", so this lookup succeeds only if case is ignored.
    ASSERT_TRUE(platform::ResolveInDirectory(dir.Path() + "/MGD", "BG01.MGD", path));
    EXPECT_EQ(pktest::ReadFile(path), "a");
    // The backslash acts as a separator, and the folder component "sub" must also match "Sub"
    // without regard to case.
    ASSERT_TRUE(platform::ResolveInDirectory(dir.Path(), "sub\\INNER.TXT", path));
    EXPECT_EQ(pktest::ReadFile(path), "b");
}

TEST_F(Resolve, TriesUtf8AndRawShiftJis) {
    std::string path;
    // The query is Shift-JIS in lower case, while the file on disk is UTF-8 with an upper-case
    // extension, so both the encoding and the case must be bridged.
    ASSERT_TRUE(platform::ResolveInDirectory(dir.Path() + "/MGD", pktest::Sjis("背景.mgd"), path));
    EXPECT_EQ(pktest::ReadFile(path), "c");
    ASSERT_TRUE(platform::ResolveInDirectory(dir.Path() + "/MGD", pktest::Sjis("立ち絵.MGD"), path));
    EXPECT_EQ(pktest::ReadFile(path), "d");
}

TEST_F(Resolve, RefusesNamesThatLeaveTheDirectory) {
    std::string path;
    // Covers parent steps, absolute names with either separator, a drive-relative name, a "."
    // component, the empty name and an empty component; "./Bg01.mgd" would name a file that
    // exists, yet it is still refused.
    for (const char* name : {"../secret.txt", "..\\secret.txt", "/etc/passwd", "\\secret.txt", "C:secret.txt",
                             "a/../../secret.txt", "./Bg01.mgd", "", "MGD//Bg01.mgd"}) {
        EXPECT_FALSE(platform::ResolveInDirectory(dir.Path() + "/MGD", name, path)) << name;
    }
}

TEST_F(Resolve, TrailByteThatLooksLikeABackslashIsNotASeparator) {
    // "表" is 0x95 0x5C in Shift-JIS: its trail byte is '\'.
    const std::string name = pktest::Sjis("表.txt");
    // Guards the premise: if the trail byte were not '\\', the test below would prove nothing.
    ASSERT_EQ(name[1], '\\');
    // The file is created at the top level with the raw bytes in its name, so splitting at the
    // trail byte would look for a folder that does not exist.
    pktest::WriteFile(dir.File(name), "e");
    std::string path;
    ASSERT_TRUE(platform::ResolveInDirectory(dir.Path(), name, path));
    EXPECT_EQ(pktest::ReadFile(path), "e");
}

TEST(FilesAtomic, WriteReplacesWholeFile) {
    pktest::TempDir dir;
    const std::string path = dir.File("x.bin");
    ASSERT_TRUE(platform::WriteFileAtomic(path, "first version", 13));
    // The second write is shorter than the first, so a passing read proves the old tail of
    // thirteen bytes is gone.
    ASSERT_TRUE(platform::WriteFileAtomic(path, "2nd", 3));
    EXPECT_EQ(pktest::ReadFile(path), "2nd");
    std::vector<std::string> names;
    ASSERT_TRUE(platform::ListDirectory(dir.Path(), names));
    // Only x.bin may remain in the directory.
    EXPECT_EQ(names.size(), 1u) << "no temporary file is left behind";
}

TEST(FilesPositional, ReadAtDoesNotMoveTheSharedPosition) {
    pktest::TempDir dir;
    pktest::WriteFile(dir.File("f"), "0123456789");
    const platform::FileHandle f = platform::OpenFile(dir.File("f"), platform::OpenMode::Read);
    ASSERT_NE(f, platform::kNoFile);
    // The buffers hold three bytes and start zeroed, so after a two-byte read the third byte stays
    // NUL for EXPECT_STREQ.
    char a[3] = {}, b[3] = {};
    ASSERT_EQ(platform::ReadFile(f, a, 2), 2);
    // The sequence traced: the first sequential read takes "01", the positional read at offset 7
    // takes "78", and the next sequential read must continue at offset 2 with "23".
    ASSERT_EQ(platform::ReadFileAt(f, 7, b, 2), 2);
    EXPECT_STREQ(b, "78");
    ASSERT_EQ(platform::ReadFile(f, a, 2), 2);
    EXPECT_STREQ(a, "23");
    platform::CloseFile(f);
}

TEST(TemporaryDirectory, HonoursAnAbsoluteTmpdirElseTmp) {
    const char* saved = std::getenv("TMPDIR");
    // The caller's TMPDIR is saved here and restored at the end, so later tests see the
    // environment unchanged.
    const std::optional<std::string> before = saved ? std::optional<std::string>(saved) : std::nullopt;
    const struct {
        const char* tmpdir;  // null: unset
        const char* expected;
    } cases[] = {
        {nullptr, "/tmp"},
        {"", "/tmp"},
        {"/var/scratch", "/var/scratch"},
        {"/var/scratch//", "/var/scratch"},
        {"/", "/"},
        {"relative/dir", "/tmp"},
    };
    // Empty and relative values fall back to /tmp, trailing slashes are dropped, and "/" itself is
    // kept whole.
    for (const auto& c : cases) {
        if (c.tmpdir) ::setenv("TMPDIR", c.tmpdir, 1);
        else ::unsetenv("TMPDIR");
        EXPECT_EQ(platform::TemporaryDirectory(), c.expected) << (c.tmpdir ? c.tmpdir : "(unset)");
    }
    if (before) ::setenv("TMPDIR", before->c_str(), 1);
    else ::unsetenv("TMPDIR");
}

}  // namespace
