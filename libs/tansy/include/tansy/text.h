#pragma once

#include <cstdint>
#include <functional>
#include <sstream>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace tansy {

inline constexpr std::string_view white_space = " \t\n\v\f\r";

/// The value as a stream would write it; "true" or "false" for a bool, nothing for a null C string.
template <typename T>
std::string to_string(const T& value) {
  if constexpr (std::is_same_v<T, bool>) {
    return value ? "true" : "false";
  } else if constexpr (std::is_integral_v<T> && !std::is_same_v<T, char>) {
    return std::to_string(value);
  } else if constexpr (std::is_same_v<T, const char*> || std::is_same_v<T, char*>) {
    return value ? value : "";
  } else if constexpr (std::is_convertible_v<const T&, std::string_view>) {
    return std::string(std::string_view(value));
  } else {
    std::ostringstream stream;
    stream << value;
    return stream.str();
  }
}

/// The texts of all values, with nothing between them.
template <typename... Values>
std::string cat(const Values&... values) {
  std::string text;
  ((text += tansy::to_string(values)), ...);
  return text;
}

inline bool starts_with(std::string_view text, std::string_view prefix) {
  return text.starts_with(prefix);
}
inline bool ends_with(std::string_view text, std::string_view suffix) {
  return text.ends_with(suffix);
}
inline bool contains(std::string_view text, std::string_view part) {
  return text.find(part) != std::string_view::npos;
}

/// Whether the whole text matches: "*" stands for any run of characters, "?" for any one.
bool wildcard_match(std::string_view text, std::string_view pattern);

std::string to_lower(std::string_view text);

/// Without the given characters at both ends, at the start, at the end.
std::string trim(std::string_view text, std::string_view characters = white_space);
std::string trim_left(std::string_view text, std::string_view characters = white_space);
std::string trim_right(std::string_view text, std::string_view characters = white_space);

/// Without one occurrence of the affix at the start, at the end, at both ends.
std::string trim_prefix(std::string_view text, std::string_view prefix);
std::string trim_suffix(std::string_view text, std::string_view suffix);
std::string trim_ends(std::string_view text, std::string_view affix);

/// Only the ASCII letters and digits of the text.
std::string trim_alphanumeric(std::string_view text);

/// The text with every occurrence of `what` replaced; the comparison is case-sensitive.
std::string replace(std::string_view what, std::string_view with, std::string_view text);

/// Cuts at every separator character. Empty pieces are dropped before trimming, so a piece of
/// blanks stays as an empty one.
std::vector<std::string> split(std::string_view text, std::string_view separators,
                               bool keep_empty = false, bool trim = false);

/// Cuts at the first separator character; without one the second part is empty. Unless
/// `keep_empty` is set, a leading separator makes the rest the first part.
std::pair<std::string, std::string> split_pair(std::string_view text, std::string_view separators,
                                               bool keep_empty = false, bool trim = false);

/// Throws std::bad_function_call when `to_text` is empty.
template <typename T>
std::string join(const std::vector<T>& items, std::string_view separator,
                 const std::type_identity_t<std::function<std::string(const T&)>>& to_text) {
  if (!to_text) throw std::bad_function_call();
  std::string text;
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i > 0) text += separator;
    text += to_text(items[i]);
  }
  return text;
}

std::string join(const std::vector<std::string>& items, std::string_view separator);

/// "512B", "1.50KB", "3.00MB" and so on, in powers of 1024.
std::string to_byte_size(std::uint64_t count);

}  // namespace tansy
