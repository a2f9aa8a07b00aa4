#include <pv5controller/events.h>
#include <pv5controller/log/error_reporter.h>
#include <pv5controller/log/port_log.h>
#include <pv5controller/ops/devices.h>
#include <pv5controller/radio/pv3_radio.h>
#include <pv5controller/radio/pv5_radio.h>

#include <stdexcept>

namespace pv5controller {
namespace {

constexpr std::size_t radio_address_length = 16;
constexpr int cannot_select = 255;

template <typename Device>
Device& required(const std::shared_ptr<Device>& device, const char* name) {
  if (!device) throw std::logic_error(std::string(name) + " is not set");
  return *device;
}

void report_radio_error(const Devices& devices, const std::string& text, const comm_option& port,
                        int network) {
  if (devices.pv5_radio) {
    devices.pv5_radio->log_radio_error(text, port, network, false);
  } else {
    nusa::pv5_log(tansy::TraceLevel::error, text, port, network);
  }
}

std::size_t last_network_of(const comm_option& port, const std::string& client_uuid) {
  std::size_t found = 0;
  for (std::size_t network = 0; network < port.networks.size(); ++network) {
    if (port.networks[network].get_client_uuid() == client_uuid) found = network;
  }
  return found;
}

}  // namespace

IKeybdInterface& Devices::keypad() const { return required(keybd_interface, "the keypad"); }
ILCDDisplay& Devices::lcd() const { return required(lcd_interface, "the LCD"); }
IGpioInterface& Devices::gpio() const { return required(gpio_interface, "the GPIO"); }
nusa::ErrorReporter& Devices::reporter() const {
  return required(error_reporter, "the error reporter");
}
PV5RadioInterface& Devices::radio() const { return required(pv5_radio, "the PV5 radio"); }
IPV3RadioInterface& Devices::legacy_radio() const { return required(pv3_radio, "the PV3 radio"); }
R3700Manager& Devices::modules() const { return required(r3700_manager, "the module manager"); }

void Devices::enter_state(nusa::AppState state) const {
  reporter().set_state(state);
  publish_app_states(publisher, reporter());
}

void Devices::leave_state(nusa::AppState state) const {
  reporter().clear_state(state);
  publish_app_states(publisher, reporter());
}

int Devices::try_select_network(comm_option& port, std::size_t network) const {
  if (!port.is_radio()) return 0;
  const auto index = static_cast<std::uint8_t>(network);
  if (index != network) return cannot_select;
  if (port.is_pv3()) return pv3_radio ? pv3_radio->setNetwork(port, index) : cannot_select;
  return pv5_radio ? pv5_radio->SetNetwork(port, index) : cannot_select;
}

bool Devices::select_network(comm_option& port, std::size_t network,
                             const std::string& text) const {
  if (try_select_network(port, network) == 0) return true;
  report_radio_error(*this, text, port, static_cast<int>(network));
  return false;
}

Selection Devices::select_client(comm_option& port, const std::string& client_uuid,
                                 const std::string& text) const {
  const std::size_t network = last_network_of(port, client_uuid);
  if (!port.is_pv5_radio()) {
    return select_network(port, network, selection_aborts) ? Selection::selected
                                                           : Selection::failed;
  }
  const bool is_address = client_uuid.size() == radio_address_length;
  if (is_address && try_select_network(port, network) == 0) return Selection::selected;
  report_radio_error(*this, text, port, nusa::current_network);
  return is_address ? Selection::failed : Selection::impossible;
}

}  // namespace pv5controller
