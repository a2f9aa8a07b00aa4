#include <pv5controller/sign_state.h>

#include <array>
#include <string>

#include "panel/devices.h"
#include "panel/eeprom.h"
#include "panel/menu_state.h"
#include "panel/menus/screens.h"
#include "panel/menus/steps.h"
#include "panel/price_tables.h"

namespace panel {
namespace {

using namespace pv5controller;

constexpr int all_frames = (1 << frame_count) - 1;
constexpr std::uint8_t seconds_and_tenths = 0x11;
constexpr std::uint8_t hold_time_position = 13;

void show_active_frames(int mask) {
  std::string frames(frame_count, ' ');
  for (std::size_t frame = 0; frame < frame_count; ++frame) {
    if (mask >> frame & 1) frames[frame] = static_cast<char>('1' + frame);
  }
  show_lines("ACTIVE PRICES", frames);
  show_arrow_marks();
}

bool choose_active_frames() {
  int mask = copy_sign_state(eeprom.legacy.tables.frame_mask);
  if (!choose(mask, wrapping(1, all_frames), [&] { show_active_frames(mask); })) return false;
  const auto lock = lock_sign_state();
  eeprom.legacy.tables.frame_mask = mask;
  manager->set_frame_mask(mask);
  return true;
}

void edit_hold_time() {
  show_lines("SET HOLD TIME", "");
  std::array record{record_type::decimal, seconds_and_tenths,
                    copy_sign_state(eeprom.legacy.tables.frame_hold)};
  std::uint8_t& hold = record.back();
  do {
    if (!valid_hold_time(hold)) hold = hold_time::shortest;
    if (!edit_number(record, hold_time_position, StoredBy::enter)) return;
  } while (!valid_hold_time(hold));
  const auto lock = lock_sign_state();
  eeprom.legacy.tables.frame_hold = hold;
  manager->set_frame_hold(hold);
}

void put_style(const data3_s& style) {
  lcd->putch('$');
  lcd->DataUd(pv5controller::to_bytes(style), lcd_mode::show);
}

/// True when another style was stepped to and confirmed.
bool choose_style(data3_s& style) {
  bool stepped = false;
  const auto draw = [&] {
    lcd->blk(2);
    lcd->set_lcd_show_cursor(lcd_columns);
    put_style(style);
    put_text(" <");
  };
  const auto move = [&](Arrow arrow) {
    if (arrow != arrow_up) return;
    next_price_style(style);
    stepped = true;
  };
  return adjust(draw, move) && stepped;
}

}  // namespace

void MenuPriceOptions() {
  if (choose_active_frames()) edit_hold_time();
}

void MenuDisplayOption() {
  data3_s style = copy_sign_state(pos_link.priceUpdate.linePrices.front());
  style.digits = {};
  if (!choose_style(style)) return;
  lcd->put1("DISPLAY");
  put_style(style);
  lcd->put2("ENTER TO UPDATE");
  keypad->get_kmen();
  if (entered()) set_all_prices(style);
}

}  // namespace panel
