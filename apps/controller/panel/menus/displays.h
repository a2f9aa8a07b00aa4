// What the screens that talk to displays have in common.
#pragma once

#include <pv5controller/ports/comm_option.h>

#include <cstdint>

namespace panel {

/// The test patterns of the earlier generation's drivers.
enum class Pattern : std::uint8_t {
  off = 0,
  cycle_bits = 1,
  cycle_numbers = 2,
  diagnostic = 3,
  line_mapping = 8,
  style = 9,
  dimming = 14,
};

/// Broadcasts a pattern on the selected network. The last key stays as it is.
void show_pattern(pv5controller::comm_option& port, Pattern pattern);

/// False, after telling the operator, when the current port's displays are not of the earlier
/// generation.
bool require_bidirectional_link();

/// Lets the operator choose among the port's networks, if it has several, by moving the pattern
/// from one to the next. `network` must be the selected one. False when the screen was left.
bool choose_network(pv5controller::comm_option& port, Pattern pattern, int& network);

/// Chooses the price line that each driver shows. The cold keys are off meanwhile.
void MenuLineMapping(pv5controller::comm_option& port);

}  // namespace panel
