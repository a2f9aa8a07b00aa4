#include <r3700/price_array.h>

#include <algorithm>
#include <cstddef>

namespace r3700 {
namespace {

constexpr std::size_t record_size = 3;
constexpr std::size_t max_records = 12;
constexpr std::uint8_t blank = 0xFF;

using LineCharacters = std::array<std::uint8_t, 4>;

std::uint8_t digit_character(int nibble) {
  return static_cast<std::uint8_t>(nibble <= 9 ? '0' + nibble : ' ');
}

LineCharacters line_characters(std::uint8_t first, std::uint8_t second) {
  if (first == blank && second == blank) return {blank, blank, blank, blank};
  return {digit_character(first >> 4), digit_character(first & 0x0F), digit_character(second >> 4),
          digit_character(second & 0x0F)};
}

}  // namespace

PriceArray convert_bcd_to_price_array(std::span<const std::uint8_t> records) {
  PriceArray prices{};
  auto out = prices.begin();
  for (std::size_t line = 0; line < std::min(records.size() / record_size, max_records); ++line) {
    const auto record = records.subspan(line * record_size);
    out = std::ranges::copy(line_characters(record[0], record[1]), out).out;
  }
  return prices;
}

}  // namespace r3700
