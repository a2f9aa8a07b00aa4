#pragma once

#include <cstdint>

namespace pv5controller {

/// The resistor on a pin.
enum class Pull : std::uint8_t { off = 0, down = 1, up = 2 };

/// What a pin is used for.
enum class PinFunction : std::uint8_t { input = 0b000, output = 0b001, uart = 0b011 };

/// The processor's GPIO registers. Until they are mapped nothing is written and every pin reads
/// low. Threads may drive different pins at once, but only one may set pins up.
class IGpioInterface {
 public:
  virtual ~IGpioInterface() = default;

  /// Opens the register device. Returns the descriptor, which the caller closes, or -1.
  virtual int open_fd() = 0;
  /// Maps the registers of that descriptor. A failure leaves them unmapped.
  virtual void map(int fd) = 0;
  /// Keeps only the bits of `mask` in a register.
  virtual void direct_clear(std::uint8_t word, std::uint32_t mask) = 0;
  /// Sets `bits` in a register.
  virtual void direct_set(std::uint8_t word, std::uint32_t bits) = 0;
  /// Sets the resistor of pin 0 to 27, 44 or 45 and returns 0. Any other pin gives 1.
  virtual int configure_pull_up_down(std::uint8_t pin, Pull mode) = 0;
  /// Drives an output high.
  virtual void set_bits(std::uint8_t pin) = 0;
  /// Drives an output low.
  virtual void clear_bits(std::uint8_t pin) = 0;
  /// True while the pin is high.
  [[nodiscard]] virtual bool read_bit(std::uint8_t pin) = 0;
};

/// The registers of the controller's own board.
class GpioInterface : public IGpioInterface {
 public:
  GpioInterface() = default;
  GpioInterface(const GpioInterface&) = delete;
  GpioInterface& operator=(const GpioInterface&) = delete;
  ~GpioInterface() override;

  int open_fd() override;
  void map(int fd) override;
  void direct_clear(std::uint8_t word, std::uint32_t mask) override;
  void direct_set(std::uint8_t word, std::uint32_t bits) override;
  int configure_pull_up_down(std::uint8_t pin, Pull mode) override;
  void set_bits(std::uint8_t pin) override;
  void clear_bits(std::uint8_t pin) override;
  [[nodiscard]] bool read_bit(std::uint8_t pin) override;

  [[nodiscard]] bool mapped() const { return registers_ != nullptr; }

 private:
  void unmap();
  [[nodiscard]] std::uint32_t load(int word) const;
  void store(int word, std::uint32_t value);

  std::uint32_t* registers_ = nullptr;
};

/// Gives a pin its function and leaves the other pins as they are.
void set_pin_function(IGpioInterface& gpio, std::uint8_t pin, PinFunction function);

/// Gives a pin its function and its resistor.
void configure_pin(IGpioInterface& gpio, std::uint8_t pin, PinFunction function, Pull pull);

}  // namespace pv5controller
