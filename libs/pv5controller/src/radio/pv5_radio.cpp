// Set-up, power and the reporting of errors.
#include <pv5controller/clock.h>
#include <pv5controller/log/port_log.h>
#include <pv5controller/ports/pins.h>
#include <pv5controller/radio/pv5_radio.h>

#include "radio/driver.h"
#include "util/store_interface.h"

namespace pv5controller {
namespace {

using namespace std::chrono_literals;

constexpr auto power_off_time = 2s;
constexpr auto start_up_time = 1s;
constexpr auto pause_after_detection = 2s;

constexpr unsigned errors_per_reset = 7;

}  // namespace

void PV5RadioInterface::init(std::shared_ptr<IGpioInterface> gpio,
                             std::shared_ptr<IKeybdInterface> keybd) {
  setGPIOInterface(std::move(gpio));
  setKeybdInterface(std::move(keybd));
  turn_on_radio();
}

bool PV5RadioInterface::setGPIOInterface(std::shared_ptr<IGpioInterface> gpio) {
  return store_interface(gpio_interface_, std::move(gpio));
}

bool PV5RadioInterface::setKeybdInterface(std::shared_ptr<IKeybdInterface> keybd) {
  return store_interface(keybd_interface_, std::move(keybd));
}

void PV5RadioInterface::turn_on_radio() {
  if (gpio_interface_) gpio_interface_->set_bits(radio_power_pin);
}

void PV5RadioInterface::turn_off_radio() {
  if (gpio_interface_) gpio_interface_->clear_bits(radio_power_pin);
  ++power_cycles_;
}

void PV5RadioInterface::radio_hardware_reset() {
  turn_off_radio();
  sleep_unless_stopped(power_off_time);
  turn_on_radio();
  sleep_unless_stopped(start_up_time);
}

void PV5RadioInterface::radio_software_reset(comm_option& port) {
  enter_command_mode_digi_SX(port);
  send_AT_command_with_retries(port, AtCommand::software_reset);
  port.set_current_dest_addr(unknown_destination);
  sleep_unless_stopped(start_up_time);
}

int PV5RadioInterface::detect(comm_option& port) {
  turn_on_radio();
  sleep_unless_stopped(start_up_time);
  digi_flush_rx_buffer(port.get_fd());
  sleep_for(escape_guard_time);
  if (!escape_is_answered(port)) return 0;
  send_AT_command(port, AtCommand::leave_command_mode);
  sleep_unless_stopped(pause_after_detection);
  return 1;
}

void PV5RadioInterface::log_status_change(const std::string& uuid, nusa::StatusCodes code) {
  status_changes_.add(uuid, code);
}

StatusChanges PV5RadioInterface::get_status_changes() { return status_changes_.take(); }

void PV5RadioInterface::log_radio_error(const std::string& text, const comm_option& port,
                                        int network, bool no_port) {
  if (no_port) {
    nusa::log_error(text);
  } else {
    nusa::pv5_log(tansy::TraceLevel::error, text, port, network);
  }
  if (nusa::pv5_log_callback) nusa::pv5_log_callback(text);
  if (++radio_error_count_ % errors_per_reset == 0) radio_hardware_reset();
}

}  // namespace pv5controller
