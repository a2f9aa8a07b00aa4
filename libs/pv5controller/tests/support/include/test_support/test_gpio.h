#pragma once

#include <pv5controller/ports/gpio.h>

#include <array>
#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

namespace pv5controller::test {

/// Pins that keep their levels and can be wired together. All start low. Any thread may use it.
class TestGpio : public IGpioInterface {
 public:
  /// Has `input` read as `level` says, which may look at other pins.
  void wire(std::uint8_t input, std::function<bool()> level);
  /// Calls `listener` with the level each time that the pin is driven.
  void on_drive(std::uint8_t pin, std::function<void(bool)> listener);

  /// The levels that the pin was driven to, oldest first.
  [[nodiscard]] std::vector<bool> history(std::uint8_t pin) const;
  [[nodiscard]] PinFunction function(std::uint8_t pin) const;
  [[nodiscard]] Pull pull(std::uint8_t pin) const;

  /// Gives a descriptor of /dev/null.
  int open_fd() override;
  void map(int /*fd*/) override {}
  void direct_clear(std::uint8_t word, std::uint32_t mask) override;
  void direct_set(std::uint8_t word, std::uint32_t bits) override;
  int configure_pull_up_down(std::uint8_t pin, Pull mode) override;
  void set_bits(std::uint8_t pin) override { drive(pin, true); }
  void clear_bits(std::uint8_t pin) override { drive(pin, false); }
  [[nodiscard]] bool read_bit(std::uint8_t pin) override;

 private:
  struct Pin {
    std::vector<bool> history;
    Pull pull = Pull::off;
    std::function<bool()> source;
    std::function<void(bool)> listener;
  };

  void drive(std::uint8_t pin, bool level);

  mutable std::recursive_mutex mutex_;
  std::array<Pin, 54> pins_;
  std::array<std::uint32_t, 6> function_select_{};
};

}  // namespace pv5controller::test
