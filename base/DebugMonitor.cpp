/*
 * Binds the optional monitor library and forwards engine notifications to it. Load opens the
 * library, fills every entry pointer by name and calls its Initialize entry. Each On* method then
 * passes its arguments through Call, which does nothing for an entry the library lacks, so all of
 * them do nothing when no library is loaded. Release calls the library's Release entry and clears
 * the pointers.
 */
#include "base/DebugMonitor.h"

#include <cstring>

#include "base/Trace.h"
#include "platform/Files.h"
#include "platform/Library.h"

namespace {

// Floats cross to the monitor as their bit patterns.
uint32_t FloatBits(float f) {
    // memcpy copies the bytes without breaking aliasing rules. For example, 1.0f crosses as
    // 0x3F800000.
    uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    return bits;
}

}  // namespace

bool CDebugMonitor::Load(const std::string& path, void* window) {
    PK_TRACE();
    // Dropping any loaded library first lets Load be called again. An empty path then fails with
    // LoadError still empty.
    Release();
    mLoadError.clear();
    if (path.empty()) return false;
    mLibrary = platform::OpenLibrary(platform::AbsolutePath(path), &mLoadError);
    if (!mLibrary) return false;
// Each name is looked up as "PKD" plus the name, for example PKDOnSnrCmdChange, and cast to its
// signature from the entry list.
#define PK_MONITOR_RESOLVE(name, ...) \
    mEntries.name = reinterpret_cast<Entry<__VA_ARGS__>>(platform::LibrarySymbol(mLibrary, "PKD" #name));
    PK_MONITOR_ENTRIES(PK_MONITOR_RESOLVE)
#undef PK_MONITOR_RESOLVE
    Call(mEntries.Initialize, window);
    return true;
}

void CDebugMonitor::Release() {
    if (!mLibrary) return;
    // PKDRelease runs before the library is closed, since its code lives there. Resetting mEntries
    // afterwards leaves no pointer into the unloaded library.
    Call(mEntries.Release);
    platform::CloseLibrary(mLibrary);
    mLibrary = nullptr;
    mEntries = Entries{};
}

void CDebugMonitor::OnUpdateValue(int32_t var, int32_t value) { Call(mEntries.OnUpdateValue, var, value); }
void CDebugMonitor::OnSnrFileChange(const char* name) { Call(mEntries.OnSnrFileChange, name); }
void CDebugMonitor::OnSnrCmdChange(int32_t pos) { Call(mEntries.OnSnrCmdChange, pos); }
void CDebugMonitor::OnLayOverlap() { Call(mEntries.OnLayOverlap); }
void CDebugMonitor::OnUpdateLayImage(int32_t page, int32_t layer, const char* name, int32_t w, int32_t h,
                                     const void* pixels) {
    Call(mEntries.OnUpdateLayImage, page, layer, name, w, h, pixels);
}
void CDebugMonitor::OnUpdateLayDrawPos(int32_t page, int32_t layer, int32_t a, int32_t b, int32_t c) {
    Call(mEntries.OnUpdateLayDrawPos, page, layer, a, b, c);
}
void CDebugMonitor::OnUpdateLayDrawSize(int32_t page, int32_t layer, int32_t a, int32_t b) {
    Call(mEntries.OnUpdateLayDrawSize, page, layer, a, b);
}
void CDebugMonitor::OnUpdateLayColor(int32_t page, int32_t layer, uint32_t argb) {
    Call(mEntries.OnUpdateLayColor, page, layer, argb);
}
void CDebugMonitor::OnUpdateLayBlend(int32_t page, int32_t layer, int32_t mode) {
    Call(mEntries.OnUpdateLayBlend, page, layer, mode);
}
void CDebugMonitor::OnUpdateLayAnti(int32_t page, int32_t layer, int32_t on) {
    Call(mEntries.OnUpdateLayAnti, page, layer, on);
}
void CDebugMonitor::OnUpdateLayActListNo(int32_t page, int32_t layer, int32_t no) {
    Call(mEntries.OnUpdateLayActListNo, page, layer, no);
}
void CDebugMonitor::OnUpdateLayCamera(int32_t page, int32_t layer, int32_t on) {
    Call(mEntries.OnUpdateLayCamera, page, layer, on);
}
void CDebugMonitor::OnUpdateLayCamBill(int32_t page, int32_t layer, int32_t on) {
    Call(mEntries.OnUpdateLayCamBill, page, layer, on);
}
void CDebugMonitor::OnUpdateLayCamXYRate(int32_t page, int32_t layer, float rate) {
    Call(mEntries.OnUpdateLayCamXYRate, page, layer, FloatBits(rate));
}
void CDebugMonitor::OnUpdateLayCamWRate(int32_t page, int32_t layer, float rate) {
    Call(mEntries.OnUpdateLayCamWRate, page, layer, FloatBits(rate));
}
