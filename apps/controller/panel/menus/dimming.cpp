#include <pv5controller/clock.h>
#include <pv5controller/sign_state.h>
#include <pv5controller/util/utilities.h>
#include <support/scope_guard.h>
#include <support/strprintf.h>

#include "panel/devices.h"
#include "panel/eeprom.h"
#include "panel/menu_state.h"
#include "panel/menus/menus.h"
#include "panel/menus/steps.h"
#include "panel/pv3_networks.h"

namespace panel {
namespace {

using namespace pv5controller;

/// The choices of the mode screen. The first two are the values of `SolviConfig_s::dimMode`.
enum Choice { manual, automatic, blank_sign };
constexpr std::string_view choice_names[] = {"MANUAL <", "AUTOMATIC <", "BLANK SIGN <"};

constexpr std::uint16_t alternation_tenths = 15;
constexpr double network_settle_seconds = 0.3;
constexpr std::uint8_t level_position = 11;
constexpr std::uint8_t asterisk_position = 15;
constexpr int lowest_level = 1;

/// Changes the manager's record and stores its level and mode in the EEPROM image.
void change_dimming(const std::function<void(SolviConfig_s&)>& change) {
  const auto lock = lock_sign_state();
  change(manager->sign_config);
  eeprom.legacy.sign_config.manualLevel = manager->sign_config.manualLevel;
  eeprom.legacy.sign_config.dimMode = manager->sign_config.dimMode;
}

void set_blanked(bool blanked) {
  const auto lock = lock_sign_state();
  manager->sign_config.levelZero = blanked;
  eeprom.legacy.sign_config.levelZero = blanked;
}

bool ask_yes_or_no(std::string_view question) {
  keypad->LcdShowAlternatingText(*lcd, question, "   <ENT> YES", question, "   <CLR> NO",
                                 alternation_tenths, key_class::end);
  return entered();
}

void offer_restart(comm_option& port) {
  if (!ask_yes_or_no("RESTART SIGN?")) return;
  set_blanked(false);
  run_message_on_all_networks(port, [] { pv5_sleep(network_settle_seconds); });
}

void offer_blanking(comm_option& port) {
  if (!ask_yes_or_no("BLANK THE SIGN?")) return;
  set_blanked(true);
  manager->SendCmndBlankSign(port, pv3_radio, legacy_broadcast_address);
}

void dim_automatically(comm_option& port) {
  std::uint8_t level = 0;
  change_dimming([&](SolviConfig_s& config) {
    config.dimMode = automatic;
    level = config.manualLevel = eeprom.legacy.sign_config.autoLevel = config.autoLevel;
  });
  manager->SendCmndSetDimming(port, pv3_radio, automatic, level);
}

void show_level(int level) {
  show_lines("INTENSITY", "ENTER TO SET");
  lcd->putstr(strprintf("%02d%c%c", level, level != 0 ? '<' : ' ',
                        level < max_legacy_dimming_level ? '^' : ' '),
              level_position);
  editor.SetEditAsterisk(asterisk_position);
}

/// Shows each level on the sign at once. True when one was confirmed, or could not be sent while
/// the program runs on.
bool MenuIntensity(comm_option& port, int& level) {
  SCOPE_EXIT { editor.ClearEditAsterisk(*lcd); };
  const Stepping step = stopping_at(lowest_level, max_legacy_dimming_level);
  while (true) {
    show_level(level);
    if (!manager->SendCmndSetDimming(port, pv3_radio, manual, level)) return !stop_requested();
    keypad->get_kmen();
    if (ended()) return entered();
    level = step(level, last_arrow());
  }
}

// The level is edited as a copy: an intensity from the POS closes the screen, and must outlast it.
void dim_manually(comm_option& port) {
  const SolviConfig_s before = copy_sign_state(manager->sign_config);
  change_dimming([](SolviConfig_s& config) { config.dimMode = manual; });
  int level = before.manualLevel;
  if (MenuIntensity(port, level)) {
    change_dimming([&](SolviConfig_s& config) { config.manualLevel = level; });
  } else if (keypad->KeyWas(key_class::escape) || stop_requested()) {
    change_dimming([&](SolviConfig_s& config) { config.dimMode = before.dimMode; });
  }
}

/// Only UP moves: from the mode in use to the other one, and then to BLANK SIGN.
void choose_mode(comm_option& port) {
  int choice = std::min<int>(copy_sign_state(manager->sign_config.dimMode), blank_sign);
  const Arrow direction = choice == manual ? arrow_down : arrow_up;
  const auto step = [&](int from, Arrow arrow) {
    return arrow == arrow_up ? wrapping(manual, blank_sign)(from, direction) : from;
  };
  if (!choose(choice, step, [&] { show_lines("DIMMING", choice_names[choice]); })) return;
  if (choice == manual) return dim_manually(port);
  if (choice == automatic) return dim_automatically(port);
  offer_blanking(port);
}

}  // namespace

void MenuDimming() {
  if (copy_sign_state(eeprom.legacy.tables.rtd_addresses).front() != 0) return;
  const bool from_pos = pos_link.dimming_is_pos_mapped() &&
                        copy_sign_state(pos_link.config.posType) != pos_type::manual;
  if (from_pos && !confirm_override("DIMMING IS POS")) return;

  const bool blanked = copy_sign_state(eeprom.legacy.sign_config.levelZero) != 0;
  set_blanked(blanked);
  blanked ? offer_restart(current_port()) : choose_mode(current_port());
}

}  // namespace panel
