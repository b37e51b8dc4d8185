/*
 * Implements the shared test helpers. TempDir makes a unique directory with mkdtemp and removes it
 * recursively when the object is destroyed. The file helpers write and read whole files in binary
 * mode. The tree paths prefer a non-empty environment variable over the path compiled in.
 */
#include "tests/support/TestSupport.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/Paths.h"
#include "platform/Text.h"

namespace pktest {

TempDir::TempDir() {
    std::string templ = platform::TemporaryDirectory() + "/pelkora-test-XXXXXX";
    // mkdtemp fills in the XXXXXX in place; on failure mPath stays empty, and the destructor then
    // removes nothing.
    if (char* p = ::mkdtemp(templ.data())) mPath = p;
}

TempDir::~TempDir() {
    std::error_code ec;
    // The error_code overload keeps the destructor from throwing when removal fails.
    if (!mPath.empty()) std::filesystem::remove_all(mPath, ec);
}

bool WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // The stream's state covers both a failed open and a failed write.
    return static_cast<bool>(f);
}

bool WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    return WriteFile(path, std::string(bytes.begin(), bytes.end()));
}

std::string ReadFile(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    // A file that cannot be opened yields an empty string, the same as an empty file.
    return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

std::string SourceDir() {
    const char* e = std::getenv("PK_SOURCE_DIR");
    // An empty variable counts as unset, so the compiled default is used.
    return e && *e ? e : PK_SOURCE_DIR_DEFAULT;
}

std::string BinaryDir() {
    const char* e = std::getenv("PK_BINARY_DIR");
    return e && *e ? e : PK_BINARY_DIR_DEFAULT;
}

std::string Sjis(const std::string& utf8) {
    std::string out;
    platform::Utf8ToSjis(utf8, out);
    return out;
}

}  // namespace pktest
