#include <pv5controller/clock.h>
#include <pv5controller/ports/loopback.h>

#include "ports/transceiver.h"

namespace pv5controller {
namespace {

using namespace std::chrono_literals;

constexpr auto line_settling = 500us;

void take_from_uart(IGpioInterface& gpio, UartPins pins) {
  configure_pin(gpio, pins.transmit, PinFunction::output, Pull::down);
  configure_pin(gpio, pins.receive, PinFunction::input, Pull::down);
}

void return_to_uart(IGpioInterface& gpio, UartPins pins) {
  set_pin_function(gpio, pins.transmit, PinFunction::uart);
  set_pin_function(gpio, pins.receive, PinFunction::uart);
}

bool is_heard(IGpioInterface& gpio, UartPins sender, UartPins listener) {
  gpio.set_bits(sender.transmit);
  sleep_for(line_settling);
  const bool rose = gpio.read_bit(listener.receive);
  gpio.clear_bits(sender.transmit);
  sleep_for(line_settling);
  const bool fell = !gpio.read_bit(listener.receive);
  return rose && fell;
}

bool is_heard_across(IGpioInterface& gpio, const Rs485Pins& sender, const Rs485Pins& listener) {
  set_direction(listener, false, gpio);
  set_direction(sender, true, gpio);
  const bool heard = is_heard(gpio, sender.uart, listener.uart);
  set_direction(sender, false, gpio);
  return heard;
}

bool hears_itself(IGpioInterface& gpio, const Rs485Pins& port) {
  take_from_uart(gpio, port.uart);
  gpio.set_bits(port.driver_enable);
  gpio.clear_bits(port.receiver_disable);
  const bool heard = is_heard(gpio, port.uart, port.uart);
  set_direction(port, false, gpio);
  return_to_uart(gpio, port.uart);
  return heard;
}

}  // namespace

bool Do485CrossLoopback(IGpioInterface& gpio) {
  take_from_uart(gpio, sign_port_b_pins.uart);
  take_from_uart(gpio, sign_port_a_pins.uart);
  const bool a_to_b = is_heard_across(gpio, sign_port_a_pins, sign_port_b_pins);
  const bool b_to_a = is_heard_across(gpio, sign_port_b_pins, sign_port_a_pins);
  return_to_uart(gpio, sign_port_b_pins.uart);
  return_to_uart(gpio, sign_port_a_pins.uart);
  return a_to_b && b_to_a;
}

bool Do485AInternalLoopback(IGpioInterface& gpio) { return hears_itself(gpio, sign_port_a_pins); }

bool Do485BInternalLoopback(IGpioInterface& gpio) { return hears_itself(gpio, sign_port_b_pins); }

bool Do232Loopback(IGpioInterface& gpio) {
  take_from_uart(gpio, rs232_pins);
  const bool heard = is_heard(gpio, rs232_pins, rs232_pins);
  return_to_uart(gpio, rs232_pins);
  return heard;
}

}  // namespace pv5controller
