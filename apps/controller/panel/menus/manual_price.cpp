#include <pv5controller/price/offsets.h>
#include <pv5controller/price/price.h>
#include <pv5controller/sign_state.h>
#include <support/strprintf.h>

#include "panel/devices.h"
#include "panel/eeprom.h"
#include "panel/menu_state.h"
#include "panel/menus/menus.h"
#include "panel/menus/steps.h"
#include "panel/price_tables.h"
#include "panel/price_view.h"

namespace panel {
namespace {

using namespace pv5controller;

constexpr std::uint8_t price_position = 17;
constexpr std::uint8_t tenths_position = 24;
constexpr char manual_tenths = '9';

void show_entry_screen(std::uint8_t line, std::uint8_t frame, const data3_s& price) {
  show_lines(strprintf("LINE %d PRICE%d", line + 1, frame + 1), "$");
  if (price.layout != price_layout::with_tenths) return;
  const bool plain_style = copy_sign_state(eeprom.legacy.tables.driver_type).get(0) == 0;
  lcd->putstr(strprintf("%c%s", manual_tenths, plain_style ? "/10" : ""), tenths_position);
}

// The entry works on a copy, so that a price from the POS or the web interface never meets
// half-typed digits.
void enter_price(std::uint8_t line, std::uint8_t frame) {
  const std::size_t entry = entry_of(frame, line);
  data3_s price = copy_sign_state(manager->price_records[entry]);
  price.digits.back() = manual_tenths;
  show_entry_screen(line, frame, price);
  price_view = {.frame = frame, .line = line};

  auto record = pv5controller::to_bytes(price);
  if (!edit_number(record, price_position, StoredBy::enter_or_update)) return;
  price = with_leading_zeros(to_price_record(record));
  const auto lock = lock_sign_state();
  manager->price_records[entry] = price;
  eeprom.line_prices[entry] = price;
  if (keypad->left_by_operator(key_number::update)) engine.hold_price(entry, price);
}

}  // namespace

void MenuManualLinePrice(std::uint8_t line) {
  if (line >= lines_per_frame) return;
  std::uint8_t frame = first_active_frame(false);
  for (int left = active_frame_count(); left > 0; --left) {
    const bool from_pos = takes_offsets(copy_sign_state(pos_link.config), line);
    if (from_pos && !confirm_override("THIS PRICE POS")) return;
    enter_price(line, frame);
    frame = next_active_frame(frame);
  }
}

}  // namespace panel
