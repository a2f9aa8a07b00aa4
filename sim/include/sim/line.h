#pragma once

#include <sim/device.h>
#include <sim/wire.h>
#include <tansy/unique_fd.h>

#include <chrono>
#include <deque>
#include <filesystem>
#include <memory>
#include <optional>
#include <thread>

namespace sim {

/// A pseudo-terminal with a device on its master side, served by a thread of its own. The
/// controller opens `path()` like any serial port and finds it as the kernel made it, echo and all.
class Line : public Wire {
 public:
  using TimePoint = std::chrono::steady_clock::time_point;

  /// A line with nothing on it: what the controller writes is read and dropped.
  /// Throws std::system_error when the system has no pseudo-terminal to give.
  Line();
  /// The device must outlive the line.
  explicit Line(Device& device);
  Line(const Line&) = delete;
  Line& operator=(const Line&) = delete;
  ~Line() override;

  /// Puts another device on the line.
  void attach(Device& device);

  /// The slave side, under /dev/pts.
  [[nodiscard]] const std::filesystem::path& path() const { return path_; }
  /// Makes `link`, as /dev/ttyUSB0, lead to the line, in place of whatever it led to.
  /// It is removed when the line is unplugged or destroyed.
  void link_at(const std::filesystem::path& link);
  /// Opens the slave side as the controller would. The line settings are left to the caller.
  [[nodiscard]] tansy::UniqueFd open_port() const;

  void send(Bytes bytes, std::chrono::milliseconds delay = {}) override;
  void babble(std::weak_ptr<void> cause) override;
  void unplug() override;
  [[nodiscard]] speed_t speed() const override;

  /// While on, delays and noise no longer follow the real clock but only `advance`.
  static void use_manual_time(bool on);
  /// Sends what is due at `now` on the line that the controller has open as `fd`. A delay counts
  /// from the first call that finds it. Returns false when `fd` is no simulated line.
  static bool advance(int fd, TimePoint now);

 private:
  struct Outgoing {
    Bytes bytes;
    std::chrono::milliseconds delay;
    std::optional<TimePoint> due{};
  };

  friend Lock settle();

  void run(const std::stop_token& stop);
  void take_input();
  void send_due(TimePoint now);
  void write(ByteView bytes);
  [[nodiscard]] bool is_open_as(int fd) const;

  tansy::UniqueFd master_;
  std::filesystem::path path_;
  tansy::UniqueFd slave_;  // without it the master hangs up whenever the controller closes the port
  std::filesystem::path link_;
  Device* device_ = nullptr;
  std::deque<Outgoing> outgoing_;
  std::weak_ptr<void> noise_;
  std::jthread thread_;
};

}  // namespace sim
