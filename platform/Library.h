#pragma once
// Shared libraries loaded at run time.

#include <string>

namespace platform {

// Loads the library at an absolute path; null when it cannot be loaded, with
// the loader's reason in `why` when given.
void* OpenLibrary(const std::string& absolutePath, std::string* why = nullptr);
void* LibrarySymbol(void* library, const char* name);
void CloseLibrary(void* library);

}  // namespace platform
