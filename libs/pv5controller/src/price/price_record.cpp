#include <pv5controller/price/price.h>
#include <pv5controller/price/price_record.h>
#include <pv5controller/util/price_text.h>
#include <r3700/price_array.h>

#include <algorithm>
#include <charconv>

#include "util/packed_number.h"

namespace pv5controller {
namespace {

constexpr std::size_t characters_per_line = 4;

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
  return has_free_point(format) ? price_layout::three_decimals : price_layout::with_tenths;
}

bool is_blank_form(std::string_view text) {
  return std::ranges::count(text, '.') <= 1 &&
         std::ranges::all_of(text, [](char c) { return c == '.' || c == '?' || is_digit(c); });
}

/// A number text without the zeros that do not change its value: "03.450" gives "3.45".
std::string value_of(std::string_view text) {
  const auto point = text.find('.');
  std::string_view whole = text.substr(0, point);
  std::string_view fraction = point == std::string_view::npos ? "" : text.substr(point + 1);
  whole.remove_prefix(std::min(whole.find_first_not_of('0'), whole.size()));
  fraction = fraction.substr(0, fraction.find_last_not_of('0') + 1);
  return std::string(whole) + '.' + std::string(fraction);
}

/// The value of a record as a number text. The formats with a tenths digit keep the third decimal
/// of a dd.dd price in byte 4, which its layout does not read.
std::string held_value(const data3_s& record, TenthsFormat format) {
  std::string text = Price(record).text();
  if (!has_free_point(format) && !has_tenths_byte(record.layout)) {
    text += std::to_string(tenths_digit(record.digits[2]).value_or(0));
  }
  return value_of(text);
}

/// A line's four characters as the modules get them, with the point drawn after `point` of them
/// and the blanks after the last digit left out.
std::string drawn(const data3_s& record, std::size_t point) {
  const auto characters = r3700::convert_bcd_to_price_array(record.digits);
  std::string text(characters.begin(), characters.begin() + characters_per_line);
  if (point <= text.size()) text.insert(point, ".");
  return text.substr(0, text.find_last_not_of(' ') + 1);
}

/// A number text as the conversion takes it, and as a drawing of it reads: the point of a whole
/// number comes after its last digit.
std::string with_drawn_point(const std::string& text, TenthsFormat format) {
  std::string written = adjusted(text, format);
  if (written.find('.') == std::string::npos) written += '.';
  return written;
}

}  // namespace

bool is_number_text(std::string_view text) {
  return std::ranges::count(text, '.') <= 1 && std::ranges::any_of(text, is_digit) &&
         std::ranges::all_of(text, [](char c) { return c == '.' || is_digit(c); });
}

std::optional<data3_s> to_price_record(const std::string& price, TenthsFormat format) {
  if (is_blank_price_text(price)) {
    return data3_s{record_type::decimal, layout_for(price, format), blank_price_digits};
  }
  const std::string text = adjusted(price, format);
  const auto digits = price_string_to_bytes(text, format);
  if (!digits) return std::nullopt;
  return data3_s{record_type::decimal, layout_for(text, format), *digits};
}

bool is_price_text(const std::string& text, TenthsFormat format, std::size_t point) {
  // Only a number is converted: the conversion warns of any other character.
  if (!is_number_text(text)) return holds_price_text({}, text, format);
  const auto record = to_price_record(text, format);
  if (!record) return false;
  if (has_free_point(format)) return drawn(*record, point) == with_drawn_point(text, format);
  return holds_price_text(*record, text, format);
}

std::optional<std::string> shown_price_text(const std::string& text, TenthsFormat format,
                                            std::size_t point) {
  const auto record = to_price_record(text, format);
  if (!record) return std::nullopt;
  if (!has_free_point(format) || record->digits == blank_price_digits) return Price(*record).text();
  return drawn(*record, point);
}

bool holds_price_text(const data3_s& record, const std::string& text, TenthsFormat format) {
  if (text.empty()) return true;
  if (is_blank_price_text(text)) return is_blank_form(text);
  return is_number_text(text) && held_value(record, format) == value_of(adjusted(text, format));
}

}  // namespace pv5controller
