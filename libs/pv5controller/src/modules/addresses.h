// The addresses to which every display of a network, and every module of a display, listens.
#pragma once

#include <cstdint>

namespace pv5controller {

constexpr std::uint8_t every_display = 0;
constexpr std::uint16_t all_modules = 0;
constexpr std::uint16_t first_module = 1;

}  // namespace pv5controller
