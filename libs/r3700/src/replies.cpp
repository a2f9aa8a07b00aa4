#include <r3700/replies.h>

#include <algorithm>

namespace r3700 {
namespace {

marrowby::ByteReader fields_after_command(std::string_view received) {
  constexpr std::size_t command_and_subcommand = 2;
  return marrowby::ByteReader(received.substr(std::min(command_and_subcommand, received.size())));
}

}  // namespace

get_status_response_payload::get_status_response_payload(std::string_view received)
    : data_payload(received) {
  marrowby::ByteReader reader = fields_after_command(received);
  reader.unpack(linear_address, hardware_id, firmware_revision, font_revision,
                configuration_revision);
  reader.unpack(assembly_id, assembly_address, node_address, permission_flags, frame_count);
  reader.unpack(dimming_mode, minimum_dimming, maximum_dimming, manual_dimming);
  reader.unpack(font_style, window_flags, window_type, product_id_lookup, frame_hold_time,
                product_id_text);
  reader.unpack(light_sensor_level, current_dimming, temperature_kelvin, signal_direction,
                dimming_calibration, blank_display_flags, com1_device, error_flags);
}

get_config_response_payload::get_config_response_payload(std::string_view received)
    : data_payload(received) {
  marrowby::ByteReader reader = fields_after_command(received);
  reader.unpack(linear_address, hardware_id, reserved, firmware_revision, font_revision);
  configuration = marrowby::mod_configuration_short::read(reader);
  for (auto& window : windows) window = marrowby::mod_content_window::read(reader);
}

}  // namespace r3700
