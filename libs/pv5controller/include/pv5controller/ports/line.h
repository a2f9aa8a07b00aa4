#pragma once

#include <pv5controller/ports/comm_option.h>
#include <pv5controller/ports/gpio.h>
#include <termios.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <span>

namespace pv5controller {

/// The bytes of one generic send. The sender owns them.
using gentx_s = std::span<const std::uint8_t>;

/// Makes `settings` a raw line of 8 data bits without parity. It has one stop bit when `stop_flag`
/// is 1, else two. Hardware flow control is left as it is.
void applyPV5PortSettings(termios& settings, std::uint8_t vtime, std::uint8_t vmin,
                          std::uint8_t stop_flag);

/// Applies those settings and a speed such as B19200, and discards what was received.
/// Returns 0, or -1 on failure. The modem lines are left alone, also on a USB port.
int initPort(int fd, speed_t speed, std::uint8_t vtime, std::uint8_t vmin, std::uint8_t stop_flag,
             bool usb);

/// The same with one stop bit. A USB port then gets `set_modem_lines`, whose result is returned;
/// any other port always gives 0.
int initPort(int fd, speed_t speed, std::uint8_t vtime, std::uint8_t vmin, bool usb);

/// Clears DTR, sets RTS and sleeps until they have settled. Returns 1, or -1 on failure.
int set_modem_lines(int fd);

/// Waits until the descriptor is readable, then calls `on_ready` if there is one.
/// Returns 1 when it is, 0 after the time-out or once the program stops, and -1 when the descriptor
/// is not open or the wait fails. A device that has gone counts as readable.
int wait_to_receive(int fd, std::chrono::duration<double> timeout,
                    const std::function<void()>& on_ready = {});

/// 0 once the last bit has left (at once on a USB port), 1 after the time-out, -1 on failure.
int WaitForEmptyTxBuffer(const comm_option& port, int timeout_ms);

/// Turns the transceiver of a sign port to sending or to listening. Other ports have none.
void set_transmit_state(const comm_option& port, bool transmit, IGpioInterface& gpio);

/// Discards both queues, pauses and sends the request. A failure is not reported.
void EnqueueGenTx(gentx_s request, const comm_option& port, IGpioInterface& gpio);

}  // namespace pv5controller
