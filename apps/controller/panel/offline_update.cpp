#include "panel/offline_update.h"

#include <fcntl.h>
#include <pv5controller/log/log.h>
#include <spawn.h>
#include <support/scope_guard.h>
#include <sys/wait.h>
#include <tansy/paths.h>
#include <tansy/text.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace panel {
namespace {

constexpr int signal_status_base = 128;

bool file_exists(const char* path) { return access(path, F_OK) == 0; }

/// Throws `std::system_error` when sudo cannot be started or the password file cannot be opened.
pid_t start_script(const std::string& password_file) {
  // The file itself is sudo's input, so the password is never in our memory or on a command line.
  const bool with_password = !password_file.empty();
  const char* input = with_password ? password_file.c_str() : tansy::paths::null_device;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  SCOPE_EXIT { posix_spawn_file_actions_destroy(&actions); };
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, input, O_RDONLY, 0);

  const char* arguments[] = {"sudo", with_password ? "-S" : "-n",
                             tansy::paths::offline_update_script, nullptr};
  pid_t child = 0;
  const int error =
      posix_spawnp(&child, arguments[0], &actions, nullptr, const_cast<char**>(arguments), environ);
  if (error != 0) throw std::system_error(error, std::generic_category());
  return child;
}

/// The status as a shell would report it.
int wait_for(pid_t child) {
  int status = 0;
  if (TEMP_FAILURE_RETRY(waitpid(child, &status, 0)) < 0) {
    throw std::system_error(errno, std::generic_category());
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : signal_status_base + WTERMSIG(status);
}

}  // namespace

void install_patches(const std::string& sudo_password_file) try {
  nusa::log_info(
      "Installing security patches - this will take a few minutes.  DO NOT REMOVE POWER!");
  const int status = wait_for(start_script(sudo_password_file));
  if (status == 0) {
    nusa::log_info("Security patches installled.");
  } else {
    nusa::log_error(tansy::cat("Installing security patches failed with status ", status));
  }
} catch (const std::system_error& error) {
  nusa::log_error(tansy::cat("Installing security patches failed: ", error.what()));
}

void run_offline_update(std::atomic<bool>& done, const std::string& sudo_password_file) {
  SCOPE_EXIT { done = true; };
  if (file_exists(tansy::paths::offline_update_script) &&
      !file_exists(tansy::paths::patch_manifest)) {
    install_patches(sudo_password_file);
  }
}

}  // namespace panel
