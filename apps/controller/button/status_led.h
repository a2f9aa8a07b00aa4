#pragma once

#include <pv5controller/clock.h>
#include <pv5controller/ports/gpio.h>
#include <pv5controller/ports/pins.h>

#include <memory>

namespace nusa {

/// The LED beside the service button.
class StatusLed {
 public:
  explicit StatusLed(std::shared_ptr<pv5controller::IGpioInterface> gpio)
      : gpio_(std::move(gpio)) {}

  [[nodiscard]] bool is_on() const { return !gpio_->read_bit(pin); }
  void set(bool on) const { on ? gpio_->clear_bits(pin) : gpio_->set_bits(pin); }

  /// Sets it and waits, though not once the program stops.
  void hold(bool on, pv5controller::Span span) const {
    set(on);
    pv5controller::sleep_unless_stopped(span);
  }

 private:
  static constexpr std::uint8_t pin = pv5controller::status_led_pin;

  std::shared_ptr<pv5controller::IGpioInterface> gpio_;
};

}  // namespace nusa
