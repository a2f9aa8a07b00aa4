// The module commands that the tests look for on the line.
#pragma once

#include <cstdint>

namespace pv5controller::test::command {

constexpr std::uint8_t set_config = 1;
constexpr std::uint8_t passthrough = 48;
constexpr std::uint8_t addressing_status = 68;
constexpr std::uint8_t display_mode = 96;
constexpr std::uint8_t product_id = 112;
constexpr std::uint8_t direct_prices = 224;
constexpr std::uint8_t get_config = 225;
constexpr std::uint8_t dimming = 229;
constexpr std::uint8_t wrapper = 230;
constexpr std::uint8_t wrapper_status = 231;
constexpr std::uint8_t broadcast_prices = 254;

}  // namespace pv5controller::test::command
