// Putting the prices on earlier-generation drivers and RTD units.
#include <pv5controller/log/port_log.h>
#include <pv5controller/modules/r3700_manager.h>
#include <pv5controller/panel/lcd.h>
#include <pv5controller/sign_state.h>
#include <tansy/text.h>

#include <algorithm>

#include "modules/driver_protocol.h"
#include "modules/message_file.h"
#include "modules/timing.h"

namespace pv5controller {
namespace {

constexpr std::string_view file_name = "_msg1_";
constexpr std::size_t file_name_offset = 2;

template <std::size_t size>
std::array<std::uint8_t, size> file_command(std::uint8_t command) {
  std::array<std::uint8_t, size> message{command};
  std::ranges::copy(file_name, message.begin() + file_name_offset);
  return message;
}

SignPrices copy_prices(const R3700Manager& manager, const PosConfig_s& config,
                       const OffsetTable& offsets) {
  const auto lock = lock_sign_state();
  return {manager.price_records, manager.display_price_records, config, offsets};
}

void show_sequence_sent(ILCDDisplay& lcd, std::uint8_t address) {
  lcd.put1("SEQUENCE SENT");
  lcd.refresh_timer.set(message_time);
  if (address != legacy_broadcast_address) lcd.put2("DISPLAY RESPONSE");
}

void show_sending_rtd(ILCDDisplay& lcd, std::uint8_t address, bool only_unit) {
  lcd.put1("SENDING RTD");
  if (only_unit) return lcd.blk(2);
  lcd.put2("ADDRESS");
  lcd.ShowDec(address, lcd.get_lcd_show_cursor());
}

void show_rtd_sent(ILCDDisplay& lcd, const comm_option& port) {
  lcd.refresh_timer.set(message_time);
  lcd.put1("RTD SENT");
  lcd.put2(port.has_connected_networks() ? "DISPLAY RESPONSE" : "");
}

}  // namespace

std::vector<std::uint8_t> R3700Manager::FillR3700MsgFileBlock(const comm_option& port,
                                                              std::uint8_t address,
                                                              const PosConfig_s& config,
                                                              const OffsetTable& offsets) const {
  const int network = std::max(port.get_current_network_index(), 0);
  const auto lock = lock_sign_state();
  const auto table = conversion_tables_.find({port.get_port_num(), network});
  const auto lines =
      table == conversion_tables_.end() ? FrameLines{} : table->second.lines_of(address);
  return make_message_file(copy_prices(*this, config, offsets), lines, tables_.frame_mask,
                           tables_.frame_hold);
}

bool R3700Manager::SendCmndSendMessage(comm_option& port, std::uint8_t file_length,
                                       std::uint8_t address) {
  auto message = file_command<64>(driver_command::send_message);
  message[26] = 1;
  message[28] = file_length;
  message[30] = file_length;
  return command_driver(port, message, address);
}

bool R3700Manager::SendCmndSendFileBlock(comm_option& port, Bytes file, std::uint8_t address) {
  return command_driver(port, file, address);
}

bool R3700Manager::SendCmndRunMessage(comm_option& port, std::uint8_t address) {
  constexpr std::size_t frame_mask_offset = 21;
  auto message = file_command<32>(driver_command::run_message);
  {
    const auto lock = lock_sign_state();
    sign_config.levelZero = 0;
    message[frame_mask_offset] = tables_.frame_mask;
  }
  return command_driver(port, message, address);
}

std::uint8_t R3700Manager::DisplayR3700Msg(comm_option& port, bool show, std::uint8_t address,
                                           const PosConfig_s& config, const OffsetTable& offsets) {
  ILCDDisplay* const lcd = show ? lcd_interface_.get() : nullptr;
  const LegacyLock lock(legacy_mutex_);
  if (lcd) lcd->put1("SENDING SEQUENCE");

  const auto file = FillR3700MsgFileBlock(port, address, config, offsets);
  bool sent = SendCmndSendMessage(port, file.size(), address);
  sent &= SendCmndSendFileBlock(port, file, address);
  sent &= SendCmndRunMessage(port, address);

  if (sent && lcd) show_sequence_sent(*lcd, address);
  return sent ? 0 : 1;
}

std::uint8_t R3700Manager::pv3_nat_table_msg(bool show, comm_option& port, std::uint8_t position,
                                             std::uint8_t network, const PosConfig_s& config,
                                             const OffsetTable& offsets) {
  using tansy::cat;
  using tansy::TraceLevel;
  const auto driver = legacy_tables().pv3_address_table.get(network, position);
  if (driver == 0) return 0;

  const auto result = DisplayR3700Msg(port, show, legacy_address(driver), config, offsets);
  if (result != 0) {
    nusa::pv5_log(TraceLevel::error, cat("Error sending prices to driver ", driver), port, network);
  } else {
    nusa::pv5_log(TraceLevel::info,
                  cat("Display Success: ", describe_network(port, network), " - Driver: ", driver));
  }
  return result;
}

bool R3700Manager::SendCmndRTDData(comm_option& port, Bytes record, std::uint8_t address) {
  return command_driver(port, record, address);
}

bool R3700Manager::SendCmndRTDPrices(comm_option& port, const PosConfig_s& config,
                                     const OffsetTable& offsets, std::uint8_t address,
                                     std::uint8_t frame) {
  const auto send = [&](Bytes record) { return SendCmndRTDData(port, record, address); };
  return std::ranges::all_of(make_rtd_records(copy_prices(*this, config, offsets), frame), send);
}

std::uint8_t R3700Manager::DisplayR3700RTD(comm_option& port, const PosConfig_s& config,
                                           const OffsetTable& offsets, bool show) {
  ILCDDisplay* const lcd = show ? lcd_interface_.get() : nullptr;
  const auto addresses = legacy_tables().rtd_addresses;
  bool all_sent = true;
  for (const std::uint8_t address : addresses) {
    if (address == 0) break;
    if (lcd) show_sending_rtd(*lcd, address, addresses[1] == 0);
    if (copy_sign_state(config.posType) != pos_type::manual) {
      for (std::uint8_t frame = 1; frame <= frame_count; ++frame) {
        all_sent &= SendCmndRTDPrices(port, config, offsets, address, frame);
      }
    } else if (!SendCmndRTDPrices(port, config, offsets, address, 0)) {
      all_sent = false;
    } else if (lcd) {
      idle_for(1s);
      show_rtd_sent(*lcd, port);
    }
  }
  return all_sent ? 0 : 1;
}

bool R3700Manager::SendCmndXPBRData(comm_option& /*port*/, Bytes /*record*/) { return true; }

bool R3700Manager::SendCmndXPBRPrices(comm_option& port, const PosConfig_s& config,
                                      const OffsetTable& offsets, std::uint8_t /*address*/,
                                      std::uint8_t frame) {
  const auto send = [&](Bytes record) { return SendCmndXPBRData(port, record); };
  return std::ranges::all_of(make_rtd_records(copy_prices(*this, config, offsets), frame), send);
}

bool R3700Manager::SendCmndXPBRPrices_PV5_POSPort(comm_option& port) {
  return SendCmndXPBRPrices(port, {}, {}, legacy_broadcast_address, 0);
}

}  // namespace pv5controller
