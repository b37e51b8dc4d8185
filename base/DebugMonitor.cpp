#include "base/DebugMonitor.h"

#include <cstring>

#include "base/Trace.h"
#include "platform/Files.h"
#include "platform/Library.h"

namespace {

template <typename Fn, typename... Args>
void Call(void* symbol, Args... args) {
    if (symbol) reinterpret_cast<Fn>(symbol)(args...);
}

uint32_t FloatBits(float f) {
    uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    return bits;
}

}  // namespace

bool CDebugMonitor::Load(const std::string& path, void* window) {
    TracePush("CDebugMonitor::Load");
    Release();
    mLoadError.clear();
    if (path.empty()) return false;
    mLibrary = platform::OpenLibrary(platform::AbsolutePath(path), &mLoadError);
    if (!mLibrary) return false;
    Call<void (*)(void*)>(Symbol("PKDInitialize"), window);
    return true;
}

void CDebugMonitor::Release() {
    if (!mLibrary) return;
    Call<void (*)()>(Symbol("PKDRelease"));
    platform::CloseLibrary(mLibrary);
    mLibrary = nullptr;
}

void* CDebugMonitor::Symbol(const char* name) const {
    return mLibrary ? platform::LibrarySymbol(mLibrary, name) : nullptr;
}

void CDebugMonitor::OnUpdateValue(int32_t var, int32_t value) {
    if (mLibrary) Call<void (*)(int32_t, int32_t)>(Symbol("PKDOnUpdateValue"), var, value);
}
void CDebugMonitor::OnSnrFileChange(const char* name) {
    if (mLibrary) Call<void (*)(const char*)>(Symbol("PKDOnSnrFileChange"), name);
}
void CDebugMonitor::OnSnrCmdChange(int32_t pos) {
    if (mLibrary) Call<void (*)(int32_t)>(Symbol("PKDOnSnrCmdChange"), pos);
}
void CDebugMonitor::OnLayOverlap() {
    if (mLibrary) Call<void (*)()>(Symbol("PKDOnLayOverlap"));
}
void CDebugMonitor::OnUpdateLayImage(int32_t page, int32_t layer, const char* name, int32_t w, int32_t h,
                                     const void* pixels) {
    if (mLibrary)
        Call<void (*)(int32_t, int32_t, const char*, int32_t, int32_t, const void*)>(
            Symbol("PKDOnUpdateLayImage"), page, layer, name, w, h, pixels);
}
void CDebugMonitor::OnUpdateLayDrawPos(int32_t page, int32_t layer, int32_t a, int32_t b, int32_t c) {
    if (mLibrary)
        Call<void (*)(int32_t, int32_t, int32_t, int32_t, int32_t)>(Symbol("PKDOnUpdateLayDrawPos"), page, layer, a,
                                                                     b, c);
}
void CDebugMonitor::OnUpdateLayDrawSize(int32_t page, int32_t layer, int32_t a, int32_t b) {
    if (mLibrary)
        Call<void (*)(int32_t, int32_t, int32_t, int32_t)>(Symbol("PKDOnUpdateLayDrawSize"), page, layer, a, b);
}
void CDebugMonitor::OnUpdateLayColor(int32_t page, int32_t layer, uint32_t argb) {
    if (mLibrary) Call<void (*)(int32_t, int32_t, uint32_t)>(Symbol("PKDOnUpdateLayColor"), page, layer, argb);
}
void CDebugMonitor::OnUpdateLayBlend(int32_t page, int32_t layer, int32_t mode) {
    if (mLibrary) Call<void (*)(int32_t, int32_t, int32_t)>(Symbol("PKDOnUpdateLayBlend"), page, layer, mode);
}
void CDebugMonitor::OnUpdateLayAnti(int32_t page, int32_t layer, int32_t on) {
    if (mLibrary) Call<void (*)(int32_t, int32_t, int32_t)>(Symbol("PKDOnUpdateLayAnti"), page, layer, on);
}
void CDebugMonitor::OnUpdateLayActListNo(int32_t page, int32_t layer, int32_t no) {
    if (mLibrary) Call<void (*)(int32_t, int32_t, int32_t)>(Symbol("PKDOnUpdateLayActListNo"), page, layer, no);
}
void CDebugMonitor::OnUpdateLayCamera(int32_t page, int32_t layer, int32_t on) {
    if (mLibrary) Call<void (*)(int32_t, int32_t, int32_t)>(Symbol("PKDOnUpdateLayCamera"), page, layer, on);
}
void CDebugMonitor::OnUpdateLayCamBill(int32_t page, int32_t layer, int32_t on) {
    if (mLibrary) Call<void (*)(int32_t, int32_t, int32_t)>(Symbol("PKDOnUpdateLayCamBill"), page, layer, on);
}
void CDebugMonitor::OnUpdateLayCamXYRate(int32_t page, int32_t layer, float rate) {
    if (mLibrary)
        Call<void (*)(int32_t, int32_t, uint32_t)>(Symbol("PKDOnUpdateLayCamXYRate"), page, layer, FloatBits(rate));
}
void CDebugMonitor::OnUpdateLayCamWRate(int32_t page, int32_t layer, float rate) {
    if (mLibrary)
        Call<void (*)(int32_t, int32_t, uint32_t)>(Symbol("PKDOnUpdateLayCamWRate"), page, layer, FloatBits(rate));
}
