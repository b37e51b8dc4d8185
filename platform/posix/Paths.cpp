// Per-user directories (XDG) and the single-instance lock.

#include "platform/Paths.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdlib>

namespace platform {

namespace {

std::string Home() {
    const char* h = std::getenv("HOME");
    if (h && *h) return h;
    const passwd* pw = ::getpwuid(::getuid());
    return pw && pw->pw_dir ? pw->pw_dir : "/tmp";
}

std::string XdgDir(const char* var, const char* fallback) {
    const char* v = std::getenv(var);
    // The XDG rules ignore relative paths.
    if (v && v[0] == '/') return std::string(v) + "/pelkora";
    return Home() + fallback + "/pelkora";
}

int gLockFd = -1;

}  // namespace

std::string UserConfigDirectory() { return XdgDir("XDG_CONFIG_HOME", "/.config"); }
std::string UserDataDirectory() { return XdgDir("XDG_DATA_HOME", "/.local/share"); }

std::string TemporaryDirectory() {
    const char* v = std::getenv("TMPDIR");
    std::string dir = v && v[0] == '/' ? v : "/tmp";
    while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
    return dir;
}

bool AcquireInstanceLock(const std::string& directory) {
    ReleaseInstanceLock();
    std::string path = directory;
    if (path.empty() || path.back() != '/') path += '/';
    path += ".pelkora.lock";
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) return true;  // a directory we cannot lock in cannot be shared either
    // flock is atomic and is released by the kernel when the process ends,
    // so a crash never leaves a stale lock behind.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return false;
    }
    gLockFd = fd;
    return true;
}

void ReleaseInstanceLock() {
    if (gLockFd >= 0) {
        ::flock(gLockFd, LOCK_UN);
        ::close(gLockFd);
        gLockFd = -1;
    }
}

}  // namespace platform
