#pragma once
// The optional debug monitor: an outside library that watches variables, the
// scenario position and the layers. It is loaded only from a path the user
// names (never searched for), and each entry point is looked up when it is
// called, so a monitor may offer any subset of them.

#include <cstdint>
#include <string>

class CDebugMonitor {
public:
    ~CDebugMonitor() { Release(); }

    // Loads the library at `path` (made absolute first) and calls
    // PKDInitialize(window). False when it cannot be loaded.
    bool Load(const std::string& path, void* window);
    // Calls PKDRelease and unloads the library. Safe to repeat.
    void Release();
    bool IsLoaded() const { return mLibrary != nullptr; }
    // Why the last Load failed, in the loader's words; empty after a success.
    const std::string& LoadError() const { return mLoadError; }

    void OnUpdateValue(int32_t var, int32_t value);
    void OnSnrFileChange(const char* name);
    void OnSnrCmdChange(int32_t pos);
    void OnLayOverlap();
    void OnUpdateLayImage(int32_t page, int32_t layer, const char* name, int32_t w, int32_t h, const void* pixels);
    void OnUpdateLayDrawPos(int32_t page, int32_t layer, int32_t a, int32_t b, int32_t c);
    void OnUpdateLayDrawSize(int32_t page, int32_t layer, int32_t a, int32_t b);
    void OnUpdateLayColor(int32_t page, int32_t layer, uint32_t argb);
    void OnUpdateLayBlend(int32_t page, int32_t layer, int32_t mode);
    void OnUpdateLayAnti(int32_t page, int32_t layer, int32_t on);
    void OnUpdateLayActListNo(int32_t page, int32_t layer, int32_t no);
    void OnUpdateLayCamera(int32_t page, int32_t layer, int32_t on);
    void OnUpdateLayCamBill(int32_t page, int32_t layer, int32_t on);
    void OnUpdateLayCamXYRate(int32_t page, int32_t layer, float rate);
    void OnUpdateLayCamWRate(int32_t page, int32_t layer, float rate);

private:
    void* Symbol(const char* name) const;
    void* mLibrary = nullptr;
    std::string mLoadError;
};
