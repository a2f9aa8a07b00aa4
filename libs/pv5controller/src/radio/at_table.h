#pragma once

#include <pv5controller/radio/at_command.h>

#include <chrono>
#include <string_view>

namespace pv5controller {

constexpr std::string_view discovery_command = "ATND\r";

/// A fixed command and how long its reply is waited for.
struct AtRow {
  AtCommand command;
  std::string_view text;
  int max_lines = 1;
  std::chrono::milliseconds timeout{1500};
};

/// The row of a command, or null when its number names none.
[[nodiscard]] const AtRow* find_at_row(AtCommand command);

}  // namespace pv5controller
