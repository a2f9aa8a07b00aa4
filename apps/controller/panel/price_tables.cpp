#include "panel/price_tables.h"

#include <pv5controller/sign_state.h>
#include <pv5controller/util/utilities.h>

#include <algorithm>
#include <bitset>

#include "panel/devices.h"
#include "panel/eeprom.h"
#include "panel/functions.h"

namespace panel {
namespace {

using namespace pv5controller;

constexpr data3_s price_styles[] = {
    {record_type::decimal, 0x22}, {record_type::decimal, 0x31}, {record_type::decimal, 0x40},
    {record_type::decimal, 0x24}, {record_type::decimal, 0x23}, {record_type::integer, 0x02},
    {record_type::decimal, 0x13},
};

std::bitset<frame_count> active_frames() {
  return copy_sign_state(eeprom.legacy.tables.frame_mask);
}

}  // namespace

bool valid_price(const data3_s& record) {
  return ValidDat(pv5controller::to_bytes(record)) &&
         (stored_function() == sign_function::rate_display || record.digits.back() == '9');
}

void set_all_prices(const data3_s& record) {
  const auto lock = lock_sign_state();
  pos_link.priceUpdate.linePrices.fill(record);
  pos_link.priceUpdate.rxPrice = record;
  manager->price_records.fill(record);
  eeprom.line_prices.fill(record);
}

void next_price_style(data3_s& record) {
  const auto* style = std::ranges::find(price_styles, record.layout, &data3_s::layout);
  record = std::end(price_styles) - style > 1 ? style[1] : price_styles[0];
}

std::uint8_t active_frame_count() { return static_cast<std::uint8_t>(active_frames().count()); }

std::uint8_t first_active_frame(bool after) {
  const auto active = active_frames();
  std::uint8_t frame = 0;
  while (frame < frame_count && !active[frame]) ++frame;
  return after ? frame + 1 : frame;
}

std::uint8_t next_active_frame(std::uint8_t frame) {
  const auto active = active_frames();
  for (std::size_t step = 1; step <= frame_count; ++step) {
    const std::uint8_t next = (frame + step) % frame_count;
    if (active[next]) return next;
  }
  return frame;
}

}  // namespace panel
