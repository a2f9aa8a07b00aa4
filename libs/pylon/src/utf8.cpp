#include "utf8.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace pylon::pylon_internal {
namespace {

constexpr std::uint8_t first_non_ascii = 0x80;
constexpr std::size_t longest_character = 4;

// The range of the second byte rules out overlong forms, surrogates and values beyond U+10FFFF.
struct Sequence {
  std::uint8_t lead_min, lead_max, second_min, second_max;
  std::size_t length;
};

constexpr std::array<Sequence, 8> sequences{{
    {0xC2, 0xDF, 0x80, 0xBF, 2},
    {0xE0, 0xE0, 0xA0, 0xBF, 3},
    {0xE1, 0xEC, 0x80, 0xBF, 3},
    {0xED, 0xED, 0x80, 0x9F, 3},
    {0xEE, 0xEF, 0x80, 0xBF, 3},
    {0xF0, 0xF0, 0x90, 0xBF, 4},
    {0xF1, 0xF3, 0x80, 0xBF, 4},
    {0xF4, 0xF4, 0x80, 0x8F, 4},
}};

bool within(char c, std::uint8_t min, std::uint8_t max) {
  const auto byte = static_cast<std::uint8_t>(c);
  return byte >= min && byte <= max;
}

bool is_continuation(char c) { return within(c, 0x80, 0xBF); }

bool begins_with(std::string_view text, const Sequence& sequence) {
  return text.size() >= sequence.length && within(text[0], sequence.lead_min, sequence.lead_max) &&
         within(text[1], sequence.second_min, sequence.second_max) &&
         std::ranges::all_of(text.substr(1, sequence.length - 1), is_continuation);
}

// The length of the character that begins the text; 0 when none does.
std::size_t character_length(std::string_view text) {
  if (static_cast<std::uint8_t>(text.front()) < first_non_ascii) return 1;
  for (const auto& sequence : sequences) {
    if (begins_with(text, sequence)) return sequence.length;
  }
  return 0;
}

std::size_t valid_prefix_length(std::string_view text) {
  std::size_t end = 0;
  while (end < text.size()) {
    const auto length = character_length(text.substr(end));
    if (length == 0) break;
    end += length;
  }
  return end;
}

}  // namespace

bool is_valid_utf8(std::string_view text) { return valid_prefix_length(text) == text.size(); }

std::string replace_invalid_utf8(std::string_view text) {
  std::string result(text);
  for (auto at = valid_prefix_length(text); at < text.size();
       at += 1 + valid_prefix_length(text.substr(at + 1))) {
    result[at] = '?';
  }
  return result;
}

std::string_view cut_between_characters(std::string_view text, std::size_t size) {
  if (text.size() <= size) return text;
  auto end = size;
  while (end > 0 && size - end < longest_character - 1 && is_continuation(text[end])) --end;
  return text.substr(0, end);
}

}  // namespace pylon::pylon_internal
