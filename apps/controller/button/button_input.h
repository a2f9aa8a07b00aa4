#pragma once

#include <pv5controller/ports/gpio.h>

#include <chrono>
#include <memory>

namespace nusa {

/// The service button. Released after more than 5 seconds, it opens the access point and unlocks
/// the user interface; after more than 10, it enables the provisioning page; after more than 15,
/// it does nothing. Each effect lasts five minutes.
class ButtonInput {
 public:
  virtual ~ButtonInput() = default;

  /// Watches the button until the program stops, and returns with the access point secured.
  virtual void input_poll(std::chrono::milliseconds interval) = 0;

  // For any thread.

  /// While it is true, the status LED answers the button and nobody else may drive it.
  [[nodiscard]] virtual bool is_status_led_claimed() const = 0;
  [[nodiscard]] virtual bool is_ap_open() const = 0;

  /// Ends the open window early. Always true.
  virtual bool reset_ap_open_timer() = 0;
};

[[nodiscard]] std::shared_ptr<ButtonInput> make_button_input(
    std::shared_ptr<pv5controller::IGpioInterface> gpio);

}  // namespace nusa
