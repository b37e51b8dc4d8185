#pragma once
// Helpers shared by the tests: temporary directories and files, and data
// paths of the source and build trees.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

// Ends the running test as skipped, naming the Debian package that installs
// `path`, when that file or folder is missing: the test needs data no one on
// the project made, and a machine without the package cannot run it.
#define PK_SKIP_WITHOUT_PACKAGE(path, package)                                                       \
    do {                                                                                             \
        if (!std::filesystem::exists(path)) GTEST_SKIP() << (package) << " is not installed (" << (path) \
                                                         << " is missing)";                          \
    } while (0)

namespace pktest {

// A fresh directory under the system's temporary directory, removed with its
// contents when the object goes away. Path() has no final '/'.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& Path() const { return mPath; }
    // Path() + "/" + name
    std::string File(const std::string& name) const { return mPath + "/" + name; }

private:
    std::string mPath;
};

bool WriteFile(const std::string& path, const std::string& bytes);
bool WriteFile(const std::string& path, const std::vector<uint8_t>& bytes);
std::string ReadFile(const std::string& path);

// The source tree and the build tree (from the environment ctest sets, else
// from the paths compiled in).
std::string SourceDir();
std::string BinaryDir();

// The PNG suite of Debian's libsixel-examples.
inline constexpr char kPngSuitePackage[] = "libsixel-examples";
inline constexpr char kPngSuiteDir[] = "/usr/share/doc/libsixel-examples/examples/images/pngsuite";

// Converts UTF-8 test text to the engine's Shift-JIS.
std::string Sjis(const std::string& utf8);

}  // namespace pktest
