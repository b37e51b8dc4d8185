#pragma once
// Helpers shared by the tests: temporary directories and files, and data
// paths of the source and build trees.

#include <cstdint>
#include <string>
#include <vector>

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

// Converts UTF-8 test text to the engine's Shift-JIS.
std::string Sjis(const std::string& utf8);

}  // namespace pktest
