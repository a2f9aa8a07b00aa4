#include "systemctl.h"

#include <ipcadapter/ipc_adapter.h>
#include <support/strprintf.h>
#include <sys/wait.h>

#include <sstream>

namespace systemctl {
namespace {

constexpr char unit_name_characters[] =
    "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789:_.@\\-";
constexpr int signal_status_base = 128;

/// The name reaches a shell and then root's systemctl, so it must be no quote, option or path.
std::string command_line(const char* verb, const std::string& unit) {
  if (unit.empty() || unit.starts_with('-') ||
      unit.find_first_not_of(unit_name_characters) != std::string::npos) {
    throw IpcAdapter::Format("Invalid unit name (%s)", unit.c_str());
  }
  return strprintf("sudo /bin/systemctl %s '%s'", verb, unit.c_str());
}

void RunCommand(const std::string& command) {
  const int status = std::system(command.c_str());
  if (status == -1) throw IpcAdapter::Format("RunCommand(%s) failed to fork", command.c_str());
  const int code = WIFEXITED(status) ? WEXITSTATUS(status) : signal_status_base + WTERMSIG(status);
  if (code != 0) {
    throw IpcAdapter::Format("RunCommand(%s) command exited with failure code %d\n",
                             command.c_str(), code);
  }
}

std::string output_of(const std::string& command) {
  FILE* pipe = ::popen(command.c_str(), "re");
  if (!pipe) return "";
  SCOPE_EXIT { ::pclose(pipe); };
  std::string output;
  for (char piece[256]; std::fgets(piece, sizeof piece, pipe);) output.append(piece).append("\n");
  return output;
}

}  // namespace

void daemon_reload() { RunCommand("sudo /bin/systemctl daemon-reload"); }

void run(const char* verb, const std::string& unit) { RunCommand(command_line(verb, unit)); }

bool is_enabled(const std::string& unit) {
  std::istringstream output(output_of(command_line("is-enabled", unit)));
  for (std::string line; std::getline(output, line);) {
    if (line == "enabled" || line == "enabled-runtime") return true;
  }
  return false;
}

}  // namespace systemctl
