// The function that the front panel works in, which decides how prices are sourced and shown.
#pragma once

#include <cstdint>
#include <string_view>

namespace panel {

struct Function {
  std::uint8_t number;  ///< A `pv5controller::sign_function`.
  std::string_view name;
};

/// Null when no function has that number.
[[nodiscard]] const Function* lookup_function(std::uint8_t number);

/// Makes a function the current one, without storing it. False, changing nothing, when there is
/// none of that number. For the front-panel thread.
bool select_function(std::uint8_t number);

/// Null until one was selected.
[[nodiscard]] const Function* current_function();

/// The number in the EEPROM image, which the menus and the price logic go by.
[[nodiscard]] std::uint8_t stored_function();

}  // namespace panel
