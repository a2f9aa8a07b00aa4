// The two switches of the web user interface that the service button works. A failure is logged
// and leaves the file as it was; a change is published.
#pragma once

#include <chrono>

namespace nusa {

enum class SwitchResult {
  changed,
  unreadable,  ///< The file is missing or is no JSON.
  not_saved,   ///< Worth another try: the lock is taken, or the write failed.
};

/// Shows or hides the device-provisioning page. Never creates the configuration file.
SwitchResult set_provisioning(bool enable);

/// False too when the access state cannot be read.
[[nodiscard]] bool ui_access_disabled();

/// Lifts the lock on the user interface for a time. An unreadable state is rebuilt as locked.
[[nodiscard]] bool set_ui_access_override(std::chrono::seconds duration);

}  // namespace nusa
