// The screen that the front panel shows while no other is open. For the front-panel thread.
#pragma once

#include <pv5controller/ports/comm_option.h>

#include <cstdint>

namespace panel {

struct PriceView {
  std::uint8_t frame = 0;  ///< 0 to 2
  std::uint8_t line = 0;   ///< 0 to 4
};

extern PriceView price_view;

/// The bit of a network's style byte that drops the "/10" after the tenths digit.
constexpr std::uint8_t style_without_tenths_suffix = 0x02;

/// Draws the price in view, in the style of the port's current network. It also pages through the
/// frames and, about once a minute, refreshes the RSSI LEDs and identifies wired PV3 drivers.
void show_line_prices(const pv5controller::comm_option& port);

/// Marks a price update that is being retried, or a PV3 network mismatch. True when it wrote one.
bool show_transfer_mark();

/// The handlers of the arrow keys.
void cold_key_line_up();
void cold_key_line_down();

}  // namespace panel
