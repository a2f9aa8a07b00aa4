#include <pv5controller/util/price_text.h>
#include <tansy/encoding.h>
#include <tansy/log.h>

#include <vector>

#include "util/packed_number.h"

namespace pv5controller {
namespace {

using Digits = std::vector<std::uint8_t>;

constexpr std::size_t packed_digit_count = 4;
constexpr std::size_t integer_digit_count = 2;

std::optional<Digits> leading_digits(const std::string& price) {
  Digits digits;
  for (const std::uint8_t character : price) {
    if (digits.size() == packed_digit_count) break;
    if (is_digit(character)) {
      digits.push_back(low_nibble(character));
    } else if (character != '.') {
      return std::nullopt;
    }
  }
  digits.resize(packed_digit_count, empty_digit);
  return digits;
}

std::optional<Digits> digits_aligned_to_point(const std::string& price) {
  Digits digits;
  for (const std::uint8_t character : price) {
    if (is_digit(character)) {
      digits.push_back(low_nibble(character));
    } else if (character == '.') {
      while (digits.size() < integer_digit_count) digits.insert(digits.begin(), 0);
    } else if (character != '-') {
      tansy::log_warn(tansy::here(), "price string [", price, "] contains an invalid character");
      return std::nullopt;
    }
  }
  if (digits.size() == 1) digits.insert(digits.begin(), 0);
  return digits;
}

}  // namespace

std::optional<std::array<std::uint8_t, 3>> price_string_to_bytes(const std::string& price,
                                                                 TenthsFormat format) {
  auto found = has_free_point(format) ? leading_digits(price) : digits_aligned_to_point(price);
  if (!found) return std::nullopt;

  Digits& digits = *found;
  digits.resize(packed_digit_count + 1);
  const std::array bytes{pack_nibbles(digits[0], digits[1]), pack_nibbles(digits[2], digits[3]),
                         format == TenthsFormat::none ? std::uint8_t{' '} : digits[4]};
  tansy::log_debug(tansy::here(), "price_string_to_bytes: [0]=0x", tansy::to_hex(bytes[0]),
                   " [1]=0x", tansy::to_hex(bytes[1]), " [2]='", static_cast<char>(bytes[2]), "'");
  return bytes;
}

std::string value_or_default(const std::string& text, char fill) {
  return text.empty() ? std::string(1, fill) : text;
}

}  // namespace pv5controller
