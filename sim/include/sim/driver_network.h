#pragma once

#include <sim/device.h>

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace sim {

/// One display driver of the earlier generation.
struct Driver {
  /// Drivers with different addresses start with different identities.
  explicit Driver(int linear_address);

  bool keston = false;
  std::uint8_t result_code = 0;  ///< its own error code, put into every reply that has one
  std::array<std::uint8_t, 12> identity{};  ///< equal for the five drivers of a window
  std::array<std::uint8_t, 129>
      status{};  ///< the status reply, but for command, result and dimming

  std::uint8_t type_bits = 0;
  Bytes table{};  ///< the 64 entries of the last self-test
  std::uint8_t dimming_mode = 1;
  std::uint8_t dimming_level = 63;
  std::uint16_t lower_bound = 0;
  std::uint16_t upper_bound = 0;
  std::uint8_t test_pattern = 0;
  bool blanked = false;

  std::uint8_t announced_length = 0;
  Bytes stored_file{};
  bool length_as_announced = false;
  Bytes running_file{};
  std::uint8_t frame_mask = 0;
  std::vector<Bytes> rtd_records{};

  /// The text of a line of the running file, as "3.459"; the display shows line 0 of each frame.
  /// Empty while the driver is blanked or the line is.
  [[nodiscard]] std::string shown(int frame = 0, int line = 0) const;
};

/// Up to 64 drivers on one line. They are named by their linear address, which is counted from 1
/// and is also the `address` of a fault. Driver 1 answers at 0xB0 and reports on the others.
class DriverNetwork : public Device {
 public:
  /// Drivers 1 to `count`.
  explicit DriverNetwork(int count);

  void add_driver(int linear_address);
  void remove_driver(int linear_address);
  void change_driver(int linear_address, const std::function<void(Driver&)>& change);

  [[nodiscard]] Driver driver(int linear_address) const;
  /// What each driver shows in a frame, in the order of their addresses.
  [[nodiscard]] std::vector<std::string> all_shown(int frame = 0) const;

  void receive(ByteView bytes, Wire& wire) override;

 private:
  void serve(const Frame& frame, Wire& wire);
  void broadcast(const Request& request, Wire& wire);
  [[nodiscard]] Bytes execute(const Frame& frame, Driver& driver) const;
  [[nodiscard]] Bytes report(const Driver& first) const;

  std::map<int, Driver> drivers_;
  FrameScanner scanner_;
};

}  // namespace sim
