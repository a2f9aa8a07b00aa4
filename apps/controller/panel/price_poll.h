// The price work of the keypad's idle callback, and the cold functions that it asks for.
#pragma once

namespace panel {

/// Takes new POS prices into the line prices, and asks for whatever is due: pending operations, a
/// price retry, the PV3 mismatch poll, POS dimming. It may run on a port thread, so it sends
/// nothing to the sign itself.
void poll_prices();

/// Asks for a failed price update again, every 30 seconds, while the front panel has nothing to do.
void check_price_retry();

/// Under the XPBR function, puts the next synchronisation off by 10 seconds.
void xpbr_sync_timer();

/// Runs the most urgent pending operation.
void run_pending_ops();

/// The UPDATE key: stores the line prices in the product table, which sends them to the sign.
void cold_key_sync_prices();

/// Does the same when prices from the POS still wait for it, in a packet, in a batch that has not
/// ended or behind a screen. The POS does not send them again, so this must come before the program
/// ends, and after the POS monitor, which may be acknowledging a last frame.
void store_owed_prices();

}  // namespace panel
