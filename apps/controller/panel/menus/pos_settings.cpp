#include <pv5controller/resource_paths.h>
#include <pv5controller/sign_state.h>
#include <pv5controller/util/nonvol.h>
#include <pv5controller/util/utilities.h>
#include <support/strprintf.h>

#include "panel/devices.h"
#include "panel/eeprom.h"
#include "panel/menu_state.h"
#include "panel/menus/screens.h"
#include "panel/menus/steps.h"

namespace panel {
namespace {

using namespace pv5controller;

constexpr std::string_view pos_type_names[pos_type::count] = {
    "NONE", "GSITE/PASSPORT", "ALLIED", "PAM 1000", "AUTOGAS", "SAPPHIRE", "GENERIC", "WEBAPI"};
constexpr std::string_view service_names[] = {"SELF", "FULL", "MINI"};
constexpr std::string_view pay_type_names[] = {"CASH", "CRED", "CHECK"};

/// The POS link takes no checks, so CHECK is shown when it is stored but cannot be stepped to.
constexpr int offered_pay_types = 2;
constexpr int highest_price_category = 8;
constexpr int highest_grade = 9;
constexpr int highest_sign_number = 99;
constexpr int highest_product = 100;
constexpr std::uint8_t generic_product_digits = 4;

/// The number of a line that the POS does not feed.
constexpr int none = 0;

PosConfig_s pos_config() { return copy_sign_state(pos_link.config); }

void change_pos_config(const std::function<void(PosConfig_s&)>& change) {
  const auto lock = lock_sign_state();
  change(pos_link.config);
  eeprom.pos_config = pos_link.config;
}

void switch_pos_type(std::uint8_t type) {
  const auto products = try_pull_from_nonvol<nusa::PV5Products>(resource_path::products);
  change_pos_config([&](PosConfig_s& config) { config.posType = type; });
  pos_link.init(products.value_or(nusa::PV5Products()), eeprom.pos_config, eeprom.pos_offsets);
  change_pos_config([&](PosConfig_s& config) {
    config.lineEnabled = pos_link.defaultConfig.lineEnabled;
    if (Valid(type, pos_type::gsite, pos_type::generic)) {
      config.productId = pos_link.defaults_for(type).productId;
    }
    config.clear_flags(pos_flag::pos_answered);
  });
  pos_link.ClearPOSCtrl();
  pos_link.SetPOSParameters(type);
}

void MenuPosInterface() {
  int type = pos_config().posType % pos_type::count;
  const auto draw = [&] {
    show_lines("POS INTERFACE", pos_type_names[type]);
    put_text("^<");
  };
  if (!choose(type, wrapping(0, pos_type::count - 1), draw)) return;
  change_pos_config([](PosConfig_s& config) { config.set_flags(pos_flag::await_lcd); });
  if (type != pos_config().posType) switch_pos_type(type);
}

void clear_offsets_without_pos() {
  const auto lock = lock_sign_state();
  if (pos_link.config.posType != pos_type::manual) return;
  eeprom.pos_offsets = {};
  pos_link.offsets = {};
}

void show_line_setting(const char* title, std::uint8_t line, std::string_view value) {
  pos_link.LcdShowPOSLineSetup(title, line);
  put_text(value);
}

/// Stores the number by which the POS names a line, which it feeds only when there is one.
template <typename Numbers>
void store_number(Numbers PosConfig_s::*field, std::uint8_t line, int number) {
  change_pos_config([&](PosConfig_s& config) {
    (config.*field)[line] = number;
    config.lineEnabled[line] = number != none;
  });
}

/// Chooses NONE or 1 to `highest`. The field holds that number plus `base`.
template <typename Numbers>
void choose_number(const char* title, Numbers PosConfig_s::*field, std::uint8_t line, int highest,
                   int base = 0) {
  const PosConfig_s config = pos_config();
  int number = (config.*field)[line] - base;
  if (!config.lineEnabled[line] || number < 1 || number > highest) number = none;
  const auto draw = [&] {
    show_line_setting(title, line, number == none ? "NONE" : std::to_string(number));
  };
  if (choose(number, wrapping(none, highest), draw)) {
    store_number(field, line, number == none ? none : number + base);
  }
}

/// Chooses among the first `offered` names, which the field counts from the character 1.
void choose_name(const char* title, LineBytes PosConfig_s::*field, std::uint8_t line,
                 std::span<const std::string_view> names, int offered) {
  int index = (pos_config().*field)[line] - '1';
  if (index < 0 || index >= std::ssize(names)) index = 0;
  const auto draw = [&] { show_line_setting(title, line, names[index]); };
  if (choose(index, wrapping(0, offered - 1), draw)) {
    change_pos_config([&](PosConfig_s& config) { (config.*field)[line] = '1' + index; });
  }
}

void MenuPriceCategory(std::uint8_t line) {
  choose_number("Price Cat", &PosConfig_s::productId, line, highest_price_category, '0');
}

/// True when the line's further settings are to follow.
bool MenuGrade(std::uint8_t line) {
  choose_number("GRADE", &PosConfig_s::grade, line, highest_grade, '0');
  return !leaving() && pos_config().grade[line] != none;
}

void MenuServiceType(std::uint8_t line) {
  choose_name("SERVICE", &PosConfig_s::serviceType, line, service_names, std::size(service_names));
}

void MenuPayType(std::uint8_t line) {
  choose_name("PAY TYPE", &PosConfig_s::priceType, line, pay_type_names, offered_pay_types);
}

void MenuPosSignNum(std::uint8_t line) {
  choose_number("SIGN NUM", &PosConfig_s::productId, line, highest_sign_number);
}

void MenuPosProduct(std::uint8_t line) {
  choose_number("PRODUCT", &PosConfig_s::productId, line, highest_product);
}

/// Shows NONE until a digit starts a number (true), or until the screen is ended.
bool await_first_digit(std::uint8_t line) {
  show_line_setting("PRODUCT", line, "NONE");
  while (keypad->get_knext()) {
    if (ended()) return false;
  }
  return true;
}

/// True when the product, which may be `none`, was confirmed.
bool enter_product(std::uint8_t line, std::uint16_t& product) {
  while (product != none || await_first_digit(line)) {
    show_line_setting("PRODUCT", line, "");
    const bool stored = editor.uiDataEdit(*keypad, *lcd, product, generic_product_digits);
    if (stored && product != none) return true;
    if (keypad->cold_break) return false;
    product = none;
  }
  return entered();
}

void MenuLinePosMapping(std::uint8_t line) {
  if (pos_link.line_is_pos_mapped(line) && !confirm_override(strprintf("LINE %d POS", line + 1))) {
    return;
  }
  const PosConfig_s config = pos_config();
  std::uint16_t product = config.lineEnabled[line] ? config.productId[line] : none;
  if (enter_product(line, product)) store_number(&PosConfig_s::productId, line, product);
}

void set_up_line(std::uint8_t line) {
  switch (pos_config().posType) {
    case pos_type::gsite:
      return MenuPriceCategory(line);
    case pos_type::allied:
      if (!MenuGrade(line)) return;
      MenuServiceType(line);
      if (!leaving()) MenuPayType(line);
      return;
    case pos_type::pam1000:
      if (MenuGrade(line)) MenuPayType(line);
      return;
    case pos_type::autogas:
      return MenuPosSignNum(line);
    case pos_type::sapphire:
      return MenuPosProduct(line);
    case pos_type::generic:
      return MenuLinePosMapping(line);
  }
}

}  // namespace

void MenuPosSettings() {
  constexpr int interface_item = -1;  // The other items are the lines.
  constexpr int last_line = lines_per_frame - 1;
  int item = interface_item;
  do {
    if (item == interface_item) {
      MenuPosInterface();
      clear_offsets_without_pos();
    } else {
      set_up_line(item);
    }
    if (item == last_line && entered()) return;
    item = item == last_line ? interface_item : std::max(item + item_step(), interface_item);
  } while (!leaving() && pos_config().posType != pos_type::manual);
}

}  // namespace panel
