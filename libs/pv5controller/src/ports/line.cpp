#include <fcntl.h>
#include <pv5controller/clock.h>
#include <pv5controller/ports/line.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cstdio>
#include <tuple>

#include "ports/transceiver.h"

namespace pv5controller {
namespace {

using namespace std::chrono_literals;
using std::chrono::milliseconds;

constexpr auto modem_line_settling = 100ms;
constexpr auto pause_before_send = 100ms;
constexpr int short_message_drain_ms = 100;

}  // namespace

int set_modem_lines(int fd) {
  int lines = 0;
  if (ioctl(fd, TIOCMGET, &lines) < 0) {
    std::perror("Error getting status of USB device's control lines");
    return -1;
  }
  lines = (lines & ~TIOCM_DTR) | TIOCM_RTS;
  if (ioctl(fd, TIOCMSET, &lines) < 0) {
    std::perror("Error configuring USB device's DTR and RTS control lines");
    return -1;
  }
  sleep_for(modem_line_settling);
  return 1;
}

void applyPV5PortSettings(termios& settings, std::uint8_t vtime, std::uint8_t vmin,
                          std::uint8_t stop_flag) {
  settings.c_cflag &= ~(PARENB | CSTOPB | CSIZE);
  settings.c_cflag |= CS8 | CREAD | CLOCAL | (stop_flag == 1 ? 0 : CSTOPB);
  settings.c_lflag &= ~(ICANON | ECHO | ECHOE | ECHONL | ISIG);
  settings.c_iflag &= ~(IXON | IXOFF | IXANY);
  settings.c_iflag &= ~(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL);
  settings.c_oflag &= ~(OPOST | ONLCR);
  settings.c_cc[VTIME] = vtime;
  settings.c_cc[VMIN] = vmin;
}

int initPort(int fd, speed_t speed, std::uint8_t vtime, std::uint8_t vmin, std::uint8_t stop_flag,
             bool /*usb*/) {
  termios settings{};
  if (tcgetattr(fd, &settings) < 0) return -1;
  applyPV5PortSettings(settings, vtime, vmin, stop_flag);
  cfsetspeed(&settings, speed);
  tcflush(fd, TCIFLUSH);
  return tcsetattr(fd, TCSANOW, &settings);
}

int initPort(int fd, speed_t speed, std::uint8_t vtime, std::uint8_t vmin, bool usb) {
  initPort(fd, speed, vtime, vmin, 1, usb);
  return usb ? set_modem_lines(fd) : 0;
}

int wait_to_receive(int fd, std::chrono::duration<double> timeout,
                    const std::function<void()>& on_ready) {
  if (fcntl(fd, F_GETFD) < 0) return -1;
  const Wait result = wait_readable(fd, duration_cast<milliseconds>(timeout));
  if (result != Wait::readable) return result == Wait::failed ? -1 : 0;
  if (on_ready) on_ready();
  return 1;
}

int WaitForEmptyTxBuffer(const comm_option& port, int timeout_ms) {
  // USB adapters do not report their line status.
  if (port.get_port_num().starts_with('1')) return 0;

  // No pause between the polls: the reply may begin as soon as the last bit has left.
  const Instant start = now();
  while (true) {
    const bool overdue = duration_cast<milliseconds>(now() - start).count() > timeout_ms;
    unsigned status = 0;
    if (ioctl(port.get_fd(), TIOCSERGETLSR, &status) < 0) {
      std::perror("Error waiting for transmit buffer to empty");
      return -1;
    }
    if ((status & TIOCSER_TEMT) != 0) return 0;
    if (overdue) return 1;
  }
}

void set_direction(const Rs485Pins& pins, bool transmit, IGpioInterface& gpio) {
  for (const std::uint8_t pin : {pins.driver_enable, pins.receiver_disable}) {
    transmit ? gpio.set_bits(pin) : gpio.clear_bits(pin);
  }
}

void set_transmit_state(const comm_option& port, bool transmit, IGpioInterface& gpio) {
  const std::string port_num = port.get_port_num();
  if (port_num == sign_port_a) set_direction(sign_port_a_pins, transmit, gpio);
  if (port_num == sign_port_b) set_direction(sign_port_b_pins, transmit, gpio);
}

void transmit(const comm_option& port, std::span<const std::byte> message, IGpioInterface* gpio) {
  if (gpio) set_transmit_state(port, true, *gpio);
  std::ignore = ::write(port.get_fd(), message.data(), message.size());
  WaitForEmptyTxBuffer(port, short_message_drain_ms);
  if (gpio) set_transmit_state(port, false, *gpio);
}

void EnqueueGenTx(gentx_s request, const comm_option& port, IGpioInterface& gpio) {
  tcflush(port.get_fd(), TCIOFLUSH);
  sleep_for(pause_before_send);
  transmit(port, std::as_bytes(request), &gpio);
}

}  // namespace pv5controller
