#pragma once

#include <termios.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

namespace sim {

using Bytes = std::vector<std::uint8_t>;
using ByteView = std::span<const std::uint8_t>;

[[nodiscard]] inline Bytes to_bytes(std::string_view text) { return {text.begin(), text.end()}; }

/// The way from a device back to the controller.
class Wire {
 public:
  virtual ~Wire() = default;

  /// Sends the bytes, `delay` after those before them.
  virtual void send(Bytes bytes, std::chrono::milliseconds delay = {}) = 0;
  /// Sends noise for as long as `cause` lives.
  virtual void babble(std::weak_ptr<void> cause) = 0;
  /// Pulls the plug for good: the controller's reads give nothing and its writes fail.
  virtual void unplug() = 0;
  /// The speed that the controller has set, as B19200.
  [[nodiscard]] virtual speed_t speed() const = 0;
  /// Renames the client radio that the device is wired to, if there is one.
  virtual void rename_radio(std::string_view /*name*/) {}
};

}  // namespace sim
