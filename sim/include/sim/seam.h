#pragma once

/// A pseudo-terminal differs from a UART in `tcflush` and in three `ioctl` requests. The library
/// `serial_seam` replaces both calls, linked into a test or preloaded into the controller.
namespace sim::seam {

/// Whether every transmitter reports that it is still sending. At first none does.
void set_transmitter_busy(bool busy);

/// Whether the requests for the modem lines fail. At first they succeed.
void set_modem_lines_broken(bool broken);

/// The modem lines, as TIOCM_DTR, last set on any port. At first only DTR is set.
[[nodiscard]] int modem_lines();

}  // namespace sim::seam
