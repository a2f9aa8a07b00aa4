#include "fixture.h"

#include <pv5controller/resource_paths.h>
#include <tansy/paths.h>
#include <test_support/recording_publisher.h>

#include <deque>
#include <filesystem>

#include "panel/functions.h"
#include "panel/legacy_timers.h"

namespace panel {
namespace {

using namespace pv5controller;

/// Far more polls than any wait for a timer or a reply takes.
constexpr int patience = 50'000;

std::deque<Step> remaining;
int idle_polls = 0;

std::string trimmed(std::string text) { return text.erase(text.find_last_not_of(' ') + 1); }

std::string screen() { return trimmed(lcd->line(1)) + '|' + trimmed(lcd->line(2)); }

void play() {
  tick_legacy_timers(false);
  if (++idle_polls > patience) return request_stop();
  // The screen has yet to see a key that was just taken.
  if (keypad->key != key_code::none || keypad->cold_break) return;
  if (remaining.empty() || remaining.front().screen != screen()) return;
  const Step step = remaining.front();
  remaining.pop_front();
  idle_polls = 0;
  if (step.action) step.action();
  for (const char key : step.keys) keypad->type(key);
}

}  // namespace

Script operator+(Script first, const Script& second) {
  first.insert(first.end(), second.begin(), second.end());
  return first;
}

Menus::Menus() {
  std::filesystem::create_directories(tansy::paths::state_dir);
  server.set(resource_path::products, nusa::PV5Products());
  load_eeprom_image();
  store_services({reporter, std::make_shared<test::RecordingPublisher>(), nullptr});
  connect_devices();
  manager->InitR3700(engine.ports, gpio, keypad, lcd, serial, {});

  comm_option& port = line.port;
  port.set_radio(true);
  port.set_pv3(true);
  for (std::uint8_t entry = 0; entry < std::size(drivers); ++entry) {
    const std::string address = "00112233440" + std::to_string(entry);
    radio.set_entry(entry, address, drivers[entry]);
    auto& network = port.add_network();
    network.set_client_uuid(address);
    network.set_atn_number(entry);
  }
  engine.ports = {port};

  set_function(sign_function::gas_price);
  pos_link.config = pos_link.defaultConfig;
  manager->set_frame_mask(1);
  refresh_eeprom_image();
  install_keys(menu_screens);
  keypad->set_startup(false);
  keypad->set_NoKeyUpdates(play);
}

Menus::~Menus() { release_services(); }

bool Menus::walk(KeyFunction function, Script script) {
  remaining.assign(script.begin(), script.end());
  idle_polls = 0;
  keypad->RunColdKey(function);
  if (!remaining.empty()) {
    ADD_FAILURE() << "Expected \"" << remaining.front().screen << "\", not \"" << screen() << '"';
  }
  const bool stopped = stop_requested();
  clear_stop();
  return !stopped;
}

Script Menus::in_diagnostics(int item, const std::string& prompt) {
  return {{"DIAGNOSTICS MENU|ENT TO BEGIN", "e" + std::string(item, 'w')}, {prompt, "e"}};
}

Script Menus::in_display_menu(int item, const std::string& prompt) {
  return {{"DIAGNOSTICS MENU|ENT TO BEGIN", "we" + std::string(item, 'w')}, {prompt, "e"}};
}

void Menus::set_function(std::uint8_t number) {
  eeprom.function = number;
  select_function(number);
}

}  // namespace panel
