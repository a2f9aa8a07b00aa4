#include <pv5controller/price/offsets.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace pv5controller {
namespace {

constexpr double largest_offset = std::numeric_limits<std::uint16_t>::max();

std::optional<double> leading_number(std::string_view text) {
  text.remove_prefix(std::min(text.find_first_not_of(" \t\r\n+"), text.size()));
  double value = 0;
  const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
  if (result.ec != std::errc() || !std::isfinite(value)) return std::nullopt;
  return value;
}

std::uint16_t clamp_offset(double value) {
  return static_cast<std::uint16_t>(std::clamp(value, 0.0, largest_offset));
}

}  // namespace

std::optional<std::uint16_t> try_offset_hundredths(std::string_view text) {
  const auto amount = leading_number(text);
  if (!amount || std::round(*amount * 100) > largest_offset) return std::nullopt;
  return offset_hundredths(text);
}

std::uint16_t offset_hundredths(std::string_view text) {
  return clamp_offset(std::round(leading_number(text).value_or(0) * 100));
}

std::uint16_t offset_percent(std::string_view text) {
  return clamp_offset(leading_number(text).value_or(0));
}

std::string offset_text(std::uint16_t hundredths) {
  const unsigned cents = hundredths % 100U;
  return std::to_string(hundredths / 100) + (cents < 10 ? ".0" : ".") + std::to_string(cents);
}

}  // namespace pv5controller
