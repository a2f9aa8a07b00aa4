#pragma once

#include <r3700/packet.h>
#include <r3700/price_array.h>
#include <r3700/requests.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// With address 0 a target is a module's linear address; with any other it is a node of that
// display. Target 0 means all of them and is never answered.
namespace r3700 {

/// True for the patterns that the modules have, 1 to 49.
[[nodiscard]] bool is_valid_test_pattern(std::uint8_t pattern);

/// Asks whether any module is on the line.
[[nodiscard]] r3700_packet create_identify_packet();

/// Any command. Throws std::length_error for a body that fits no packet.
[[nodiscard]] r3700_packet create_generic_packet(std::uint8_t address, Layer2_Command command,
                                                 std::uint8_t subcommand,
                                                 std::optional<std::uint16_t> target,
                                                 std::string body);

/// Sets the two flags by which a module passes packets on to the others.
[[nodiscard]] r3700_packet create_passthrough_packet(std::uint8_t address, std::uint16_t target,
                                                     std::uint8_t subcommand, bool first,
                                                     bool second);

/// Opens or closes the way through the first module.
[[nodiscard]] r3700_packet create_grandparent_passthrough_packet(bool enable);

/// Switches between prices and test patterns.
[[nodiscard]] r3700_packet create_display_mode_packet(std::uint8_t address, std::uint16_t target,
                                                      marrowby::MTRX_Display_Mode mode);

/// Selects a test pattern. Empty when the modules have no such pattern.
[[nodiscard]] std::optional<r3700_packet> create_test_pattern_packet(std::uint8_t address,
                                                                     std::uint16_t target,
                                                                     marrowby::Test_Pattern pattern,
                                                                     std::uint8_t option,
                                                                     const PatternData& data);

/// Sets the brightness. The level and its bounds are percentages.
[[nodiscard]] r3700_packet create_dimming_packet(std::uint16_t target, DimmingMode mode,
                                                 std::uint16_t level, std::uint16_t minimum,
                                                 std::uint16_t maximum);

/// Sets the brightness calibration of one module.
[[nodiscard]] r3700_packet create_dimming_calibration_packet(std::uint16_t address,
                                                             std::uint16_t level);

/// Sets the font and the window flags.
[[nodiscard]] r3700_packet create_font_style_packet(std::uint16_t target, nusa::Font_Style style,
                                                    std::uint16_t flags);

/// Sets the number of frames and the hold time of each.
[[nodiscard]] r3700_packet create_frame_config_packet(std::uint16_t target, std::uint8_t window,
                                                      const FrameBytes& flags);

/// Steps to the next frame.
[[nodiscard]] r3700_packet create_frame_advance_packet(std::uint16_t target);

/// Chooses the price line or message that a frame (0 to 3) shows.
[[nodiscard]] r3700_packet create_product_id_packet(std::uint8_t address, std::uint16_t target,
                                                    std::uint8_t content_index,
                                                    std::uint8_t content_type, std::uint8_t frame);

/// Gives every module the prices that the next latch shows.
[[nodiscard]] r3700_packet create_ostra_update_legacy_packet(const PriceArray& prices,
                                                             std::uint8_t first,
                                                             std::uint8_t second);

/// Shows the prices on one display.
[[nodiscard]] r3700_packet create_ostra_update_nusa_packet(std::uint8_t address,
                                                           std::uint16_t target,
                                                           const PriceArray& prices,
                                                           std::uint8_t first, std::uint8_t second);

/// Shows the prices sent before.
[[nodiscard]] r3700_packet create_latch_packet(std::uint16_t target);

/// Switches the status LEDs on or off.
[[nodiscard]] r3700_packet create_toggle_status_leds_packet(std::uint16_t target);

/// Renames the network's client radio. Only the first 20 bytes of the name are sent.
[[nodiscard]] r3700_packet create_radio_name_packet(std::string_view name);

/// Has the first module refresh the signal indicator of its radio.
[[nodiscard]] r3700_packet create_rssi_led_packet();

/// Returns every module to normal operation.
[[nodiscard]] r3700_packet create_global_reset_packet();

/// Has the chain number its modules.
[[nodiscard]] r3700_packet create_addressing_init_packet();

/// Asks how far the numbering has come.
[[nodiscard]] r3700_packet create_addressing_status_packet(std::uint16_t target);

/// Asks for a module's status.
[[nodiscard]] r3700_packet create_get_status_packet(std::uint16_t target);

/// Asks for a module's configuration and content windows.
[[nodiscard]] r3700_packet create_get_config_packet(std::uint16_t target);

/// Stores a module's configuration.
[[nodiscard]] r3700_packet create_set_config_packet(
    std::uint16_t target, const marrowby::mod_configuration_short& configuration);

/// Has the first module relay a command. Throws std::length_error above 246 bytes of data.
[[nodiscard]] r3700_packet create_wrapper_packet(Layer2_Command inner_command,
                                                 std::uint8_t inner_subcommand,
                                                 std::uint8_t inner_address,
                                                 std::uint16_t inner_target, std::string_view data);

/// Asks what became of the command relayed last.
[[nodiscard]] r3700_packet create_wrapper_status_packet();

/// Blanks a display, or ends its blanking, through the first module.
[[nodiscard]] r3700_packet create_blank_sign_wrapper_packet(std::uint8_t inner_address,
                                                            std::uint16_t inner_target, bool blank);

/// Asks for a module's status through the first module.
[[nodiscard]] r3700_packet create_wrapped_get_status_packet(std::uint8_t inner_address,
                                                            std::uint16_t inner_target);

/// Shows the prices on one display through the first module.
[[nodiscard]] r3700_packet create_wrapped_ostra_update_packet(std::uint8_t inner_address,
                                                              std::uint16_t inner_target,
                                                              const PriceArray& prices,
                                                              std::uint8_t first,
                                                              std::uint8_t second);

/// Starts an upload of firmware or of a font; `legacy` selects the earlier bootloader.
/// Throws std::length_error above 251 bytes of data.
[[nodiscard]] r3700_packet create_bootload_packet(std::uint8_t address, std::uint16_t target,
                                                  std::string_view data, bool legacy,
                                                  bool firmware);

/// One block of an upload. Throws std::length_error above `max_fileblock_size` bytes of data.
[[nodiscard]] r3700_packet create_fileblock_packet(std::uint16_t target, std::uint16_t block,
                                                   std::string_view data);

}  // namespace r3700
