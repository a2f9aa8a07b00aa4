// The short commands to earlier-generation drivers.
#include <marrowby/bytes.h>
#include <pv5controller/clock.h>
#include <pv5controller/modules/r3700_manager.h>
#include <pv5controller/radio/pv3_radio.h>
#include <pv5controller/sign_state.h>

#include <array>

#include "modules/driver_protocol.h"
#include "modules/timing.h"

namespace pv5controller {
namespace {

using marrowby::lsb;
using marrowby::msb;
using ShortCommand = std::array<std::uint8_t, 8>;

constexpr auto network_pause = 300ms;  // the radio has to send before it is switched again
constexpr std::size_t shortest_status = 11;

// Byte 1 of the self-test.
constexpr std::uint8_t driver_type_mask = 0x07;
constexpr std::uint8_t first_flag = 0x80;
constexpr std::uint8_t second_flag = 0x20;
constexpr std::uint8_t report_flag = 0x40;

bool on_every_network(comm_option& port, IPV3RadioInterface& radio,
                      const std::function<bool()>& send) {
  const int count = radio.ReadNumNetworks(port);
  if (count <= 1) return send();
  bool all_sent = true;
  for (int network = 0; network < count; ++network) {
    all_sent &= radio.setNetwork(port, network) == 0;
    all_sent &= send();
    sleep_for(network_pause);
  }
  return all_sent;
}

std::array<std::uint8_t, self_test::size> self_test_message(const LegacyTables& tables, int network,
                                                            std::uint8_t flags) {
  std::array<std::uint8_t, self_test::size> message{driver_command::self_test};
  message[1] = (tables.driver_type.get(network) & driver_type_mask) | flags;
  if (flags & report_flag) return message;
  for (int position = 0; position < drivers_per_network; ++position) {
    const auto address = legacy_address(position + 1);
    message[self_test::slot_offset(position)] = tables.window_record.slot_of(network, address);
    message[self_test::address_offset(position)] = address;
    message[self_test::value_offset(position)] =
        tables.driver_info_table.get(network, position) & driver_info::value_mask;
  }
  return message;
}

void fill_module(const DriverStatus& driver, nusa::Module& module) {
  module.set_status(nusa::ok);
  auto& status = *module.mutable_extstatus();
  status.set_statusretrieved(true);
  status.set_hwid("PV3 Driver");
  status.set_fwrev(driver.firmware_revision());
  status.set_linearaddr(driver.address - first_driver_address + 1);
  status.set_nodeaddr(module.nodeaddr());
  status.set_assyaddr(module.assyaddr());
  status.mutable_dimmingconfig()->set_currentdimming(driver.dim_level);
  status.clear_frameconfig();
  status.set_tempkelvin(driver.kelvin());
}

}  // namespace

bool R3700Manager::command_driver(comm_option& port, Bytes data, std::uint8_t address) {
  return DoR3700CmndTx(port, data, address) == legacy_code::ok;
}

bool R3700Manager::SendCmndBlankSign(comm_option& port,
                                     const std::shared_ptr<IPV3RadioInterface>& radio,
                                     std::uint8_t address) {
  const ShortCommand command{driver_command::blank};
  return on_every_network(port, *radio, [&] { return command_driver(port, command, address); });
}

bool R3700Manager::SendCmndSetDimming(comm_option& port,
                                      const std::shared_ptr<IPV3RadioInterface>& radio,
                                      std::uint8_t mode, std::uint8_t level) {
  const ShortCommand command{driver_command::dimming, mode, level};
  return on_every_network(port, *radio,
                          [&] { return command_driver(port, command, legacy_broadcast_address); });
}

bool R3700Manager::SendCmndSetDimmingBounds(comm_option& port, std::uint16_t upper,
                                            std::uint16_t lower) {
  const auto config = copy_sign_state(sign_config);
  const ShortCommand command{driver_command::dimming,
                             config.dimMode,
                             config.manualLevel,
                             lsb(lower),
                             msb(lower),
                             lsb(upper),
                             msb(upper)};
  return command_driver(port, command, legacy_broadcast_address);
}

bool R3700Manager::SendCmndTestPattern(comm_option& port, std::uint8_t address,
                                       std::uint8_t pattern) {
  return SendCmndAddrTestPattern(port, pattern, address, false, false);
}

bool R3700Manager::SendCmndAddrTestPattern(comm_option& port, std::uint8_t pattern,
                                           std::uint8_t address, bool first, bool second) {
  const std::uint8_t flags = (first ? 0x01 : 0) | (second ? 0x02 : 0);
  return command_driver(port, ShortCommand{driver_command::test_pattern, pattern, flags}, address);
}

bool R3700Manager::SendCmndSelfTest(comm_option& port, std::uint8_t address, bool first,
                                    bool second, bool report) {
  const std::uint8_t flags =
      (first ? first_flag : 0) | (second ? second_flag : 0) | (report ? report_flag : 0);
  const auto message = self_test_message(legacy_tables(), port.get_current_network_index(), flags);
  return command_driver(port, message, address);
}

std::optional<LegacyResponse> R3700Manager::self_test_response(comm_option& port,
                                                               std::uint8_t address, bool report) {
  const LegacyLock lock(legacy_mutex_);
  if (!SendCmndSelfTest(port, address, true, false, report)) return std::nullopt;
  return legacy_rx_.response();
}

void R3700Manager::broadcast_driver_table(comm_option& port) {
  for (int sent = 0; sent < legacy_broadcast_count; ++sent) {
    SendCmndSelfTest(port, legacy_broadcast_address, false, true, false);
  }
}

bool R3700Manager::DoCmndGetStatus(comm_option& port, std::uint8_t address, nusa::Module* module) {
  const LegacyLock exchange_lock(legacy_mutex_);
  const auto& response = legacy_rx_.response();
  // After a broadcast the response is that of an earlier exchange.
  if (!command_driver(port, ShortCommand{driver_command::get_status}, address) ||
      response.address != address || response.length < shortest_status) {
    return false;
  }
  const auto status = to_driver_status(response);
  if (module) fill_module(status, *module);
  const auto state_lock = lock_sign_state();
  driver_status_ = status;
  return true;
}

}  // namespace pv5controller
