#pragma once

#include <sim/fault.h>
#include <sim/frame.h>
#include <sim/wire.h>

#include <chrono>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace sim {

using Lock = std::unique_lock<std::recursive_mutex>;

/// Locks the whole simulation, once every line has served what the controller has written so far.
/// Whatever reads or changes a device from outside takes it, and so sees the effect of a frame that
/// nobody waits for. A thread may take it again.
[[nodiscard]] Lock settle();

/// A frame or a text command that a device has heard.
struct Request {
  std::optional<Frame> frame{};
  std::string text{};  ///< without its carriage return
  std::chrono::steady_clock::time_point time = std::chrono::steady_clock::now();

  /// The first byte of a frame's payload.
  [[nodiscard]] std::optional<std::uint8_t> command() const;
};

/// Something at the far end of a line or behind a radio. It keeps a record of what it hears and
/// misbehaves when asked to.
class Device {
 public:
  Device() = default;
  Device(const Device&) = delete;
  Device& operator=(const Device&) = delete;
  virtual ~Device() = default;

  /// Takes the next bytes from the controller, which may be part of a request or several, and
  /// answers on `wire`. The caller holds the simulation's lock.
  virtual void receive(ByteView bytes, Wire& wire) = 0;

  /// What was heard, oldest first. Only the latest 100,000 requests are kept.
  [[nodiscard]] std::vector<Request> record() const;
  /// The frames of the record; with `command`, only those of that command.
  [[nodiscard]] std::vector<Frame> frames(std::optional<std::uint8_t> command = {}) const;
  /// The text commands of the record.
  [[nodiscard]] std::vector<std::string> texts() const;
  void clear_record();

  /// Switches a fault on. When several match a request, the earliest strikes.
  void inject(Fault fault);
  void clear_faults();

 protected:
  /// Adds a request to the record.
  void note(Request request);
  /// The fault that strikes this request to that part of the device; its kind is `none` when there
  /// is none. Ask once for each request, as asking uses up a counted fault.
  [[nodiscard]] Fault fault_for(const Request& request, std::optional<int> address = {});

  /// Sends a reply frame as `fault` leaves it. A refusal gets 2 as the low nibble of its tag.
  void answer(Wire& wire, Frame reply, const Fault& fault);
  /// Sends any other reply. The faults that change a reply's contents are the caller's to apply.
  void answer(Wire& wire, Bytes reply, const Fault& fault);

 private:
  std::deque<Request> record_;
  std::vector<Fault> faults_;
  std::shared_ptr<void> noise_;
};

}  // namespace sim
