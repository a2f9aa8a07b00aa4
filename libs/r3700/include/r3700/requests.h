#pragma once

#include <marrowby/mod_configuration.h>
#include <marrowby/modes.h>
#include <marrowby/window_flags.h>
#include <r3700/payload.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace nusa {
enum Font_Style : int;
}

namespace r3700 {

/// The most data that one file block carries.
constexpr std::size_t max_fileblock_size = 249;

using PatternData = std::array<std::uint8_t, 8>;
using RadioName = std::array<std::uint8_t, 20>;
using SelftestData = std::array<std::uint8_t, 10>;
/// One byte for each of a module's four frames.
using FrameBytes = std::array<std::uint8_t, 4>;

/// The intensity of a percentage: 31 for 0, and 1023 for 100 and above.
[[nodiscard]] std::uint16_t percent_to_16b(unsigned percent);

/// The body of a font-style payload.
[[nodiscard]] std::string to_payload(nusa::Font_Style style, marrowby::WindowFlags flags);
/// The body of the payload that toggles the status LEDs.
[[nodiscard]] std::string to_payload_toggle_status_leds();

/// A payload without a target, which every module takes.
struct generic_payload_ostra : generic_payload {
  generic_payload_ostra(Layer2_Command command, std::string body);
};

/// Selects the pattern that a module shows in test mode.
struct test_pattern_payload : generic_payload {
  test_pattern_payload(std::uint16_t target, marrowby::Test_Pattern pattern, std::uint8_t option,
                       const PatternData& data);
  [[nodiscard]] static std::string to_payload(marrowby::Test_Pattern pattern, std::uint8_t option,
                                              const PatternData& data);
};

/// Switches a module's status LEDs on or off.
struct toggle_status_leds_payload : generic_payload {
  explicit toggle_status_leds_payload(std::uint16_t target);
};

/// Has a module rename the client radio that it is wired to.
struct client_radio_rename_payload : generic_payload {
  client_radio_rename_payload(std::uint8_t subcommand, std::uint16_t target, const RadioName& name);
  [[nodiscard]] static std::string to_payload(const RadioName& name);
};

/// Starts one of a module's self-tests.
struct selftest_payload : generic_payload {
  selftest_payload(std::uint8_t subcommand, std::uint16_t target, std::uint8_t test,
                   const SelftestData& data);
  [[nodiscard]] static std::string to_payload(std::uint8_t test, const SelftestData& data);
};

/// Sets the number of frames and their hold times.
struct window_payload : selftest_payload {
  window_payload(std::uint16_t target, std::uint8_t window, const FrameBytes& flags);
  [[nodiscard]] static SelftestData to_array(std::uint8_t window, const FrameBytes& flags);
};

/// Sets the font and the way prices are drawn.
struct font_style_payload : generic_payload {
  font_style_payload(std::uint16_t target, nusa::Font_Style style, marrowby::WindowFlags flags);
};

/// Sets the brightness. The level and its bounds are percentages.
struct dimming_payload_nusa : generic_payload {
  dimming_payload_nusa(std::uint16_t target, DimmingMode mode, std::uint16_t level,
                       std::uint16_t minimum, std::uint16_t maximum);
};

/// Sets a module's brightness calibration. The level is sent as it is.
struct cal_payload_nusa : generic_payload {
  cal_payload_nusa(DimmingMode mode, std::uint16_t address, std::uint16_t level);
};

/// Switches between prices and test patterns.
struct set_display_mode_payload : generic_payload {
  set_display_mode_payload(std::uint16_t target, marrowby::MTRX_Display_Mode mode);
};

/// Has the first module relay a command. Throws std::length_error above 246 bytes of data.
struct wrapper_payload : generic_payload {
  wrapper_payload(Layer2_Command inner_command, std::uint8_t inner_subcommand,
                  std::uint8_t inner_address, std::uint16_t inner_target, std::string_view data);
};

/// One block of an upload. Throws std::length_error above `max_fileblock_size` bytes of data.
struct send_fileblock : generic_payload {
  send_fileblock(std::uint16_t target, std::uint8_t subcommand, std::uint16_t block,
                 std::string_view data);
};

/// Stores a module's configuration record.
struct set_config_payload : generic_payload {
  set_config_payload(std::uint16_t target, const marrowby::mod_configuration_short& configuration);
};

}  // namespace r3700
