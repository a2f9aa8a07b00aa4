#include <r3700/requests.h>

#include <algorithm>
#include <utility>

#include "wire_values.h"

namespace r3700 {
namespace {

using marrowby::pack;

constexpr unsigned full_percent = 100;
constexpr unsigned min_intensity = 31;
constexpr unsigned max_intensity = 1023;

constexpr std::uint8_t test_pattern_subcommand = 1;
constexpr std::uint8_t window_subcommand = 0x83;

}  // namespace

std::uint16_t percent_to_16b(unsigned percent) {
  const unsigned steps = std::min(percent, full_percent) * (max_intensity - min_intensity);
  return static_cast<std::uint16_t>(min_intensity + steps / full_percent);
}

std::string to_payload(nusa::Font_Style style, marrowby::WindowFlags flags) {
  // The one word of the protocol that goes high byte first.
  return pack(as_byte(static_cast<int>(style) - 1), msb(flags.flags), lsb(flags.flags));
}

std::string to_payload_toggle_status_leds() { return zeros(2); }

generic_payload_ostra::generic_payload_ostra(Layer2_Command command, std::string body)
    : generic_payload(command, 0, std::nullopt, std::move(body)) {}

test_pattern_payload::test_pattern_payload(std::uint16_t target, marrowby::Test_Pattern pattern,
                                           std::uint8_t option, const PatternData& data)
    : generic_payload(Layer2_Command::test_pattern, test_pattern_subcommand, target,
                      to_payload(pattern, option, data)) {}

std::string test_pattern_payload::to_payload(marrowby::Test_Pattern pattern, std::uint8_t option,
                                             const PatternData& data) {
  return pack(as_byte(pattern), option, data);
}

toggle_status_leds_payload::toggle_status_leds_payload(std::uint16_t target)
    : generic_payload(Layer2_Command::toggle_status_leds, 0, target,
                      to_payload_toggle_status_leds()) {}

client_radio_rename_payload::client_radio_rename_payload(std::uint8_t subcommand,
                                                         std::uint16_t target,
                                                         const RadioName& name)
    : generic_payload(Layer2_Command::radio_rename, subcommand, target, to_payload(name)) {}

std::string client_radio_rename_payload::to_payload(const RadioName& name) { return pack(name); }

selftest_payload::selftest_payload(std::uint8_t subcommand, std::uint16_t target, std::uint8_t test,
                                   const SelftestData& data)
    : generic_payload(Layer2_Command::selftest, subcommand, target, to_payload(test, data)) {}

std::string selftest_payload::to_payload(std::uint8_t test, const SelftestData& data) {
  return pack(test, data);
}

window_payload::window_payload(std::uint16_t target, std::uint8_t window, const FrameBytes& flags)
    : selftest_payload(window_subcommand, target, 0, to_array(window, flags)) {}

SelftestData window_payload::to_array(std::uint8_t window, const FrameBytes& flags) {
  return {window, flags[0], flags[1], flags[2], flags[3]};
}

font_style_payload::font_style_payload(std::uint16_t target, nusa::Font_Style style,
                                       marrowby::WindowFlags flags)
    : generic_payload(Layer2_Command::font_style, setting_subcommand, target,
                      to_payload(style, flags)) {}

dimming_payload_nusa::dimming_payload_nusa(std::uint16_t target, DimmingMode mode,
                                           std::uint16_t level, std::uint16_t minimum,
                                           std::uint16_t maximum)
    : generic_payload(Layer2_Command::dimming, as_byte(mode), target,
                      pack(zeros(2), percent_to_16b(level), percent_to_16b(minimum),
                           percent_to_16b(maximum), zeros(2))) {}

cal_payload_nusa::cal_payload_nusa(DimmingMode mode, std::uint16_t address, std::uint16_t level)
    : generic_payload(Layer2_Command::dimming, as_byte(mode), address,
                      pack(address, level, zeros(6))) {}

set_display_mode_payload::set_display_mode_payload(std::uint16_t target,
                                                   marrowby::MTRX_Display_Mode mode)
    : generic_payload(Layer2_Command::display_mode, setting_subcommand, target,
                      pack(as_byte(mode), zeros(1))) {}

wrapper_payload::wrapper_payload(Layer2_Command inner_command, std::uint8_t inner_subcommand,
                                 std::uint8_t inner_address, std::uint16_t inner_target,
                                 std::string_view data)
    : generic_payload(
          Layer2_Command::wrapper, 0, first_module,
          pack(as_byte(inner_command), inner_subcommand, inner_address, inner_target, data)) {}

send_fileblock::send_fileblock(std::uint16_t target, std::uint8_t subcommand, std::uint16_t block,
                               std::string_view data)
    : generic_payload(Layer2_Command::file_block, subcommand, target, pack(block, data)) {}

set_config_payload::set_config_payload(std::uint16_t target,
                                       const marrowby::mod_configuration_short& configuration)
    : generic_payload(Layer2_Command::set_config, 0, target, configuration.serialize()) {}

}  // namespace r3700
