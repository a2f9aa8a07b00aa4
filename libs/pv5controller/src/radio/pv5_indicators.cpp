// The signal strength, its four indicators and the hex switch.
#include <pv5controller/radio/pv5_radio.h>

#include <array>

namespace pv5controller {
namespace {

using enum AtCommand;

/// An indicator lights while its line is low.
struct Indicator {
  std::uint8_t weakest_signal;
  AtCommand light;
  AtCommand darken;
};

constexpr std::array<Indicator, 4> indicators{{
    {90, dio3_low, dio3_high},
    {80, dio5_low, dio5_high},
    {72, dio9_low, dio9_high},
    {65, dio4_low, dio4_high},
}};

int indicators_lit_by(std::uint8_t rssi) {
  if (rssi == 0) return 0;
  int lit = 0;
  for (const Indicator& indicator : indicators) lit += rssi <= indicator.weakest_signal;
  return lit;
}

}  // namespace

int PV5RadioInterface::radio_read_rssi(comm_option& port) {
  enter_command_mode_digi_SX(port);
  const int rssi = send_AT_command_with_retries(port, signal_strength);
  send_AT_command(port, apply);
  send_AT_command_with_retries(port, leave_command_mode);
  return rssi;
}

std::uint8_t PV5RadioInterface::radio_set_RSSI_LEDs(comm_option& port, std::uint8_t rssi,
                                                    bool off) {
  const int lit = off ? 0 : indicators_lit_by(rssi);
  if (last_rssi_led_level_.exchange(lit) == lit) return rssi;

  enter_command_mode_digi_SX(port);
  for (int index = 0; const Indicator& indicator : indicators) {
    send_AT_command_with_retries(port, index++ < lit ? indicator.light : indicator.darken);
  }
  send_AT_command(port, apply);
  send_AT_command_with_retries(port, leave_command_mode);
  return rssi;
}

int PV5RadioInterface::radio_read_hex_switch(comm_option& port) {
  enter_command_mode_digi_SX(port);
  const int position = send_AT_command_with_retries(port, sample_inputs);
  send_AT_command_with_retries(port, leave_command_mode);
  return position;
}

}  // namespace pv5controller
