// The trace ring. Plain arrays without constructors, so it works before and
// after everything else, and from a signal handler.

#include "base/Trace.h"

#include <cstdio>
#include <cstring>

#include "platform/Crash.h"

namespace {

constexpr int kSlots = 256;
constexpr int kSlotSize = 1024;

char gRing[kSlots][kSlotSize];
int gWrite = -1;
char gCrashLogPath[4096];

const char kHeader[] = "\x81\x79\x8E\xC0\x8D\x73\x83\x8D\x83\x4F\x81\x7A\n";  // 【実行ログ】 in Shift-JIS

// Formats "%04d:" into `out` without the C library (usable in a signal handler).
int FormatNumber(char* out, int n) {
    char digits[12];
    int len = 0;
    do {
        digits[len++] = static_cast<char>('0' + n % 10);
        n /= 10;
    } while (n > 0);
    int pos = 0;
    for (int i = len; i < 4; ++i) out[pos++] = '0';
    while (len > 0) out[pos++] = digits[--len];
    out[pos++] = ':';
    return pos;
}

// Writes the header, the slots oldest first with running numbers, and the footer.
template <typename Write>
void WriteRing(Write write) {
    write(kHeader, sizeof kHeader - 1);
    write("Old\n", 4);
    int number = 1;
    for (int k = 0; k < kSlots; ++k) {
        const char* slot = gRing[(gWrite + k) % kSlots];
        if (slot[0] == 0) continue;
        char prefix[16];
        const int n = FormatNumber(prefix, number++);
        write(prefix, static_cast<size_t>(n));
        write(slot, std::strlen(slot));
    }
    write("New\n", 4);
}

}  // namespace

bool TraceInit() {
    if (gWrite != -1) return false;
    std::memset(gRing, 0, sizeof gRing);
    gWrite = 0;
    return true;
}

namespace {

// The "CClass::Method" part of a compiler signature such as
// "bool CClass::Method(int)": from after the last space before the parameter
// list up to it.
void QualifiedName(const char* signature, const char** begin, size_t* length) {
    const char* paren = std::strchr(signature, '(');
    if (!paren) paren = signature + std::strlen(signature);
    const char* start = paren;
    while (start > signature && start[-1] != ' ') --start;
    *begin = start;
    *length = static_cast<size_t>(paren - start);
}

// Stores `name` (`length` bytes) and an optional ": message" in the next slot.
void PushParts(const char* name, size_t length, const char* message) {
    if (gWrite < 0) return;
    char* slot = gRing[gWrite];
    size_t n = length < kSlotSize - 2 ? length : kSlotSize - 2;
    std::memcpy(slot, name, n);
    if (message) {
        const char* parts[2] = {": ", message};
        for (const char* part : parts) {
            const size_t m = strnlen(part, kSlotSize - 2 - n);
            std::memcpy(slot + n, part, m);
            n += m;
        }
    }
    slot[n] = '\n';
    slot[n + 1] = 0;
    gWrite = (gWrite + 1) % kSlots;
}

}  // namespace

void TracePush(const char* name) {
    if (gWrite < 0) return;
    // Bounded: leave room for the line feed and the terminator.
    PushParts(name, strnlen(name, kSlotSize - 2), nullptr);
}

void TraceEnter(const char* signature) {
    if (gWrite < 0) return;
    const char* name;
    size_t length;
    QualifiedName(signature, &name, &length);
    PushParts(name, length, nullptr);
}

void TraceMessage(const char* signature, const char* message) {
    if (gWrite < 0) return;
    const char* name;
    size_t length;
    QualifiedName(signature, &name, &length);
    PushParts(name, length, message);
}

bool TraceDump(const char* directory) {
    bool written = false;
    if (directory && gWrite >= 0) {
        char path[4096];
        std::snprintf(path, sizeof path, "%sPKLog.txt", directory);
        if (FILE* f = std::fopen(path, "wb")) {
            WriteRing([f](const char* p, size_t n) { std::fwrite(p, 1, n, f); });
            written = std::fclose(f) == 0;
        }
    }
    std::memset(gRing, 0, sizeof gRing);
    gWrite = -1;
    return written;
}

void TraceSetCrashLogPath(const char* directory) {
    std::snprintf(gCrashLogPath, sizeof gCrashLogPath, "%sPKLog.txt", directory ? directory : "");
}

bool TraceDumpFromSignal() {
    if (gWrite < 0 || gCrashLogPath[0] == 0) return false;
    const int fd = platform::RawCreateFile(gCrashLogPath);
    if (fd < 0) return false;
    WriteRing([fd](const char* p, size_t n) { platform::RawWrite(fd, p, n); });
    platform::RawClose(fd);
    return true;
}
