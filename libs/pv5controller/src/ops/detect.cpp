#include <pv5controller/events.h>
#include <pv5controller/modules/r3700_manager.h>
#include <pv5controller/ops/transmit_op_manager.h>
#include <pv5controller/panel/keypad.h>
#include <pv5controller/panel/lcd.h>
#include <pv5controller/radio/pv3_radio.h>
#include <pv5controller/radio/pv5_radio.h>
#include <pv5controller/resource_paths.h>
#include <pv5controller/util/nonvol.h>
#include <pv5controller/util/utilities.h>
#include <support/scope_guard.h>
#include <tansy/text.h>

#include "ops/configured_names.h"
#include "ops/legacy.h"
#include "ops/port_list.h"
#include "ops/port_probe.h"

namespace pv5controller {
namespace {

using namespace std::chrono_literals;

/// The codes on the detection topic. The last two are ORed with the number of networks.
namespace progress {
constexpr int searching = 16;
constexpr int probing_port = 17;
constexpr int preparing_network = 18;
constexpr int radio_port = 0x80;
constexpr int wired_port = 0xC0;
}  // namespace progress

/// The codes on the addressing topic.
constexpr int detection_finished = 42;
constexpr int detection_failed = -1;

constexpr int server_address_tries = 3;
constexpr auto network_showing_time = 4s;
constexpr auto port_showing_time = 200ms;
constexpr auto quiet_time_after_detection = 30s;

/// Leaves a run at the check that has seen the cancel.
struct Cancelled {};

std::string cleaned(std::string name) {
  std::erase_if(name, [](char c) {
    const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    return !letter && (c < '0' || c > '9') && c != '-' && c != '_' && c != ' ';
  });
  return name;
}

/// A PV3 radio that keeps no table leads to one network, which it always reaches.
bool needs_selection(const comm_option& port) {
  return !(port.is_pv3() && port.networks.size() == 1 && port.networks[0].get_atn_number().empty());
}

void publish_end(const Devices& devices, int code) {
  nusa::AddressingStatus status;
  status.set_status_code(code);
  publish_event(devices.publisher, topic::addressing_status, status);
}

}  // namespace

/// One run of detection. It works on copies of the ports, so that the sign is still served by its
/// configured networks afterwards.
class TransmitOpManager::Detection {
 public:
  explicit Detection(TransmitOpManager& engine)
      : engine_(engine), devices_(engine.devices_), modules_(engine.devices_.modules()) {}

  /// True when displays were found, and after a cancel. Throws when the tree cannot be stored.
  bool run() try {
    check_cancel();
    for (const auto& [uuid, status] : engine_.rescan_usb_ports()) {
      engine_.log_status_change(uuid, status);
    }
    std::vector<comm_option> ports = engine_.ports;
    check_cancel();
    devices_.radio().clear_digi_radio_struct(ports);
    if (!try_pull_from_nonvol(resource_path::mods_configured, configured_)) configured_.Clear();
    report(progress::searching, "Searching for sign comm options...");

    for (comm_option& port : ports) detect_port(port);
    check_cancel();
    store_tree();
    drop_waiting_key();
    return displays_found_;
  } catch (const Cancelled&) {
    R3700Manager::log_detect_displays_cancel(devices_.error_reporter, devices_.publisher);
    return true;
  }

 private:
  void check_cancel() const {
    if (!engine_.detection_going_ || stop_requested()) throw Cancelled{};
  }

  void detect_port(comm_option& port) {
    const int count = search_networks(port);
    check_cancel();
    nusa::ChildTypes* entry = add_entry(port, count);
    for (int network = 0; network < count; ++network) {
      detect_network(port, *entry, network, count);
      check_cancel();
    }
    if (port.is_pv5_radio()) ++server_count_;
    if (count > 0) copy_configured_names(*entry, configured_.modsconfigured());
    show_network_count(devices_, count, "CONFIG SAVED");
    modules_.idle_for(port_showing_time);
  }

  int search_networks(comm_option& port) {
    const std::string name = port.get_port_num_plaintext();
    report(progress::probing_port, "Detecting sign comm type on " + name);
    const bool answered = classify(port);
    port.clear_network_list();
    report(progress::probing_port, "Detecting networks on " + name);
    const std::uint8_t count =
        answered ? find_networks(devices_, port, true, true, engine_.detection_going_) : 0;

    if (port.is_pv3() && engine_.Check_for_Network_Mismatch(count) != 0) {
      devices_.legacy_radio().timer.set(mismatch_recheck_delay);
    }
    if (port.is_radio()) {
      report(progress::radio_port | count, "Client detection complete on " + name);
    } else {
      report(progress::wired_port | count, "No client radios detected on " + name);
    }
    return count;
  }

  bool classify(comm_option& port) {
    devices_.legacy_radio().restart_recognition();
    std::uint8_t type = comm_type::undecided;
    while (type == comm_type::undecided) {
      check_cancel();
      devices_.keypad().get_key();
      type = engine_.GetR3700CommType(port);
    }
    return type == comm_type::equipment_found;
  }

  /// Null for a sign port with nothing behind it. An idle USB port is listed, since it was plugged
  /// in for a reason.
  nusa::ChildTypes* add_entry(comm_option& port, int network_count) {
    const bool sign_port = port.get_port_num().starts_with('4');
    if (!port.is_radio() && network_count == 0 && sign_port) return nullptr;
    nusa::ChildTypes* entry = found_.add_modsavailable();
    if (port.is_radio()) {
      describe_server(*entry->mutable_server(), port);
    } else {
      entry->mutable_direct()->set_port(port.get_port_num());
      entry->mutable_direct()->set_pv3(port.is_pv3());
    }
    return entry;
  }

  void describe_server(nusa::Server& server, comm_option& port) const {
    server.set_port(port.get_port_num());
    server.set_pv3(port.is_pv3());
    if (port.is_pv3()) return;
    const auto config = devices_.radio().get_radio_config(&port);
    server.set_channel(config.channel());
    server.set_networkid(config.networkid());
    server.set_name(cleaned(config.name()));
  }

  void detect_network(comm_option& port, nusa::ChildTypes& entry, int network, int count) {
    report(progress::preparing_network, "Setting client network");
    port.networks.at(network).set_client_server_relationship(
        port.is_radio() ? relationship_tag(port.is_pv3(), server_count_, network) : "-");
    if (port.is_radio() && !reach_client(port, *entry.mutable_server(), network)) return;

    std::atomic<bool> answered = false;
    modules_.startup_identify(port, &answered);
    report(progress::preparing_network, "Client network set");
    devices_.lcd().put1(tansy::cat("NETWORK ", Hex2Char(network + 1), " OF ", Hex2Char(count)));
    devices_.lcd().put2(" ");
    modules_.idle_for(network_showing_time);

    if (port.is_pv3()) engine_.address_table_built_ = false;
    const bool save_settings = !displays_found_;
    displays_found_ |=
        modules_.K7DetectDisplays(port, network, true, 0, found_, found_.modsavailable_size() - 1,
                                  save_settings, engine_.detection_going_, devices_.error_reporter,
                                  devices_.publisher) != 0;
  }

  /// Lists the client, and returns whether the radio now points at it.
  bool reach_client(comm_option& port, nusa::Server& server, int network) {
    nusa::Client& client = *server.add_children()->mutable_client();
    client.set_uuid(port.networks[network].get_client_uuid());
    if (!port.is_pv3()) client.set_name(cleaned(devices_.radio().radio_id_string(network)));
    if (needs_selection(port) && !devices_.select_network(port, network)) {
      client.set_error(true);
      return false;
    }
    if (!port.is_pv3()) send_server_address(port, network);
    return true;
  }

  void send_server_address(comm_option& port, int network) {
    for (int tries = 0; tries < server_address_tries; ++tries) {
      if (engine_.digi_radio_send_server_address_to_clients(port, network) == 0) return;
    }
    devices_.radio().log_radio_error("Failed to send server address to client. Retry detection.",
                                     port, network, false);
  }

  void store_tree() {
    const auto reply = write_data_to_nonvol(resource_path::mods_available, found_);
    if (reply->bad())
      throw std::runtime_error("the tree was not stored: " + reply->status_message());
    if (found_.modsavailable_size() > 0) engine_.address_table_built_ = true;
    publish_end(devices_, detection_finished);
    devices_.legacy_radio().timer.set(quiet_time_after_detection);
    publish_end(devices_, detection_finished);
  }

  void drop_waiting_key() {
    IKeybdInterface& keypad = devices_.keypad();
    if (keypad.KeyWas(key_class::leave_request) == 0) return;
    if (keypad.ColdKeyInBuffer(key_number::update)) engine_.set_op(PosPriceChange);
    keypad.RemoveKeyFromBuffer();
  }

  void report(int code, const std::string& description) const {
    publish_report(devices_.publisher, topic::radio_detection_status, code, description);
  }

  TransmitOpManager& engine_;
  const Devices& devices_;
  R3700Manager& modules_;
  nusa::ModsConfigured configured_;
  nusa::ModsAvailable found_;
  int server_count_ = 0;
  bool displays_found_ = false;
};

std::uint8_t TransmitOpManager::menuK7DetectDisplays() {
  {
    // A run from the keypad has no request that would have taken an earlier cancel back.
    const std::lock_guard lock(request_mutex_);
    if (!op_set(DetectDisplays)) continue_detection_ = true;
    detection_going_ = continue_detection_.load();
  }
  bool result = false;
  const bool ended_normally = run_as_operation("Detection", [&] {
    IKeybdInterface& keypad = devices_.keypad();
    SCOPE_EXIT {
      forget_destinations(ports);
      keypad.enable_coldkeys();
      // The price poll presses UPDATE to have new POS prices stored.
      if (keypad.take_dropped_key(key_number::update)) set_op(PosPriceChange);
    };
    result = Detection(*this).run();
  });
  if (!ended_normally) publish_end(devices_, detection_failed);
  return result ? 1 : 0;
}

void TransmitOpManager::pv5_multi_network_detect_mods() {
  menuK7DetectDisplays();
  // A request is absorbed by the run, unless it came after a cancel that ended the run.
  if (!detection_going_ && continue_detection_ && op_set(DetectDisplays)) {
    run_as_operation("Detection", [this] { devices_.enter_state(nusa::Detect); });
    return;
  }
  run_as_operation("Detection", [this] { devices_.leave_state(nusa::Detect); });
  clear_op(DetectDisplays);
}

}  // namespace pv5controller
