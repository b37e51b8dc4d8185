#pragma once
// The optional debug monitor: an outside library that watches variables, the
// scenario position and the layers. It is loaded only from a path the user
// names (never searched for). A monitor may offer any subset of the entry
// points; they are looked up once, when it is loaded.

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
    template <class F>
    using Entry = F*;
    // Every entry point a monitor may offer, as "PKD" + name, with its signature.
#define PK_MONITOR_ENTRIES(X)                                                       \
    X(Initialize, void(void*))                                                      \
    X(Release, void())                                                              \
    X(OnUpdateValue, void(int32_t, int32_t))                                        \
    X(OnSnrFileChange, void(const char*))                                           \
    X(OnSnrCmdChange, void(int32_t))                                                \
    X(OnLayOverlap, void())                                                         \
    X(OnUpdateLayImage, void(int32_t, int32_t, const char*, int32_t, int32_t, const void*)) \
    X(OnUpdateLayDrawPos, void(int32_t, int32_t, int32_t, int32_t, int32_t))        \
    X(OnUpdateLayDrawSize, void(int32_t, int32_t, int32_t, int32_t))                \
    X(OnUpdateLayColor, void(int32_t, int32_t, uint32_t))                           \
    X(OnUpdateLayBlend, void(int32_t, int32_t, int32_t))                            \
    X(OnUpdateLayAnti, void(int32_t, int32_t, int32_t))                             \
    X(OnUpdateLayActListNo, void(int32_t, int32_t, int32_t))                        \
    X(OnUpdateLayCamera, void(int32_t, int32_t, int32_t))                           \
    X(OnUpdateLayCamBill, void(int32_t, int32_t, int32_t))                          \
    X(OnUpdateLayCamXYRate, void(int32_t, int32_t, uint32_t))                       \
    X(OnUpdateLayCamWRate, void(int32_t, int32_t, uint32_t))
    // The entry points of the loaded library; null where it offers none.
    struct Entries {
#define PK_MONITOR_FIELD(name, ...) Entry<__VA_ARGS__> name = nullptr;
        PK_MONITOR_ENTRIES(PK_MONITOR_FIELD)
#undef PK_MONITOR_FIELD
    };

    // Calls entry point `fn` when the monitor offers it.
    template <class F, class... Args>
    static void Call(F* fn, Args... args) {
        if (fn) fn(args...);
    }

    void* mLibrary = nullptr;
    Entries mEntries;
    std::string mLoadError;
};
