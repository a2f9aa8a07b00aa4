#pragma once

#include <atomic>
#include <string>

namespace panel {

/// Runs the update script through sudo and logs the outcome. sudo reads the password from the named
/// file; without one it may not ask.
void install_patches(const std::string& sudo_password_file);

/// Installs the patches when there is a script and no manifest of them yet, and sets `done`.
void run_offline_update(std::atomic<bool>& done, const std::string& sudo_password_file);

}  // namespace panel
