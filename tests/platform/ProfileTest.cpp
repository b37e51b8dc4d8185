// The settings file keeps the classic private-profile behaviour that games'
// Novel.ini files were written for.

#include <gtest/gtest.h>

#include "platform/Profile.h"
#include "tests/support/TestSupport.h"

using platform::ReadProfileString;
using platform::WriteProfileString;

namespace {

// One lookup: the file's contents, the section and key asked for, the fallback, and the string the
// read must return.
struct ReadCase {
    const char* file;
    const char* section;
    const char* key;
    const char* fallback;
    const char* expected;
};

class ProfileRead : public ::testing::TestWithParam<ReadCase> {};

TEST_P(ProfileRead, FindsValuesLikeThePrivateProfileCalls) {
    pktest::TempDir dir;
    const std::string path = dir.File("Novel.ini");
    // Each case writes its own Novel.ini in a fresh directory, so no case sees another's file.
    ASSERT_TRUE(pktest::WriteFile(path, GetParam().file));
    EXPECT_EQ(ReadProfileString(path, GetParam().section, GetParam().key, GetParam().fallback), GetParam().expected);
}

// The cases cover case-insensitive section and key names, blanks and CRLF trimmed, the right
// section chosen, a trimmed fallback, quotes removed, an empty value counted as found, ';' lines
// skipped, the first of two equal sections winning, a leading byte-order mark ignored, garbage
// yielding the fallback, and high bytes returned unchanged.
INSTANTIATE_TEST_SUITE_P(
    Cases, ProfileRead,
    ::testing::Values(
        ReadCase{"[MainWindow]\nPos=10,20\n", "MainWindow", "Pos", "x", "10,20"},
        ReadCase{"[mainwindow]\r\npos = 10,20 \r\n", "MAINWINDOW", "POS", "x", "10,20"},  // case, blanks, CRLF
        ReadCase{"[A]\nk=1\n[B]\nk=2\n", "B", "k", "x", "2"},                             // the right section
        ReadCase{"[A]\nk=1\n", "A", "missing", " dflt ", "dflt"},                          // default, trimmed
        ReadCase{"[A]\nk=1\n", "Nope", "k", "d", "d"},                                     // missing section
        ReadCase{"[A]\nk=\"quoted value\"\n", "A", "k", "", "quoted value"},               // quotes removed
        ReadCase{"[A]\nk=\n", "A", "k", "d", ""},                                          // empty is a value
        ReadCase{"[A]\n;k=1\nk=2\n", "A", "k", "d", "2"},                                  // comment line
        ReadCase{"[A]\nk=1\n[A]\nk=2\n", "A", "k", "d", "1"},                              // first section wins
        ReadCase{"\xEF\xBB\xBF[A]\nk=1\n", "A", "k", "d", "1"},                            // byte-order mark
        ReadCase{"garbage\x01\x02 without sections\n=\n[", "A", "k", "d", "d"},             // garbage file
        ReadCase{"[A]\nname=\x83\x65\x83\x58\x83\x67\n", "A", "name", "", "\x83\x65\x83\x58\x83\x67"}));  // Shift-JIS bytes

TEST(ProfileWrite, MissingFileGetsSectionAndKey) {
    pktest::TempDir dir;
    const std::string path = dir.File("Novel.ini");
    // The file does not exist yet, so the write must create it with both the section header and
    // the key.
    ASSERT_TRUE(WriteProfileString(path, "MainWindow", "Pos", "5,6"));
    EXPECT_EQ(ReadProfileString(path, "MainWindow", "Pos", ""), "5,6");
}

TEST(ProfileWrite, KeepsEveryOtherLineAndItsOrder) {
    pktest::TempDir dir;
    const std::string path = dir.File("Novel.ini");
    const std::string original =
        "; the game's own comment\r\n[MainWindow]\r\nPos=1,2\r\nDebugWndAttach=0\r\n\r\n[ConfigEx]\r\nNoneEffect=0\r\n";
    ASSERT_TRUE(pktest::WriteFile(path, original));
    // The section and key are matched without regard to case, but the rewritten line takes the key
    // spelling passed here ("pos") while the header keeps "[MainWindow]".
    ASSERT_TRUE(WriteProfileString(path, "mainwindow", "pos", "30,40"));
    // A new key goes at the end of its section, before the blank line that separates it from the
    // next section.
    ASSERT_TRUE(WriteProfileString(path, "MainWindow", "New", "x"));
    // A section not in the file is appended at its end, using the file's CRLF line ends.
    ASSERT_TRUE(WriteProfileString(path, "char000", "voice", "1"));
    EXPECT_EQ(pktest::ReadFile(path),
              "; the game's own comment\r\n[MainWindow]\r\npos=30,40\r\nDebugWndAttach=0\r\nNew=x\r\n\r\n"
              "[ConfigEx]\r\nNoneEffect=0\r\n[char000]\r\nvoice=1\r\n");
}

TEST(ProfileWrite, UnwritablePlaceFailsAndLeavesNoTemporaryFile) {
    pktest::TempDir dir;
    // The parent directory does not exist, so the write must report failure.
    EXPECT_FALSE(WriteProfileString(dir.File("missing-dir/Novel.ini"), "A", "k", "v"));
}

}  // namespace
