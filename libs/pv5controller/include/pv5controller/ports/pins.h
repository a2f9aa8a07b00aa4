#pragma once

#include <cstdint>

namespace pv5controller {

/// The GPIO pins of a UART.
struct UartPins {
  std::uint8_t transmit;
  std::uint8_t receive;
};

/// The GPIO pins of an RS-485 transceiver. It sends while both controls are high and listens
/// while both are low.
struct Rs485Pins {
  UartPins uart;
  std::uint8_t driver_enable;
  std::uint8_t receiver_disable;
};

constexpr Rs485Pins sign_port_a_pins{{8, 9}, 10, 11};
constexpr Rs485Pins sign_port_b_pins{{4, 5}, 6, 7};
constexpr UartPins rs232_pins{12, 13};

/// The radio modems have power while it is high.
constexpr std::uint8_t radio_power_pin = 16;

/// Low while the button is pressed.
constexpr std::uint8_t service_button_pin = 44;
/// The LED is lit while it is low.
constexpr std::uint8_t status_led_pin = 45;

}  // namespace pv5controller
