// Set-up, the exchanges with the radio and its recognition.
#include <pv5controller/clock.h>
#include <pv5controller/log/log.h>
#include <pv5controller/panel/keypad.h>
#include <pv5controller/ports/line.h>
#include <pv5controller/radio/pv3_radio.h>
#include <tansy/files.h>
#include <tansy/text.h>
#include <unistd.h>

#include <algorithm>
#include <array>

#include "radio/driver.h"
#include "util/store_interface.h"

namespace pv5controller {
namespace {

constexpr std::size_t max_command_size = 79;
constexpr std::size_t max_answer_size = 80;

constexpr std::string_view identify_command = "+R\r";
constexpr std::string_view configure_command = "ATFP262M1ID111BA4DA1TD1RF3IT0BR19200CO1\r";
constexpr std::string_view exit_command = "ATE\r";

}  // namespace

void PV3RadioInterface::init(std::shared_ptr<IGpioInterface> gpio,
                             std::shared_ptr<IKeybdInterface> keybd,
                             std::shared_ptr<ILCDDisplay> lcd,
                             std::shared_ptr<nusa::ErrorReporter> error_reporter) {
  setGPIOInterface(std::move(gpio));
  setKeybdInterface(std::move(keybd));
  setLcdDisplay(std::move(lcd));
  setErrorReporter(std::move(error_reporter));
  RxEnable();
  timer.clear();
}

bool PV3RadioInterface::setGPIOInterface(std::shared_ptr<IGpioInterface> gpio) {
  return store_interface(gpio_interface_, std::move(gpio));
}

bool PV3RadioInterface::setKeybdInterface(std::shared_ptr<IKeybdInterface> keybd) {
  return store_interface(keybd_interface_, std::move(keybd));
}

bool PV3RadioInterface::setLcdDisplay(std::shared_ptr<ILCDDisplay> lcd) {
  return store_interface(lcd_interface_, std::move(lcd));
}

bool PV3RadioInterface::setErrorReporter(std::shared_ptr<nusa::ErrorReporter> error_reporter) {
  return store_interface(error_reporter_, std::move(error_reporter));
}

bool PV3RadioInterface::RxEnable() {
  const std::lock_guard lock(exchange_mutex_);
  rx_buffer_.clear();
  rx_overflow_ = false;
  return true;
}

void PV3RadioInterface::DeviceRxInt(std::uint8_t byte) {
  const std::lock_guard lock(exchange_mutex_);
  if (rx_buffer_.size() < max_answer_size) {
    rx_buffer_ += static_cast<char>(byte);
  } else {
    rx_overflow_ = true;
  }
}

void PV3RadioInterface::SendRadioString(std::string_view text, comm_option& port) {
  if (port.get_fd() < 0) return;
  const std::lock_guard lock(exchange_mutex_);
  EnqueueGenTx(tansy::slurp_bytes(text.substr(0, max_command_size)), port, *gpio_interface_);
}

bool PV3RadioInterface::receive_some(int fd) {
  const int ready = wait_to_receive(fd, radio_poll_interval);
  if (ready == 0) {
    keybd_interface_->get_key();
    return true;
  }
  std::array<std::uint8_t, 256> received;
  const ssize_t count = ready > 0 ? ::read(fd, received.data(), received.size()) : -1;
  for (ssize_t index = 0; index < count; ++index) DeviceRxInt(received[index]);
  return count > 0;
}

int PV3RadioInterface::read_radio_bytes(comm_option& port) {
  const std::lock_guard lock(exchange_mutex_);
  bool failure_logged = false;
  while (!rx_overflow_) {
    if (port.get_fd() < 0 || stop_requested()) port.timer.clear();
    if (port.timer.isExpired()) return 0;
    if (receive_some(port.get_fd())) continue;
    if (!std::exchange(failure_logged, true)) nusa::log_error("Error in waiting");
    sleep_for(radio_poll_interval);
  }
  return 1;
}

void PV3RadioInterface::ask(std::string_view command, comm_option& port) {
  RxEnable();
  SendRadioString(command, port);
  port.timer.set(pv3_answer_time);
  read_radio_bytes(port);
}

bool PV3RadioInterface::answer_has(std::string_view text) const {
  return tansy::contains(rx_buffer_, text);
}

void PV3RadioInterface::restart_recognition() {
  const std::lock_guard lock(exchange_mutex_);
  look_state_ = LookState::idle;
}

int PV3RadioInterface::LookForRadio(comm_option& port) {
  const std::lock_guard lock(exchange_mutex_);
  if (look_state_ == LookState::identifying) return configure_if_identified(port);
  if (look_state_ == LookState::configuring) return finish_configuration(port);
  look_state_ = LookState::identifying;
  ask(identify_command, port);
  return 0;
}

int PV3RadioInterface::configure_if_identified(comm_option& port) {
  // An answer that overflowed ended the read early, and the radio may still be talking.
  if (!port.timer.isExpired()) {
    sleep_for(radio_poll_interval);
    return 0;
  }
  if (!answer_has("SERVER") && !answer_has("CLIENT") && !answer_has("Invalid")) {
    look_state_ = LookState::idle;
    return -1;
  }
  look_state_ = LookState::configuring;
  ask(configure_command, port);
  return 0;
}

int PV3RadioInterface::finish_configuration(comm_option& port) {
  look_state_ = LookState::idle;
  if (std::ranges::count(rx_buffer_, '\r') > 1 && answer_has("Write successful")) {
    ask(exit_command, port);
  }
  return 1;
}

}  // namespace pv5controller
