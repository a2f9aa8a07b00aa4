#pragma once

#include <charconv>
#include <cmath>
#include <string>
#include <string_view>
#include <type_traits>

namespace tansy {

namespace detail {

/// Reads a decimal number from the start of the text and removes it from there.
template <typename T>
bool take_number(std::string_view& text, T& value) {
  if (text.starts_with('+') && !text.starts_with("+-")) text.remove_prefix(1);
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  text.remove_prefix(end - text.data());
  if constexpr (std::is_floating_point_v<T>) {
    if (!std::isfinite(value)) return false;
  }
  return error == std::errc();
}

std::string_view skip_white_space(std::string_view text);

}  // namespace detail

/// Converts the whole text to a finite decimal number in the range of T. An unsigned T refuses a
/// minus sign. On failure the value is left alone.
template <typename T>
[[nodiscard]] bool try_parse(std::string_view text, T* value) {
  T number{};
  if (!detail::take_number(text, number) || !text.empty()) return false;
  *value = number;
  return true;
}

/// Reads true, t, yes, y, on and false, f, no, n, off in any case, or else an integer.
template <>
bool try_parse(std::string_view text, bool* value);

/// Copies the text.
template <>
bool try_parse(std::string_view text, std::string* value);

template <typename T>
[[nodiscard]] T try_parse_or(std::string_view text, T fallback) {
  T value{};
  return try_parse(text, &value) ? value : fallback;
}

/// Like try_parse for numbers, but skips leading white space and ignores what follows the number.
template <typename T>
[[nodiscard]] bool try_parse_prefix(std::string_view text, T* value) {
  T number{};
  text = detail::skip_white_space(text);
  if (!detail::take_number(text, number)) return false;
  *value = number;
  return true;
}

}  // namespace tansy
