#pragma once

#include <sys/types.h>
#include <tansy/unique_fd.h>

#include <optional>
#include <string>
#include <vector>

namespace station {

/// A child process. One that still runs when this is destroyed is killed.
class Process {
 public:
  /// With an output file the process appends to that and reads what `type` sends; without one it
  /// shares our terminal. Throws std::system_error.
  Process(const std::vector<std::string>& command, const std::vector<std::string>& environment,
          const std::string& output_file);
  Process(const Process&) = delete;
  Process& operator=(const Process&) = delete;
  ~Process();

  [[nodiscard]] pid_t pid() const { return pid_; }
  void type(std::string_view keys);
  void signal(int number);

  /// Empty while it runs; 128 plus the number for a signal that ended it.
  [[nodiscard]] std::optional<int> exit_status();

 private:
  pid_t pid_ = 0;
  tansy::UniqueFd input_;
  std::optional<int> exit_status_;
};

}  // namespace station
