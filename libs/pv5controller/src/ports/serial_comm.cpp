#include <pv5controller/ports/line.h>
#include <pv5controller/ports/serial_comm.h>
#include <unistd.h>

namespace pv5controller {

ssize_t SerialComm::write_bytes(int fd, const std::uint8_t* data, std::size_t count) {
  return ::write(fd, data, count);
}

ssize_t SerialComm::read_bytes(int fd, std::uint8_t* buffer, std::size_t size) {
  return ::read(fd, buffer, size);
}

int SerialComm::flush_buffer(int fd, int queue) { return tcflush(fd, queue); }

int SerialComm::wait_for_data(int fd, std::chrono::milliseconds timeout) {
  return wait_to_receive(fd, timeout);
}

int SerialComm::wait_for_tx_empty(const comm_option& port, int timeout_ms) {
  return WaitForEmptyTxBuffer(port, timeout_ms);
}

}  // namespace pv5controller
