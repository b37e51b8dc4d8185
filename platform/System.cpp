// The installed platform system and the key names shared by both backends.

#include "platform/System.h"

namespace platform {

namespace {

// Null until SetSystem installs a system; GetSystem returns whatever was set last, with no check.
System* gSystem = nullptr;

// Indexed by the Key value, so the names must stay in the enum's order; the static_assert below
// checks only their count.
constexpr const char* kKeyNames[] = {
    "LButton", "RButton", "Enter", "Escape", "Ctrl", "Shift", "Space", "Tab", "Up",
    "Down", "Left", "Right", "PageUp", "PageDown", "Z", "X", "LAlt", "RAlt",
};
static_assert(sizeof kKeyNames / sizeof kKeyNames[0] == static_cast<size_t>(Key::Count));

}  // namespace

System* GetSystem() { return gSystem; }
void SetSystem(System* system) { gSystem = system; }

const char* KeyName(Key key) {
    const auto i = static_cast<size_t>(key);
    // Count and any value beyond it give null rather than reading past the table.
    return i < static_cast<size_t>(Key::Count) ? kKeyNames[i] : nullptr;
}

// A linear, case-sensitive search over the names; `key` is left untouched when none matches.
bool KeyFromName(const std::string& name, Key& key) {
    for (size_t i = 0; i < static_cast<size_t>(Key::Count); ++i) {
        if (name == kKeyNames[i]) {
            key = static_cast<Key>(i);
            return true;
        }
    }
    return false;
}

}  // namespace platform
