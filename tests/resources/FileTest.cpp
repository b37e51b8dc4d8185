// Plain files through CFile.

#include "resources/File.h"

#include <gtest/gtest.h>

#include "tests/support/TestSupport.h"

namespace {

// Seek returns the new position counted from the start: -2 from the end of 10 bytes gives 8.
// Seeking before the start yields 0xFFFFFFFF. A second Close after the first is allowed.
TEST(CFile, WriteThenReadBack) {
    pktest::TempDir dir;
    const std::string path = dir.File("CONFIG.SAV");
    CFile file;
    ASSERT_TRUE(file.Open(path.c_str(), EFileAccess::Write, EFileCreation::CreateAlways));
    EXPECT_EQ(file.Write("0123456789", 10), 10u);
    file.Close();
    file.Close();

    ASSERT_TRUE(file.Open(path.c_str(), EFileAccess::Read, EFileCreation::OpenExisting));
    EXPECT_EQ(file.Size(), 10u);
    EXPECT_EQ(file.Seek(4, EFileSeek::Begin), 4u);
    char buf[4];
    ASSERT_EQ(file.Read(buf, 3), 3u);
    EXPECT_EQ(std::string(buf, 3), "456");
    EXPECT_EQ(file.Seek(-2, EFileSeek::End), 8u);
    EXPECT_EQ(file.Read(buf, 3), 0u);  // two bytes left: a short read counts as none
    EXPECT_EQ(file.Seek(-20, EFileSeek::Current), 0xFFFFFFFFu);
    EXPECT_EQ(file.Write("x", 1), 0u);  // opened for reading
}

// A failed Open leaves the file closed with size 0. CreateAlways truncates the 12 bytes already
// there. A directory is refused even under OpenExisting.
TEST(CFile, CreateAlwaysEmptiesAndOpenExistingNeedsAFile) {
    pktest::TempDir dir;
    const std::string path = dir.File("GAME01.SAV");
    CFile file;
    EXPECT_FALSE(file.Open(path.c_str(), EFileAccess::Read, EFileCreation::OpenExisting));
    EXPECT_FALSE(file.IsOpen());
    EXPECT_EQ(file.Size(), 0u);
    pktest::WriteFile(path, "old contents");
    ASSERT_TRUE(file.Open(path.c_str(), EFileAccess::ReadWrite, EFileCreation::CreateAlways));
    EXPECT_EQ(file.Size(), 0u);
    EXPECT_EQ(file.Write("new", 3), 3u);
    EXPECT_EQ(file.Seek(0, EFileSeek::Begin), 0u);
    char buf[3];
    EXPECT_EQ(file.Read(buf, 3), 3u);
    file.Close();
    EXPECT_EQ(pktest::ReadFile(path), "new");
    EXPECT_FALSE(file.Open(dir.Path().c_str(), EFileAccess::Read, EFileCreation::OpenExisting));
}

}  // namespace
