#pragma once

#include <pv5controller/ports/comm_option.h>
#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <cstdint>

namespace pv5controller {

/// Raw input and output on a serial descriptor. Nothing here throws.
class ISerialComm {
 public:
  virtual ~ISerialComm() = default;

  /// One `write`, with its result.
  virtual ssize_t write_bytes(int fd, const std::uint8_t* data, std::size_t count) = 0;
  /// One `read`, with its result.
  virtual ssize_t read_bytes(int fd, std::uint8_t* buffer, std::size_t size) = 0;
  /// `tcflush` of TCIFLUSH, TCOFLUSH or TCIOFLUSH, with its result.
  virtual int flush_buffer(int fd, int queue) = 0;
  /// 1 once the descriptor is readable or its device has gone, 0 after the time-out or once the
  /// program stops, -1 when the descriptor is not open.
  virtual int wait_for_data(int fd, std::chrono::milliseconds timeout) = 0;
  /// 0 once the last bit has left (at once on a USB port), 1 after the time-out, -1 on failure.
  virtual int wait_for_tx_empty(const comm_option& port, int timeout_ms) = 0;
};

/// The system's serial lines. It has no state, so every port thread may use the same one.
class SerialComm : public ISerialComm {
 public:
  ssize_t write_bytes(int fd, const std::uint8_t* data, std::size_t count) override;
  ssize_t read_bytes(int fd, std::uint8_t* buffer, std::size_t size) override;
  int flush_buffer(int fd, int queue) override;
  int wait_for_data(int fd, std::chrono::milliseconds timeout) override;
  int wait_for_tx_empty(const comm_option& port, int timeout_ms) override;
};

}  // namespace pv5controller
