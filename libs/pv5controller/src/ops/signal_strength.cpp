#include <pv5controller/events.h>
#include <pv5controller/modules/r3700_manager.h>
#include <pv5controller/ops/transmit_op_manager.h>
#include <pv5controller/radio/pv5_radio.h>

#include <algorithm>

namespace pv5controller {
namespace {

constexpr std::uint8_t no_signal = 0;
constexpr std::uint8_t failed_reading = 255;
constexpr float not_measured = -1;

/// An address that was damaged on its way would not be a valid text of the event.
bool is_ascii(const std::string& text) {
  return std::ranges::all_of(text, [](std::uint8_t byte) { return byte < 0x80; });
}

void publish_rssi(const Devices& devices, const std::string& client_uuid, std::uint8_t rssi) {
  nusa::ClientStatusMsg status;
  status.set_client_uuid(client_uuid);
  status.set_rx_signal_str_db(rssi);
  status.set_tx_signal_str_db(not_measured);
  publish_event(devices.publisher, topic::client_status, status);
}

}  // namespace

void TransmitOpManager::update_rssi_leds_all_ports() {
  run_parallel_transmit_op(ports, false, [this](comm_option& port) {
    update_rssi_leds(port);
    return Outcome::done;
  });
  clear_op(UpdateRssiLeds);
}

// One client a run, so that prices never wait long behind it.
void TransmitOpManager::update_rssi_leds(comm_option& port) {
  if (!port.is_pv5_radio() || port.networks.empty()) return;
  std::unique_lock lock(rssi_mutex_);
  std::size_t& network = rssi_network_index_[port.get_port_num()];  // this thread's alone
  lock.unlock();
  if (network >= port.networks.size()) network = 0;

  const std::string client_uuid = port.networks[network].get_client_uuid();
  std::uint8_t level = no_signal;
  bool off = false;
  if (!client_uuid.empty()) {
    if (!devices_.select_network(port, network)) return;
    level = sample_rssi(port, client_uuid);
    if (is_ascii(client_uuid)) {
      publish_rssi(devices_, client_uuid, level);
      off = level == failed_reading;
    }
  }
  network = (network + 1) % port.networks.size();
  devices_.radio().radio_set_RSSI_LEDs(port, level, off);
}

// The modem only knows the strength of its last reception, so the client must answer something.
std::uint8_t TransmitOpManager::sample_rssi(comm_option& port, const std::string& client_uuid) {
  const bool answered = devices_.modules().radio_send_set_RSSI_packet(port) == exchange_code::ok;
  const int rssi = answered ? devices_.radio().radio_read_rssi(port) : no_signal;
  const bool heard = rssi > no_signal;
  log_status_change(client_uuid, heard ? nusa::ok : nusa::comm_error);
  return heard ? static_cast<std::uint8_t>(rssi) : failed_reading;
}

}  // namespace pv5controller
