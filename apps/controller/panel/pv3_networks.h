// The front panel's care of the earlier-generation networks. All but `pv3_mismatch_check` send, and
// belong to the front-panel thread.
#pragma once

#include <pv5controller/ports/comm_option.h>

#include <cstdint>
#include <functional>

namespace panel {

/// Asks each PV3 radio for its networks, selects the last such port, and raises or clears the
/// network mismatch.
void discover_pv3_radio_networks();

/// Asks for `pv3_mismatch_poll` when there is a mismatch and the poll is due.
void pv3_mismatch_check();

/// Counts the networks again. When some have come back, it enters the price retry state, so that
/// they are sent the prices that they missed.
void pv3_mismatch_poll();

/// Selects a network on the port's radio, of whichever generation that is.
void select_network(pv5controller::comm_option& port, std::uint8_t network);

/// Gives the radio the time to send, unless the operator leaves (true).
bool let_network_settle();

/// Calls `send` for every network of the port. With several networks, each is selected first and
/// `settle` is called after it.
void on_all_networks(pv5controller::comm_option& port, const std::function<void()>& send,
                     const std::function<void()>& settle);

/// Has the drivers of every network of the port show their message again.
void run_message_on_all_networks(pv5controller::comm_option& port,
                                 const std::function<void()>& settle);

/// Sends the intensity that the POS has set to the current port.
void apply_pos_dimming();

}  // namespace panel
