// The front panel's care of the earlier-generation networks. All but `pv3_mismatch_check` send, and
// belong to the front-panel thread.
#pragma once

#include <pv5controller/ports/comm_option.h>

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

/// Has the drivers of every network of the port show their message again. With several networks,
/// `settle` is called after each.
void run_message_on_all_networks(pv5controller::comm_option& port,
                                 const std::function<void()>& settle);

/// Sends the intensity that the POS has set to the current port.
void apply_pos_dimming();

}  // namespace panel
