#pragma once

#include <pv5controller/ports/comm_option.h>
#include <pv5controller/ports/gpio.h>
#include <pv5controller/ports/pins.h>

#include <cstddef>
#include <span>

namespace pv5controller {

/// Turns an RS-485 transceiver to sending or to listening.
void set_direction(const Rs485Pins& pins, bool transmit, IGpioInterface& gpio);

/// Writes a short message, with the line turned round until its last bit has left.
/// Without `gpio` the direction stays as it is. A failure is not reported.
void transmit(const comm_option& port, std::span<const std::byte> message, IGpioInterface* gpio);

}  // namespace pv5controller
