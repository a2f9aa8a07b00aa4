#include "panel/eeprom.h"

#include <pv5controller/log/log.h>
#include <pv5controller/sign_state.h>
#include <pv5controller/util/directories.h>
#include <tansy/files.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <vector>

namespace panel {

using namespace pv5controller;

EepromImage eeprom;

namespace {

constexpr char file_name[] = "eeprom.bin";
constexpr std::uint8_t address_mark = 0x10;
constexpr std::uint8_t highest_address = drivers_per_network - 1;

std::atomic<bool> loaded = false;

// The front panel and the messaging workers both save. Taken before the sign state lock.
std::mutex file_mutex;

std::vector<std::uint8_t> read_file() {
  return tansy::slurp_file<std::vector<std::uint8_t>>(fileops::data_file(file_name));
}

EepromBytes stored_bytes() {
  const auto file = read_file();
  EepromBytes bytes{};
  if (file.size() >= bytes.size()) std::copy_n(file.begin(), bytes.size(), bytes.begin());
  return normalise_eeprom_image(bytes);
}

bool is_marked(const comm_option& port, int address) {
  const auto lock = lock_sign_state();
  const auto& table = eeprom.legacy.tables.driver_info_table;
  return (table.get(port.get_current_network_index(), address) & address_mark) != 0;
}

}  // namespace

void load_eeprom_image() {
  const EepromImage image = to_eeprom_image(decode_eeprom_file(read_file()));
  const auto lock = lock_sign_state();
  eeprom = image;
  loaded = true;
}

bool eeprom_image_loaded() { return loaded; }

bool save_eeprom_image() try {
  if (!loaded) return true;
  const std::lock_guard file_lock(file_mutex);
  const EepromBytes bytes = normalise_eeprom_image(to_bytes(copy_sign_state(eeprom)));
  if (bytes != stored_bytes()) {
    tansy::powersafe_write(fileops::data_file(file_name), tansy::slurp(bytes));
  }
  return true;
} catch (const std::exception& error) {
  nusa::log_error(std::string("Unable to save the EEPROM image: ") + error.what());
  return false;
}

std::uint8_t last_marked_address(const comm_option& port) {
  std::uint8_t address = 0;
  while (is_marked(port, address + 1)) ++address;
  return address;
}

std::uint8_t first_set_after_clear(const comm_option& port) {
  for (std::uint8_t address = 1; address <= highest_address; ++address) {
    if (is_marked(port, address) && !is_marked(port, address - 1)) return address;
  }
  return 0;
}

std::uint8_t next_address(const comm_option& port, std::uint8_t address) {
  if (address == last_marked_address(port)) return no_address;
  return address == highest_address ? 0 : address + 1;
}

std::uint8_t previous_address(const comm_option& port, std::uint8_t address) {
  if (address == first_set_after_clear(port)) return no_address;
  return address == 0 ? highest_address : address - 1;
}

}  // namespace panel
