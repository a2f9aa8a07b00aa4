#pragma once

#include <tansy/duration.h>
#include <tansy/parse.h>
#include <tansy/text.h>
#include <tansy/trace_level.h>

#include <any>
#include <optional>
#include <stdexcept>
#include <string>
#include <typeinfo>

namespace tansy::tansy_internal {

/// The text of a raw value that holds a string or a C string; nothing for any other.
std::optional<std::string> text_of(const std::any& raw);

/// Converts an option's value from and to the text on the command line.
template <typename T>
struct Serdes {
  [[nodiscard]] static bool deserialize(const std::any& raw, T& out) {
    const auto text = text_of(raw);
    return text && try_parse(*text, &out);
  }

  static std::string serialize(const T& value) { return tansy::to_string(value); }
};

/// A flag has no value to convert.
template <>
struct Serdes<void> {};

template <>
bool Serdes<Duration>::deserialize(const std::any& raw, Duration& out);

/// ISO-8601 with 0, 1, 3, 6 or 9 decimals: the fewest that lose nothing.
template <>
std::string Serdes<Duration>::serialize(const Duration& value);

template <>
bool Serdes<TraceLevel>::deserialize(const std::any& raw, TraceLevel& out);

/// Combines the values of an option that takes several words. This default refuses, with
/// std::runtime_error.
template <typename T>
struct MergeStrategy {
  static T merge(const T&, const T&) {
    throw std::runtime_error(cat("Cannot merge values of type ", typeid(T).name()));
  }
};

template <>
struct MergeStrategy<void> {};

}  // namespace tansy::tansy_internal
