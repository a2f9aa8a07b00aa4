#include <pv5controller/log/log.h>
#include <pv5controller/ports/comm_port_ops.h>
#include <tansy/text.h>
#include <test_support/engine_rig.h>

#include <algorithm>

namespace pv5controller::test {
namespace {

/// The keypad's own idle function would not do: a thread skips its poll while another one polls,
/// and could finish its work before the action has run.
class WatchedKeypad : public KeybdInterface {
 public:
  void watch(std::function<bool()> condition, std::function<void()> action) {
    const std::lock_guard lock(mutex_);
    condition_ = std::move(condition);
    action_ = std::move(action);
  }

  void get_key() override {
    if (const std::lock_guard lock(mutex_); action_ && condition_()) {
      std::exchange(action_, nullptr)();
    }
    KeybdInterface::get_key();
  }

 private:
  std::mutex mutex_;
  std::function<bool()> condition_;
  std::function<void()> action_;
};

std::string network_name(const TreePlace& place) {
  if (place.direct != nullptr) return place.direct->pv3() ? "legacy" : "wired";
  return place.client->uuid() == EngineRig::north_uuid ? "north" : "south";
}

/// Does what the user interface does with a detected tree.
void complete_tree(NodeList& tree) {
  for (const TreePlace& place : walk_tree(tree)) {
    const std::string number = tansy::cat("-", place.position + 1);
    if (place.node->has_server()) place.server->set_uuid("server");
    if (place.node->has_direct()) place.direct->set_uuid(network_name(place));
    if (place.node->has_module()) place.module->set_uuid(place.display->uuid() + number);
    if (!place.node->has_display()) continue;
    place.display->set_uuid(network_name(place) + number);
    if (place.display->frameselect().empty()) {
      place.display->add_frameselect()->set_price(place.position);
    }
  }
}

}  // namespace

EngineRig::EngineRig() {
  nusa::init_pv5_logging(publisher);
  modem.add_client(north_uuid, "North (#1)", north);
  modem.add_client(south_uuid, "South", south);
  // Closed as the controller leaves them, not open as from power-on, so that a command that needs
  // the pass-through fails when it is not set.
  for (auto* chain : {&wired, &north, &south}) chain->set_passthrough({.open = false});
  line_a.link_at("/dev/rs485porta");
  line_b.link_at("/dev/rs485portb");
  usb_line.link_at("/dev/ttyUSB0");
  open_sign_ports(engine->ports, true);
  try_open_usb_ports(engine->ports);

  keypad = std::make_shared<WatchedKeypad>();
  manager->setKeybdInterface(keypad);
  radio->init(gpio, keypad);
  legacy_radio->init(gpio, keypad, lcd, errors);
  engine->init(gpio, lcd, keypad, errors, publisher, radio, legacy_radio, manager);

  pos_update.rxPrice.layout = price_layout::with_tenths;
  resources.on_stored(resource_path::products, [this] { push_products(); });
  store_settings();
  store_prices({});
  engine->clear_op(UpdatePrices);
}

EngineRig::~EngineRig() {
  for (comm_option& port : engine->ports) close_port(port);
  nusa::shutdown_pv5_logging();
  clear_stop();
}

void EngineRig::store_settings() {
  nusa::Format format;
  format.set_tenths("9/10");
  resources.set(resource_path::format, format);
  nusa::Font font;
  font.set_style(nusa::Font::Digital);
  resources.set(resource_path::font, font);
  nusa::Frames frames;
  frames.add_frames()->set_number(1);
  frames.mutable_frames(0)->set_hold_seconds(3);
  resources.set(resource_path::frames, frames);
  nusa::Dimming dimming;
  dimming.set_mode("A");
  dimming.set_level(50);
  dimming.set_max(100);
  resources.set(resource_path::dimming, dimming);
  resources.set(resource_path::mods_configured, nusa::ModsConfigured());
}

void EngineRig::install_sign() {
  engine->menuK7DetectDisplays();
  auto found = resources.get<nusa::ModsAvailable>(resource_path::mods_available).value();
  complete_tree(*found.mutable_modsavailable());
  resources.set(resource_path::mods_available, found);
  nusa::PendingModConfiguration pending;
  *pending.mutable_pendingmodconfiguration() = found.modsavailable();
  resources.set(resource_path::pending_configuration, pending);
  edit_configured([&](auto& tree) { *tree.mutable_modsconfigured() = found.modsavailable(); });

  engine->clear_op(~0U);
  engine->network_mismatch = false;
  errors->clear_all_errors();
  std::ignore = take_statuses();
  publisher->clear();
  for (sim::Device* device :
       std::initializer_list<sim::Device*>{&wired, &north, &south, &modem, &drivers}) {
    device->clear_record();
  }
}

nusa::ModsConfigured EngineRig::configured() const {
  return resources.get<nusa::ModsConfigured>(resource_path::mods_configured).value();
}

nusa::PV5Products EngineRig::products() const {
  return resources.get<nusa::PV5Products>(resource_path::products).value();
}

void EngineRig::edit_configured(const std::function<void(nusa::ModsConfigured&)>& edit) {
  auto tree = configured();
  edit(tree);
  resources.set(resource_path::mods_configured, tree);
  for (comm_option& port : engine->ports) port.clear_network_list();
  manager->InitR3700Com(engine->ports, true);
  engine->note_ports_changed();
}

void EngineRig::store_prices(const std::vector<std::string>& prices) {
  nusa::PV5Products table;
  table.set_schema_version(1);
  for (std::size_t line = 0; line < 12; ++line) {
    nusa::Product& product = *table.add_products();
    product.set_id("none");
    product.set_name(tansy::cat("Fuel ", line + 1));
    product.set_price(line < prices.size() ? prices[line] : "1.009");
    product.set_display_price(product.price());
    product.set_offset("0.00");
    product.set_pct_offset("0");
    product.set_pay_type("1");
    product.set_service_type("1");
    product.set_enabled(true);
  }
  store_products(table);
}

void EngineRig::store_products(const nusa::PV5Products& table) {
  resources.set(resource_path::products, table);
  push_products();
}

void EngineRig::store_tenths(const std::string& name) {
  nusa::Format format;
  format.set_tenths(name);
  resources.set(resource_path::format, format);
  tenths = to_tenths_format(name);
  push_products();
}

void EngineRig::push_products() {
  engine->process_json_data_pv5(products(), tenths, pos_config, pos_update, offsets.data(),
                                manager);
  engine->set_op(UpdatePrices);
}

void EngineRig::run_one() {
  engine->run_op(manager->price_records.data(), manager->display_price_records.data(), pos_config,
                 pos_update, offsets.data());
}

int EngineRig::run_all() {
  int calls = 0;
  for (; calls < 50 && engine->any_op_set(); ++calls) run_one();
  return calls;
}

void EngineRig::during_operation(std::function<bool()> condition, std::function<void()> action) {
  static_cast<WatchedKeypad&>(*keypad).watch(std::move(condition), std::move(action));
}

bool EngineRig::has_error(nusa::ErrorCode code) const {
  return std::ranges::count(errors->get_errors_prioritized_order(), code, &nusa::ErrorInfo::code) >
         0;
}

nusa::Err EngineRig::last_report(const char* topic) const {
  const auto reports = publisher->events<nusa::Err>(topic);
  return reports.empty() ? nusa::Err() : reports.back();
}

int EngineRig::logged(std::string_view text) const {
  return std::ranges::count_if(
      publisher->events<nusa::BaseMsg>("/event/logUpdate"),
      [&](const nusa::BaseMsg& line) { return tansy::contains(line.description(), text); });
}

std::map<std::string, nusa::StatusCodes> EngineRig::take_statuses() {
  std::map<std::string, nusa::StatusCodes> statuses;
  for (const auto& [uuid, status] : engine->get_accumulated_status()) statuses[uuid] = status;
  return statuses;
}

}  // namespace pv5controller::test
