#include <pv5controller/price/price.h>
#include <pv5controller/price/price_record.h>
#include <pv5controller/util/price_text.h>

#include <algorithm>
#include <charconv>

#include "util/packed_number.h"

namespace pv5controller {
namespace {

bool shows_four_digits(TenthsFormat format) {
  return format == TenthsFormat::none || format == TenthsFormat::adjustable;
}

std::string adjusted(const std::string& price, TenthsFormat format) {
  // The four-digit formats do not align the point, and would read .99 as 9.9.
  std::string text = price.starts_with('.') ? '0' + price : price;
  if (format == TenthsFormat::adjustable) {
    std::ranges::replace_if(
        text, [](char c) { return c != '.' && !is_digit(c); }, '0');
  } else if (format != TenthsFormat::none && text.size() == 4 && text[1] == '.') {
    text += format == TenthsFormat::small_7 ? '7' : '9';
  }
  return text;
}

std::uint8_t layout_for(const std::string& text, TenthsFormat format) {
  double value = 0;
  std::from_chars(text.data(), text.data() + text.size(), value);
  if (value >= 10) return price_layout::from_ten;
  return shows_four_digits(format) ? price_layout::three_decimals : price_layout::with_tenths;
}

}  // namespace

std::optional<data3_s> to_price_record(const std::string& price, TenthsFormat format) {
  if (is_blank_price_text(price)) {
    return data3_s{record_type::decimal, layout_for(price, format), blank_price_digits};
  }
  const std::string text = adjusted(price, format);
  const auto digits = price_string_to_bytes(text, format);
  if (!digits) return std::nullopt;
  return data3_s{record_type::decimal, layout_for(text, format), *digits};
}

bool is_price_text(std::string_view text) {
  if (text.empty()) return true;
  const bool blank = is_blank_price_text(text);
  int points = 0;
  int places = 0;
  for (const char c : text) {
    if (c == '.') {
      ++points;
    } else if (is_digit(c) || (blank && c == '?')) {
      ++places;
    } else {
      return false;
    }
  }
  return points <= 1 && places > 0;
}

}  // namespace pv5controller
