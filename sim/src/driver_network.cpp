#include <sim/driver_network.h>
#include <tansy/text.h>

#include <algorithm>

#include "payload.h"

namespace sim {
namespace {

constexpr std::uint8_t first_address = 0xB0;
constexpr std::uint8_t broadcast_address = 0xF1;
constexpr std::uint8_t sequence_mask = 0xF0;
constexpr std::uint8_t query_tag = 3;
constexpr std::uint8_t accepted_tag = 1;

enum Command : std::uint8_t {
  get_status = 2,
  message_file = 3,
  announce_file = 5,
  run_file = 6,
  dimming = 14,
  blank = 15,
  test_pattern = 17,
  rtd_record = 0x80,
  self_test = 255,
};

constexpr std::uint8_t unknown_command_code = 1;

constexpr std::uint8_t report_flag = 0x40;
constexpr std::uint8_t present_flag = 0x10;
constexpr std::uint8_t type_mask = 0x07;
constexpr std::size_t table_offset = 16;
constexpr std::size_t table_size = 64 * 3;

Bytes status_reply(const Driver& driver) {
  Bytes reply(driver.status.begin(), driver.status.end());
  reply[0] = get_status;
  reply[42] = driver.dimming_level;
  reply[43] = driver.dimming_mode;
  reply[81] = driver.result_code;
  return reply;
}

Bytes take_self_test(Driver& driver, const Bytes& payload) {
  driver.type_bits = byte_at(payload, 1) & type_mask;
  driver.table = to_bytes(text_from(payload, table_offset));
  return Writer().byte(self_test).byte(driver.type_bits).word(0).bytes(driver.identity).done();
}

// Returns false for a command that the driver does not know.
bool apply(Driver& driver, const Bytes& payload) {
  switch (payload.front()) {
    case announce_file:
      driver.announced_length = byte_at(payload, 28);
      return true;
    case message_file:
      driver.stored_file = payload;
      driver.length_as_announced = payload.size() == driver.announced_length;
      return true;
    case run_file:
      driver.running_file = driver.stored_file;
      driver.frame_mask = byte_at(payload, 21);
      driver.blanked = false;
      return true;
    case dimming:
      driver.dimming_mode = byte_at(payload, 1);
      driver.dimming_level = byte_at(payload, 2);
      driver.lower_bound = word_at(payload, 3);
      driver.upper_bound = word_at(payload, 5);
      return true;
    case blank:
      driver.blanked = true;
      return true;
    case test_pattern:
      driver.test_pattern = byte_at(payload, 1);
      return true;
    default:
      return false;
  }
}

}  // namespace

Driver::Driver(int linear_address) {
  identity.fill(static_cast<std::uint8_t>(linear_address));
  status[21] = 2;  // firmware 2.07
  status[22] = 7;
  status[41] = 77;  // degrees Fahrenheit
}

std::string Driver::shown(int frame, int line) const {
  constexpr std::size_t header_size = 12;
  constexpr std::size_t line_prefix_size = 4;
  const auto frames = tansy::split(text_from(running_file, header_size), "\f");
  if (blanked || frame >= std::ssize(frames)) return {};
  // The first piece is the hold time.
  const std::string text = tansy::split(frames[frame], "\x02\x03").at(line + 1);
  return tansy::trim(text.substr(line_prefix_size));
}

DriverNetwork::DriverNetwork(int count) {
  for (int address = 1; address <= count; ++address) add_driver(address);
}

void DriverNetwork::add_driver(int linear_address) {
  const Lock lock = settle();
  drivers_.try_emplace(linear_address, linear_address);
}

void DriverNetwork::remove_driver(int linear_address) {
  const Lock lock = settle();
  drivers_.erase(linear_address);
}

void DriverNetwork::change_driver(int linear_address, const std::function<void(Driver&)>& change) {
  const Lock lock = settle();
  change(drivers_.at(linear_address));
}

Driver DriverNetwork::driver(int linear_address) const {
  const Lock lock = settle();
  return drivers_.at(linear_address);
}

std::vector<std::string> DriverNetwork::all_shown(int frame) const {
  const Lock lock = settle();
  std::vector<std::string> texts;
  for (const auto& [address, driver] : drivers_) texts.push_back(driver.shown(frame));
  return texts;
}

void DriverNetwork::receive(ByteView bytes, Wire& wire) {
  for (const std::uint8_t byte : bytes) {
    if (const std::optional<Frame> frame = scanner_.feed(byte)) serve(*frame, wire);
  }
}

void DriverNetwork::serve(const Frame& frame, Wire& wire) {
  const Request request{.frame = frame};
  note(request);
  if (frame.address == broadcast_address) return broadcast(request, wire);

  const auto entry = drivers_.find(frame.address - first_address + 1);
  const bool query = frame.payload.empty();
  if (entry == drivers_.end() || (query && frame.tag != query_tag)) return;

  const Fault fault = fault_for(request, entry->first);
  Driver unaffected = entry->second;
  const Bytes reply = execute(frame, fault.lets_request_through() ? entry->second : unaffected);
  const std::uint8_t tag = query ? query_tag : (frame.tag & sequence_mask) | accepted_tag;
  answer(wire, Frame{frame.address, tag, reply}, fault);
}

void DriverNetwork::broadcast(const Request& request, Wire& wire) {
  const Fault fault = fault_for(request);
  if (fault.kind == FaultKind::unplug) wire.unplug();
  if (!fault.lets_request_through()) return;
  for (auto& [address, driver] : drivers_) std::ignore = execute(*request.frame, driver);
}

// Returns the reply's payload.
Bytes DriverNetwork::execute(const Frame& frame, Driver& driver) const {
  const Bytes& payload = frame.payload;
  if (payload.empty()) return Writer().byte(driver.keston ? 2 : 0).byte(0).done();
  switch (payload.front()) {
    case get_status:
      return status_reply(driver);
    case self_test:
      if (frame.address == first_address && (byte_at(payload, 1) & report_flag)) {
        return report(driver);
      }
      return take_self_test(driver, payload);
    case rtd_record:
      driver.rtd_records.push_back(payload);
      return {rtd_record, byte_at(payload, 1), driver.result_code};
    default:
      if (driver.result_code != 0) return {payload.front(), driver.result_code};
      return {payload.front(), apply(driver, payload) ? std::uint8_t{0} : unknown_command_code};
  }
}

Bytes DriverNetwork::report(const Driver& first) const {
  Bytes reply(table_offset + table_size);
  reply[0] = self_test;
  reply[1] = first.type_bits;
  for (const auto& [address, driver] : drivers_) {
    reply.at(table_offset + 3 * (address - 1) + 2) = present_flag;
  }
  return reply;
}

}  // namespace sim
