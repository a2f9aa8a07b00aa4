#pragma once

#include <string>

/// Commands run through sudo. Their exact lines are what the machine's sudo rules allow.
namespace systemctl {

/// Throw IpcAdapter unless the command ends with status 0.
void daemon_reload();
void run(const char* verb, const std::string& unit);

bool is_enabled(const std::string& unit);

}  // namespace systemctl
