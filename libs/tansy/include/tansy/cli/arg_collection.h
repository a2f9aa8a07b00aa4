#pragma once

#include <tansy/exception.h>

#include <any>
#include <string>
#include <string_view>
#include <vector>

namespace tansy::v2 {

struct ParsedOption {
  std::string name;
  /// Empty for a flag.
  std::any value;

  /// Throws ArgException when the value has another type.
  template <typename T>
  [[nodiscard]] T as() const {
    if (const auto* typed = std::any_cast<T>(&value)) return *typed;
    throw ArgException(std::bad_any_cast().what());
  }
};

/// A parsed command line. Names may be given with or without their two dashes.
struct ArgCollection {
  /// Every word as it was passed, the program first.
  std::vector<std::string> arguments;
  /// The options that were given, and those that have a default.
  std::vector<ParsedOption> options;

  [[nodiscard]] bool has(std::string_view name) const;
  [[nodiscard]] std::size_t count(std::string_view name) const;

  /// The first option of that name. Throws ArgException when there is none.
  [[nodiscard]] ParsedOption get(std::string_view name) const;
};

}  // namespace tansy::v2
