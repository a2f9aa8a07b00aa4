#include <pv5controller/price/offsets.h>
#include <pv5controller/sign_state.h>
#include <support/strprintf.h>

#include <cstdlib>

#include "panel/devices.h"
#include "panel/eeprom.h"
#include "panel/menu_state.h"
#include "panel/menus/screens.h"
#include "panel/menus/steps.h"
#include "panel/price_tables.h"

namespace panel {
namespace {

using namespace pv5controller;

constexpr int largest_offset = 99;  // hundredths
constexpr std::uint8_t line_position = 2;

void store_offset(std::size_t entry, int offset) {
  const auto lock = lock_sign_state();
  eeprom.pos_offsets[entry] = static_cast<std::uint8_t>(offset);
  pos_link.offsets[entry].offset = std::abs(offset);
  pos_link.offsets[entry].offset_negative = offset_sign(offset < 0);
}

void show_offset(int line, int frame, int offset) {
  show_lines("LN  PRICE OFFSET", "VAL ");
  lcd->putstr(strprintf("%c%c", '1' + line, '1' + frame), line_position);
  put_text(strprintf("%c.%02d ^<", offset < 0 ? '-' : '+', std::abs(offset) % 100));
}

void MenuLinePriceOffset(std::uint8_t line, std::uint8_t frame) {
  const std::size_t entry = entry_of(frame, line);
  const POSoffs_s stored = copy_sign_state(pos_link.offsets[entry]);
  int offset = stored.offset_negative ? -stored.offset : stored.offset;
  const auto draw = [&] { show_offset(line, frame, offset); };
  if (choose(offset, stopping_at(-largest_offset, largest_offset), draw)) {
    store_offset(entry, offset);
  }
}

}  // namespace

void MenuPosPriceOffset() {
  const PosConfig_s config = copy_sign_state(pos_link.config);
  if (config.posType == pos_type::manual) {
    return show_message("PRICE OFFSETS", "NOT ALLOWED", key_class::navigation);
  }
  for (std::uint8_t line = 0; line < price_line_count; ++line) {
    if (!config.lineEnabled[line]) continue;
    for (std::uint8_t frame = 0; entry_of(frame, line) < price_line_count; ++frame) {
      MenuLinePriceOffset(line, frame);
      if (keypad->KeyWas(key_class::leave_request)) return;
    }
  }
}

}  // namespace panel
