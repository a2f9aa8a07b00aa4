#include "panel/pos_type.h"

#include <pv5controller/sign_state.h>

#include <mutex>

#include "panel/devices.h"
#include "panel/eeprom.h"

namespace panel {
namespace {

using namespace pv5controller;

// Keeps the link's start out of a change of type. Taken before the sign state lock.
std::mutex link_mutex;
bool link_started = false;

// The link is left alone: it does not know the stored type yet, and the loading of the price tables
// would overwrite any price that it accepted.
void change_stored_type(std::uint8_t type) {
  const auto lock = lock_sign_state();
  if (eeprom.pos_config.posType == type) return;
  eeprom.pos_config = pos_link.defaults_for(type);
  eeprom.pos_config.posType = type;
}

bool change_running_type(std::uint8_t type) {
  const bool applied = pos_link.setPOSMode(type, manager, pos_link.config, eeprom.pos_offsets);
  const auto lock = lock_sign_state();
  eeprom.pos_config = pos_link.config;
  return applied;
}

}  // namespace

void start_pos_link(const nusa::PV5Products& products) {
  const std::lock_guard link_lock(link_mutex);
  pos_link.init(products, eeprom.pos_config, eeprom.pos_offsets);
  link_started = true;
}

PosTypeChange change_pos_type(std::uint8_t type) {
  const std::lock_guard link_lock(link_mutex);
  bool applied = true;
  if (link_started) {
    applied = change_running_type(type);
  } else {
    change_stored_type(type);
  }
  const auto lock = lock_sign_state();
  if (eeprom.pos_config.posType == pos_type::manual) eeprom.pos_offsets = {};
  return {applied, eeprom.pos_config.posType};
}

}  // namespace panel
