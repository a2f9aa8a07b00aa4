#pragma once

#include <tansy/cli/serdes.h>
#include <tansy/exception.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>

namespace tansy::v2 {

/// What stands before an option's name on the command line.
inline constexpr std::string_view option_prefix = "--";

/// Declares a command-line option with a value of type T, or a flag when T is void.
///
/// A default excludes both an implicit value and being required: whichever builder comes second
/// throws ArgException.
template <typename T, typename Serdes = tansy_internal::Serdes<T>,
          typename Merge = tansy_internal::MergeStrategy<T>>
class Option {
  static constexpr bool has_value = !std::is_void_v<T>;
  using Value = std::conditional_t<has_value, T, std::monostate>;

 public:
  Option(std::string name, std::string description)
      : name_(std::move(name)), description_(std::move(description)) {}
  Option(std::string name, char abbr, std::string description)
      : name_(std::move(name)), abbr_(abbr), description_(std::move(description)) {}

  /// The value when the option is absent.
  Option& default_value(Value value) requires has_value {
    if (implicit_value_) refuse(default_and_implicit);
    if (required_) refuse(default_and_required);
    default_value_ = std::move(value);
    return *this;
  }

  /// The value when the option is named without one. Any other value then needs "=".
  Option& implicit_value(Value value) requires has_value {
    if (default_value_) refuse(default_and_implicit);
    implicit_value_ = std::move(value);
    return *this;
  }

  Option& required() {
    if (default_value_) refuse(default_and_required);
    required_ = true;
    return *this;
  }

  /// The value may stand without the option's name.
  Option& positional() requires has_value {
    positional_ = true;
    return *this;
  }

  Option& repeatable() {
    repeatable_ = true;
    return *this;
  }

  /// The option takes up to `limit` words, which `Merge` combines. Only text can be merged.
  Option& multitoken(std::int32_t limit) {
    multitoken_limit_ = limit;
    return *this;
  }

 private:
  friend class ArgParser;

  static constexpr std::string_view default_and_implicit =
      "cannot have both a default and an implicit value";
  static constexpr std::string_view default_and_required =
      "cannot be required and have a default value";

  [[noreturn]] void refuse(std::string_view reason) const {
    throw ArgException(cat("Option ", name_, ' ', reason));
  }

  std::string name_;
  std::optional<char> abbr_;
  std::string description_;
  std::optional<Value> default_value_;
  std::optional<Value> implicit_value_;
  std::int32_t multitoken_limit_ = 0;
  bool positional_ = false;
  bool repeatable_ = false;
  bool required_ = false;
};

}  // namespace tansy::v2
