// The line prices and frames that the POS link, the module manager and the EEPROM image each hold.
// Every function takes the sign state lock itself.
#pragma once

#include <pv5controller/records.h>

#include <cstddef>
#include <cstdint>

namespace panel {

/// The frame hold time, in packed seconds and tenths.
namespace hold_time {
constexpr std::uint8_t shortest = 0x20;
constexpr std::uint8_t standard = 0x30;
constexpr std::uint8_t longest = 0x99;
}  // namespace hold_time

[[nodiscard]] constexpr bool valid_hold_time(std::uint8_t hold) {
  return hold >= hold_time::shortest && hold <= hold_time::longest;
}

/// The place of a frame's line in the price and offset tables.
[[nodiscard]] constexpr std::size_t entry_of(std::size_t frame, std::size_t line) {
  return frame * pv5controller::lines_per_frame + line;
}

/// Starts the module manager and the POS link from the EEPROM image and the resources, and asks for
/// the prices to be sent. Throws when the products or their format cannot be read, since the sign
/// would then be sent prices that nobody set.
void load_price_tables();

/// Makes "/pos" follow the POS type of the EEPROM image.
void verify_pos_type();

/// True for a sound record that, except on a rate display, ends in the tenths character 9.
[[nodiscard]] bool valid_price(const pv5controller::data3_s& record);

[[nodiscard]] inline bool same_digits(const pv5controller::data3_s& a,
                                      const pv5controller::data3_s& b) {
  return a.digits == b.digits;
}

/// Gives every line of all three tables, and the POS rate, this record.
void set_all_prices(const pv5controller::data3_s& record);

/// Replaces the record with an empty one of the next style; the first when it has none of them.
void next_price_style(pv5controller::data3_s& record);

[[nodiscard]] std::uint8_t active_frame_count();
/// 3 when no frame is active; with `after`, one more.
[[nodiscard]] std::uint8_t first_active_frame(bool after);
/// Wraps; the frame itself when no other is active.
[[nodiscard]] std::uint8_t next_active_frame(std::uint8_t frame);

}  // namespace panel
