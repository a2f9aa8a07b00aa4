#pragma once

#include <pv5controller/ops/parallel.h>

#include <cstdint>
#include <string_view>

namespace pv5controller {

/// What the `status_flag` bits of a command come to. Logs when the named command got no response.
[[nodiscard]] Outcome outcome_of_command(const comm_option& port, std::string_view command,
                                         std::uint8_t flags);

/// Sets DisplayCommError after a failure and clears it after a success.
void report_comm_outcome(const Devices& devices, Outcome outcome);

}  // namespace pv5controller
