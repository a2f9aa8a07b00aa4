#include <pv5controller/clock.h>
#include <pv5controller/util/utilities.h>

#include <algorithm>
#include <boost/locale/encoding.hpp>
#include <optional>

#include "util/packed_number.h"

namespace pv5controller {
namespace {

namespace conv = boost::locale::conv;

constexpr const char* code_pages[] = {"Windows-1252", "ISO-8859-1", "ISO-8859-15",
                                      "Shift-JIS",    "GB18030",    "Big5"};
constexpr std::string_view replacement_character = "\xEF\xBF\xBD";
constexpr std::size_t max_digit_bytes = 8;

bool is_utf8_sequence_byte(std::uint8_t byte) {
  return Valid(byte, 0x80, 0xBF) || Valid(byte, 0xC2, 0xF4);
}

std::optional<std::string> from_code_page(const std::string& text, const char* code_page) {
  try {
    auto converted = conv::to_utf<char>(text, code_page, conv::skip);
    if (is_utf8(converted)) return converted;
  } catch (const std::exception&) {
    // This system does not have the code page.
  }
  return std::nullopt;
}

std::string with_high_bytes_replaced(const std::string& text) {
  std::string result;
  result.reserve(text.size() * replacement_character.size());
  for (const char character : text) {
    if (static_cast<std::uint8_t>(character) < 0x80) {
      result += character;
    } else {
      result += replacement_character;
    }
  }
  return result;
}

bool is_plausible_digit_pair(std::uint8_t byte) {
  return byte <= 0x99 || Valid(byte, 0xF0, 0xF9) || byte == empty_digit_pair;
}

}  // namespace

void pv5_sleep(double seconds) {
  sleep_unless_stopped(duration_cast<Span>(std::chrono::duration<double>(seconds)));
}

bool is_utf8(std::string_view text) {
  try {
    conv::utf_to_utf<wchar_t>(text.data(), text.data() + text.size(), conv::stop);
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

std::size_t character_size(std::string_view text) {
  constexpr std::size_t longest = 4;
  for (std::size_t size = 1; size <= std::min(longest, text.size()); ++size) {
    if (is_utf8(text.substr(0, size))) return size;
  }
  return 0;
}

std::string to_utf8_with_fallback(const std::string& text) {
  if (is_utf8(text)) return text;
  if (std::ranges::none_of(text, is_utf8_sequence_byte)) {
    for (const char* code_page : code_pages) {
      if (auto converted = from_code_page(text, code_page)) return *converted;
    }
  }
  return with_high_bytes_replaced(text);
}

bool ValidDat(std::span<const std::uint8_t> record) {
  const NumberShape shape(record);
  const auto bytes = shape.bytes_in(record);
  if (bytes.empty() || bytes.size() > max_digit_bytes || bytes.size() < shape.digit_bytes()) {
    return false;
  }
  return (record[0] == record_type::integer || record[0] == record_type::decimal) &&
         std::ranges::all_of(bytes, is_plausible_digit_pair);
}

}  // namespace pv5controller
