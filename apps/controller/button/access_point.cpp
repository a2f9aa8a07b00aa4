#include "button/access_point.h"

#include <pv5controller/clock.h>
#include <pv5controller/log/log.h>
#include <support/scope_guard.h>
#include <tansy/paths.h>
#include <tansy/text.h>
#include <tansy/thread.h>

#include <algorithm>
#include <cstdlib>

#include "button/files.h"

namespace nusa {
namespace {

using namespace std::chrono_literals;
namespace paths = tansy::paths;

constexpr auto open_window = 5min;
constexpr auto window_check_interval = 1s;

constexpr char open_hostapd_config[] =
    "channel=1\n"
    "country_code=US\n"
    "interface=uap0\n"
    "hw_mode=g\n"
    "macaddr_acl=0\n"
    "auth_algs=1\n"
    "ssid=Petravo5\n"
    "ignore_broadcast_ssid=0\n"
    "wpa=0\n";

// Whatever becomes of one command, the next must run.
void run(const char* command) { std::ignore = std::system(command); }

void restart_networking() {
  run("sudo /usr/bin/nusa-netstop");
  run("sudo /usr/bin/nusa-netstart");
}

void stop_ssh() {
  run("sudo systemctl stop ssh");
  run("sudo systemctl disable ssh");
  run("sudo killall sshd");
}

bool hostapd_has_password(const char* path = paths::hostapd_config) {
  const auto lines = tansy::split(read_file(path).value_or(""), "\n");
  return std::ranges::any_of(lines, [](const std::string& line) {
    return line.starts_with("wpa_passphrase") && tansy::contains(line, "=");
  });
}

void write_config(const char* path, std::string_view content) {
  if (!write_file(path, content)) log_error(tansy::cat("Failed to write ", path));
}

bool copy(const char* from, const char* to) {
  const auto content = read_file(from);
  const bool copied = content && write_file(to, *content, mode_of(from));
  if (!copied) log_error(tansy::cat("Failed to copy ", from, " to ", to));
  return copied;
}

bool make_backups() {
  return copy(paths::hostapd_config, paths::hostapd_backup) &&
         copy(paths::networking_config, paths::networking_backup);
}

// The password comes back last, so that the next start finishes what a power loss cuts short.
void restore_backups() {
  copy(paths::networking_backup, paths::networking_config);
  copy(paths::hostapd_backup, paths::hostapd_config);
  restart_networking();
}

/// False, leaving both files alone, when the secured configuration could not be kept.
bool write_open_ap_config() {
  if (hostapd_has_password() && !make_backups()) return false;
  write_config(paths::hostapd_config, open_hostapd_config);
  write_config(paths::networking_config, "enable_ap=1\n");
  return true;
}

void secure() {
  // The user interface may have stored a new password meanwhile.
  if (!hostapd_has_password()) {
    log_info(
        "5 minute open access point timeout expired - securing access point. Wait 1 minute and "
        "hold button again to re-open");
    restore_backups();
    stop_ssh();
  }
  if (!hostapd_has_password()) return log_error("The access point could not be secured");
  log_info(
      "Finished securing access point. Hold button until STATUS LED blinks twice and release to "
      "open the access point");
}

}  // namespace

void AccessPoint::recover() {
  if (!read_file(paths::networking_config)) write_config(paths::networking_config, "enable_ap=0");
  const bool left_open = !hostapd_has_password() && hostapd_has_password(paths::hostapd_backup) &&
                         read_file(paths::networking_backup);
  if (!left_open) return;
  log_info("Detected open access point on power up, restoring backup access point configuration");
  restore_backups();
}

void AccessPoint::open() {
  secure_and_wait();
  ap_window_active_ = true;
  ap_open_ = true;
  thread_ = tansy::start_thread("access point", [this] {
    SCOPE_EXIT {
      ap_window_active_ = false;
      ap_open_ = false;
    };
    run_window();
  });
}

void AccessPoint::secure_and_wait() {
  end_window();
  if (thread_.joinable()) thread_.join();
}

void AccessPoint::run_window() {
  if (!write_open_ap_config()) {
    return log_error("The access point stays secured: its configuration could not be backed up");
  }
  restart_networking();
  log_info("Access point open");
  run("sudo systemctl start ssh");

  const auto end = pv5controller::now() + open_window;
  while (ap_window_active_ && pv5controller::now() < end) {
    if (!pv5controller::sleep_unless_stopped(window_check_interval)) break;
  }
  ap_window_active_ = false;
  secure();
}

}  // namespace nusa
