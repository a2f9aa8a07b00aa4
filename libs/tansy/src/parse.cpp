#include <tansy/parse.h>
#include <tansy/text.h>

#include <algorithm>
#include <array>

namespace tansy {

std::string_view detail::skip_white_space(std::string_view text) {
  return text.substr(std::min(text.find_first_not_of(white_space), text.size()));
}

template <>
bool try_parse(std::string_view text, bool* value) {
  constexpr std::array true_words = {"true", "t", "yes", "y", "on"};
  constexpr std::array false_words = {"false", "f", "no", "n", "off"};
  const auto word = to_lower(text);
  std::int64_t number = 0;
  if (std::count(true_words.begin(), true_words.end(), word)) {
    *value = true;
  } else if (std::count(false_words.begin(), false_words.end(), word)) {
    *value = false;
  } else if (try_parse(text, &number)) {
    *value = number != 0;
  } else {
    return false;
  }
  return true;
}

template <>
bool try_parse(std::string_view text, std::string* value) {
  *value = text;
  return true;
}

}  // namespace tansy
