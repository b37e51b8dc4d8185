// Run-time libraries through the dynamic loader.

#include "platform/Library.h"

#include <dlfcn.h>

namespace platform {

void* OpenLibrary(const std::string& absolutePath, std::string* why) {
    // Only absolute paths: a bare name would make the loader search for it.
    if (absolutePath.empty() || absolutePath[0] != '/') {
        if (why) *why = "the path is not absolute";
        return nullptr;
    }
    void* library = ::dlopen(absolutePath.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!library && why) {
        const char* reason = ::dlerror();
        *why = reason ? reason : "the loader gave no reason";
    }
    return library;
}

void* LibrarySymbol(void* library, const char* name) {
    return library ? ::dlsym(library, name) : nullptr;
}

void CloseLibrary(void* library) {
    if (library) ::dlclose(library);
}

}  // namespace platform
