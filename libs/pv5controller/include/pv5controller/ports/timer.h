#pragma once

#include <pv5controller/clock.h>

#include <atomic>
#include <chrono>
#include <cstdint>

namespace pv5controller {

/// A one-shot time-out.
class ITimer {
 public:
  virtual ~ITimer() = default;

  /// Expires after `seconds`, cut to whole milliseconds. Always true.
  virtual bool set(std::chrono::duration<double> seconds) = 0;
  /// Expires now.
  virtual void clear() = 0;
  /// True once the expiry point has passed.
  [[nodiscard]] virtual bool isExpired() const = 0;
};

/// A time-out on the steady clock. A new one has expired. Any thread may use it.
class Timer : public ITimer {
 public:
  Timer() = default;
  Timer(const Timer& other) noexcept : expiry_(other.expiry_.load()) {}
  Timer& operator=(const Timer& other) noexcept;

  bool set(std::chrono::duration<double> seconds) override;
  void clear() override;
  [[nodiscard]] bool isExpired() const override;

 private:
  std::atomic<Instant> expiry_ = Instant::min();
};

/// A counter that its owner ticks.
class ILegacyTimer {
 public:
  /// Bits of the flag set. With neither step bit a tick is due every 10 ms.
  static constexpr std::uint8_t running = 0x01;
  static constexpr std::uint8_t steps_of_100ms = 0x02;
  static constexpr std::uint8_t steps_of_1s = 0x04;
  static constexpr std::uint8_t counts_up = 0x08;
  static constexpr std::uint8_t expired = 0x80;

  virtual ~ILegacyTimer() = default;

  /// Stores both, except that a count-down from 0 has expired at once. Always true.
  virtual bool set(std::uint8_t flags, std::uint16_t count) = 0;
  /// Stops the timer without marking it expired.
  virtual void clear() = 0;
  [[nodiscard]] virtual bool isOn() const = 0;
  [[nodiscard]] virtual bool isExpired() const = 0;
  [[nodiscard]] virtual std::uint16_t getValue() const = 0;
  [[nodiscard]] virtual std::uint8_t getFlags() const = 0;
  /// Counts one step, modulo 65536. Noticing that the count has reached 0 is the owner's task.
  virtual void tick() = 0;
};

/// The front panel's timer. It takes no lock.
class LegacyTimer : public ILegacyTimer {
 public:
  bool set(std::uint8_t flags, std::uint16_t count) override;
  void clear() override;
  [[nodiscard]] bool isOn() const override { return (flags_ & running) != 0; }
  [[nodiscard]] bool isExpired() const override { return (flags_ & expired) != 0; }
  [[nodiscard]] std::uint16_t getValue() const override { return count_; }
  [[nodiscard]] std::uint8_t getFlags() const override { return flags_; }
  void tick() override;

 private:
  std::uint16_t count_ = 0;
  std::uint8_t flags_ = 0;
};

}  // namespace pv5controller
