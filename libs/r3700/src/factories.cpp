#include <r3700/factories.h>

#include <utility>

#include "wire_values.h"

namespace r3700 {
namespace {

using marrowby::pack;

constexpr std::uint16_t every_module = 0;
constexpr std::uint8_t last_test_pattern = 49;

constexpr int frame_shift = 6;
constexpr std::uint8_t content_type_mask = 0x3F;

constexpr std::uint8_t legacy_bootloader = 1;
constexpr std::uint8_t current_bootloader = 2;

template <typename Payload, typename... Arguments>
r3700_packet data_packet(std::uint8_t address, Arguments&&... arguments) {
  return {address, TagCommand::data,
          std::make_shared<Payload>(std::forward<Arguments>(arguments)...)};
}

/// A command that takes no argument but its target.
r3700_packet plain_command(Layer2_Command command, std::uint16_t target) {
  return create_generic_packet(0, command, 0, target, zeros(2));
}

std::string price_body(const PriceArray& prices, std::uint8_t first, std::uint8_t second) {
  return pack(prices, first, zeros(1), second);
}

Layer2_Command bootload_command(bool legacy, bool firmware) {
  using enum Layer2_Command;
  if (legacy) return firmware ? bootload_legacy_firmware : bootload_legacy_font;
  return firmware ? bootload_firmware : bootload_font;
}

}  // namespace

bool is_valid_test_pattern(std::uint8_t pattern) {
  return pattern >= 1 && pattern <= last_test_pattern;
}

r3700_packet create_identify_packet() {
  return {0, TagCommand::identify, std::make_shared<empty_payload>()};
}

r3700_packet create_generic_packet(std::uint8_t address, Layer2_Command command,
                                   std::uint8_t subcommand, std::optional<std::uint16_t> target,
                                   std::string body) {
  return data_packet<generic_payload>(address, command, subcommand, target, std::move(body));
}

r3700_packet create_passthrough_packet(std::uint8_t address, std::uint16_t target,
                                       std::uint8_t subcommand, bool first, bool second) {
  return create_generic_packet(address, Layer2_Command::passthrough, subcommand, target,
                               pack(as_byte(first), as_byte(second)));
}

r3700_packet create_grandparent_passthrough_packet(bool enable) {
  return create_passthrough_packet(0, first_module, 0, enable, false);
}

r3700_packet create_display_mode_packet(std::uint8_t address, std::uint16_t target,
                                        marrowby::MTRX_Display_Mode mode) {
  return data_packet<set_display_mode_payload>(address, target, mode);
}

std::optional<r3700_packet> create_test_pattern_packet(std::uint8_t address, std::uint16_t target,
                                                       marrowby::Test_Pattern pattern,
                                                       std::uint8_t option,
                                                       const PatternData& data) {
  if (!is_valid_test_pattern(as_byte(pattern))) return std::nullopt;
  return data_packet<test_pattern_payload>(address, target, pattern, option, data);
}

r3700_packet create_dimming_packet(std::uint16_t target, DimmingMode mode, std::uint16_t level,
                                   std::uint16_t minimum, std::uint16_t maximum) {
  return data_packet<dimming_payload_nusa>(0, target, mode, level, minimum, maximum);
}

r3700_packet create_dimming_calibration_packet(std::uint16_t address, std::uint16_t level) {
  return data_packet<cal_payload_nusa>(0, DimmingMode::calibration, address, level);
}

r3700_packet create_font_style_packet(std::uint16_t target, nusa::Font_Style style,
                                      std::uint16_t flags) {
  return data_packet<font_style_payload>(0, target, style, marrowby::WindowFlags{flags});
}

r3700_packet create_frame_config_packet(std::uint16_t target, std::uint8_t window,
                                        const FrameBytes& flags) {
  return data_packet<window_payload>(0, target, window, flags);
}

r3700_packet create_frame_advance_packet(std::uint16_t target) {
  return plain_command(Layer2_Command::frame_advance, target);
}

r3700_packet create_product_id_packet(std::uint8_t address, std::uint16_t target,
                                      std::uint8_t content_index, std::uint8_t content_type,
                                      std::uint8_t frame) {
  const auto frame_and_type = as_byte(frame << frame_shift | (content_type & content_type_mask));
  return create_generic_packet(address, Layer2_Command::product_id, setting_subcommand, target,
                               pack(content_index, frame_and_type));
}

r3700_packet create_ostra_update_legacy_packet(const PriceArray& prices, std::uint8_t first,
                                               std::uint8_t second) {
  return data_packet<generic_payload_ostra>(0, Layer2_Command::ostra_update_legacy,
                                            price_body(prices, first, second));
}

r3700_packet create_ostra_update_nusa_packet(std::uint8_t address, std::uint16_t target,
                                             const PriceArray& prices, std::uint8_t first,
                                             std::uint8_t second) {
  return create_generic_packet(address, Layer2_Command::ostra_update, 0, target,
                               price_body(prices, first, second));
}

r3700_packet create_latch_packet(std::uint16_t target) {
  return plain_command(Layer2_Command::latch, target);
}

r3700_packet create_toggle_status_leds_packet(std::uint16_t target) {
  return data_packet<toggle_status_leds_payload>(0, target);
}

r3700_packet create_radio_name_packet(std::string_view name) {
  RadioName padded{};
  marrowby::ByteReader(name).unpack(padded);
  return data_packet<client_radio_rename_payload>(0, as_byte(0), first_module, padded);
}

r3700_packet create_rssi_led_packet() {
  return create_generic_packet(0, Layer2_Command::rssi_led, 0, first_module, zeros(6));
}

r3700_packet create_global_reset_packet() {
  return create_generic_packet(0, Layer2_Command::global_reset, 0, every_module, "00");
}

r3700_packet create_addressing_init_packet() {
  return plain_command(Layer2_Command::addressing_init, first_module);
}

r3700_packet create_addressing_status_packet(std::uint16_t target) {
  return create_generic_packet(0, Layer2_Command::addressing_status, 0, target, {});
}

r3700_packet create_get_status_packet(std::uint16_t target) {
  return plain_command(Layer2_Command::get_status, target);
}

r3700_packet create_get_config_packet(std::uint16_t target) {
  return plain_command(Layer2_Command::get_config, target);
}

r3700_packet create_set_config_packet(std::uint16_t target,
                                      const marrowby::mod_configuration_short& configuration) {
  return data_packet<set_config_payload>(0, target, configuration);
}

r3700_packet create_wrapper_packet(Layer2_Command inner_command, std::uint8_t inner_subcommand,
                                   std::uint8_t inner_address, std::uint16_t inner_target,
                                   std::string_view data) {
  return data_packet<wrapper_payload>(0, inner_command, inner_subcommand, inner_address,
                                      inner_target, data);
}

r3700_packet create_wrapper_status_packet() {
  return create_generic_packet(0, Layer2_Command::wrapper_status, 0, first_module, "__");
}

r3700_packet create_blank_sign_wrapper_packet(std::uint8_t inner_address,
                                              std::uint16_t inner_target, bool blank) {
  return create_wrapper_packet(Layer2_Command::blank_sign, 0, inner_address, inner_target,
                               pack(as_byte(!blank), zeros(3)));
}

r3700_packet create_wrapped_get_status_packet(std::uint8_t inner_address,
                                              std::uint16_t inner_target) {
  return create_wrapper_packet(Layer2_Command::get_status, 0, inner_address, inner_target,
                               zeros(2));
}

r3700_packet create_wrapped_ostra_update_packet(std::uint8_t inner_address,
                                                std::uint16_t inner_target,
                                                const PriceArray& prices, std::uint8_t first,
                                                std::uint8_t second) {
  return create_wrapper_packet(Layer2_Command::ostra_update, 0, inner_address, inner_target,
                               price_body(prices, first, second));
}

r3700_packet create_bootload_packet(std::uint8_t address, std::uint16_t target,
                                    std::string_view data, bool legacy, bool firmware) {
  return create_generic_packet(address, bootload_command(legacy, firmware),
                               legacy ? legacy_bootloader : current_bootloader, target,
                               std::string(data));
}

r3700_packet create_fileblock_packet(std::uint16_t target, std::uint16_t block,
                                     std::string_view data) {
  return data_packet<send_fileblock>(0, target, current_bootloader, block, data);
}

}  // namespace r3700
