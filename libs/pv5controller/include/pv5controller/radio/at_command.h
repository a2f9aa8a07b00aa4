#pragma once

namespace pv5controller {

/// The fixed commands of the radio modem. Those that have two numbers are listed under the first.
enum class AtCommand {
  speed_19200 = 1,
  no_parity = 2,
  one_stop_bit = 3,
  default_channel = 7,
  default_network_id = 8,
  radio_data_rate = 9,
  power_level = 10,
  unicast_retries = 11,
  default_name = 12,
  write = 16,  ///< stores the settings
  apply = 17,
  leave_command_mode = 18,
  restore_defaults = 19,
  dio0_analog_input = 20,
  dio1_digital_input = 21,
  software_reset = 22,
  configuration_checksum = 23,
  signal_strength = 24,
  dio3_low = 25,
  dio3_high = 26,
  dio5_low = 27,
  dio5_high = 28,
  dio9_low = 29,
  dio9_high = 30,
  dio4_low = 31,
  dio4_high = 32,
  sample_inputs = 35,
  discover = 36,
  channel_mask = 37,
  command_mode_timeout = 38,
  transparent_mode = 39,
  guard_time = 40,
  serial_high = 41,
  serial_low = 42,
  broadcast_high = 43,
  broadcast_low = 44,
  transmit_options = 46,
  broadcast_repeats = 47,
  routing_mode = 48,
  energy_detect = 49,
  dio15_high = 50,
};

}  // namespace pv5controller
