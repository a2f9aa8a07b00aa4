#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace r3700 {

/// The module wired to the controller or the radio, which relays to the others.
constexpr std::uint16_t first_module = 1;

/// The subcommand of the settings that change what a module shows.
constexpr std::uint8_t setting_subcommand = 0x80;

/// Filler for the unused bytes of a body.
inline std::string zeros(std::size_t count) { return std::string(count, '\0'); }

template <typename Value>
constexpr std::uint8_t as_byte(Value value) {
  return static_cast<std::uint8_t>(value);
}

}  // namespace r3700
