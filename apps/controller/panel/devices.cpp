#include "panel/devices.h"

#include <fcntl.h>
#include <pv5controller/log/log.h>
#include <pv5controller/ports/comm_port_ops.h>
#include <pv5controller/ports/pins.h>
#include <pv5controller/sign_state.h>
#include <tansy/paths.h>
#include <tansy/unique_fd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "panel/legacy_timers.h"
#include "panel/services.h"

namespace panel {

using namespace pv5controller;

const std::shared_ptr<KeybdInterface> keypad = std::make_shared<KeybdInterface>();
const std::shared_ptr<lcdDisplay> lcd = std::make_shared<lcdDisplay>();
const std::shared_ptr<GpioInterface> gpio = std::make_shared<GpioInterface>();
const std::shared_ptr<ISerialComm> serial = std::make_shared<SerialComm>();
const std::shared_ptr<IPV3RadioInterface> pv3_radio = std::make_shared<PV3RadioInterface>();
const std::shared_ptr<PV5RadioInterface> pv5_radio = std::make_shared<PV5RadioInterface>();
const std::shared_ptr<R3700Manager> manager = std::make_shared<R3700Manager>();
DataEditInterface editor;
POSInterface pos_link('1', '1');
TransmitOpManager engine;

namespace {

constexpr std::uint8_t spare_input_pin = 15;
constexpr std::uint16_t first_usb_check_seconds = 180;

constexpr std::uint8_t transceiver_pins[] = {
    sign_port_b_pins.driver_enable, sign_port_b_pins.receiver_disable,
    sign_port_a_pins.driver_enable, sign_port_a_pins.receiver_disable};

bool map_gpio() {
  const tansy::UniqueFd device(gpio->open_fd());
  if (device) gpio->map(device.get());
  return gpio->mapped();
}

void configure_pins() {
  for (const auto pin : transceiver_pins)
    configure_pin(*gpio, pin, PinFunction::output, Pull::down);
  configure_pin(*gpio, spare_input_pin, PinFunction::input, Pull::down);
  configure_pin(*gpio, radio_power_pin, PinFunction::output, Pull::down);
  gpio->configure_pull_up_down(service_button_pin, Pull::up);
  configure_pin(*gpio, status_led_pin, PinFunction::output, Pull::up);

  for (const auto pin : transceiver_pins) gpio->clear_bits(pin);
  gpio->set_bits(radio_power_pin);
  gpio->set_bits(status_led_pin);
}

void open_pos_port(comm_option& port) {
  const int fd = open(tansy::paths::pos_port, O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (fd >= 0) {
    initPort(fd, B9600, 0, 1, false);
  } else {
    std::printf("Error opening POS port: %s\n", std::strerror(errno));
  }
  const auto lock = lock_sign_state();
  port.set_fd(fd);
  port.set_fs_location(tansy::paths::pos_port);
}

}  // namespace

void setup_gpio_pins() {
  static std::once_flag once;
  std::call_once(once, [] {
    if (map_gpio()) return configure_pins();
    nusa::log_error("Unable to map the GPIO registers; continuing without them");
  });
}

void open_pos_device(std::vector<comm_option>& ports, comm_option& pos_port) {
  open_pos_port(pos_port);
  open_sign_ports(ports, true);
  try_open_usb_ports(ports);
  set_legacy_timer(timer_unit::seconds, timer::usb_check, first_usb_check_seconds);
}

void connect_devices() {
  const Services given = services();
  lcd->init();
  {
    const auto lock = lock_sign_state();
    pos_link.init(gpio, lcd, given.publisher, serial);
  }
  pv5_radio->init(gpio, keypad);
  pv3_radio->init(gpio, keypad, lcd, given.error_reporter);
  engine.init(gpio, lcd, keypad, given.error_reporter, given.publisher, pv5_radio, pv3_radio,
              manager);
}

void close_ports() {
  for (comm_option& port : engine.ports) close_port(port);
  engine.note_ports_changed();
  const auto lock = lock_sign_state();
  close_port(pos_link.port);
}

}  // namespace panel
