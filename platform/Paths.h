#pragma once
// Per-user locations and the single-instance lock.

#include <string>

namespace platform {

// $XDG_CONFIG_HOME/pelkora (default ~/.config/pelkora), without a final '/'.
std::string UserConfigDirectory();
// $XDG_DATA_HOME/pelkora (default ~/.local/share/pelkora), without a final '/'.
std::string UserDataDirectory();
// Where temporary files go: $TMPDIR when set (a relative value is ignored),
// else /tmp; without a final '/'.
std::string TemporaryDirectory();

// Takes the single-instance lock of a directory: an atomic create-or-fail
// lock file held until ReleaseInstanceLock or the end of the process.
// False when another running process holds it.
bool AcquireInstanceLock(const std::string& directory);
void ReleaseInstanceLock();

}  // namespace platform
