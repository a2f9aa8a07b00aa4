#include "radio/at_table.h"

#include <algorithm>

namespace pv5controller {
namespace {

using namespace std::chrono_literals;
using enum AtCommand;

constexpr AtRow at_table[] = {
    {speed_19200, "ATBD4\r"},
    {no_parity, "ATNB0\r"},
    {one_stop_bit, "ATSB0\r"},
    {default_channel, "ATHP0\r"},
    {default_network_id, "ATID7FFF\r"},
    {radio_data_rate, "ATBR1\r"},
    {power_level, "ATPL2\r"},
    {unicast_retries, "ATRRA\r"},
    {default_name, "ATNIVADAD5\r"},
    {AtCommand{13}, ""},
    {AtCommand{14}, ""},
    {AtCommand{15}, ""},
    {write, "ATWR\r"},
    {apply, "ATAC\r"},
    {leave_command_mode, "ATCN\r"},
    {restore_defaults, "ATRE\r"},
    {dio0_analog_input, "ATD02\r"},
    {dio1_digital_input, "ATD13\r"},
    {software_reset, "ATFR\r"},
    {configuration_checksum, "ATCK\r"},
    {signal_strength, "ATDB\r"},
    {dio3_low, "ATD3 4\r"},
    {dio3_high, "ATD3 5\r"},
    {dio5_low, "ATD5 4\r"},
    {dio5_high, "ATD5 5\r"},
    {dio9_low, "ATD9 4\r"},
    {dio9_high, "ATD9 5\r"},
    {dio4_low, "ATD4 4\r"},
    {dio4_high, "ATD4 5\r"},
    {AtCommand{33}, "ATD02\r"},
    {AtCommand{34}, "ATD13\r"},
    {sample_inputs, "ATIS\r", 5, 5s},
    {discover, discovery_command, 255, 33s},
    {channel_mask, "ATCM3FFFFFFFFFFFF\r"},
    {command_mode_timeout, "ATCT64\r"},
    {transparent_mode, "ATAP0\r"},
    {guard_time, "ATGT0C8\r"},
    {serial_high, "ATSH\r"},
    {serial_low, "ATSL\r"},
    {broadcast_high, "ATDH00000000\r"},
    {broadcast_low, "ATDL0000FFFF\r"},
    {AtCommand{45}, "ATRE\r"},
    {transmit_options, "ATTO40\r"},
    {broadcast_repeats, "ATMT2\r"},
    {routing_mode, "ATCE2\r"},
    {energy_detect, "ATED\r", 1, 6s},
    {dio15_high, "ATP55\r"},
};

}  // namespace

const AtRow* find_at_row(AtCommand command) {
  const auto row = std::ranges::find(at_table, command, &AtRow::command);
  return row == std::end(at_table) ? nullptr : row;
}

}  // namespace pv5controller
