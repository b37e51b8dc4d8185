#pragma once
// Conversion between the engine's Shift-JIS (code page 932) and UTF-8.

#include <string>
#include <string_view>

namespace platform {

// Converts Shift-JIS to UTF-8. Bytes that do not form a character become U+FFFD.
std::string SjisToUtf8(std::string_view sjis);
// Converts UTF-8 to Shift-JIS; false (with `out` holding what converted) when a
// character has no Shift-JIS form or the input is not UTF-8. `badOffset`
// receives the byte offset of the first offending character.
bool Utf8ToSjis(std::string_view utf8, std::string& out, size_t* badOffset = nullptr);
// Same, for text that is known to convert: characters without a form become '?'.
std::string Utf8ToSjisLossy(std::string_view utf8);

}  // namespace platform
