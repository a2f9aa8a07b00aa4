// The numbers of the earlier generation's driver protocol.
#pragma once

#include <pv5controller/modules/legacy_settings.h>

#include <cstddef>
#include <cstdint>

namespace pv5controller {

namespace driver_command {
constexpr std::uint8_t get_status = 2;
constexpr std::uint8_t message_file = 3;
constexpr std::uint8_t send_message = 5;
constexpr std::uint8_t run_message = 6;
constexpr std::uint8_t dimming = 14;
constexpr std::uint8_t blank = 15;
constexpr std::uint8_t test_pattern = 17;
constexpr std::uint8_t extended = 0x80;  ///< The command proper is in the next byte.
constexpr std::uint8_t self_test = 255;
}  // namespace driver_command

/// The first byte of the answer to a query.
namespace driver_kind {
constexpr std::uint8_t thin = 0;
constexpr std::uint8_t keston = 2;
}  // namespace driver_kind

constexpr std::size_t query_answer_length = 2;

/// The self-test message and the report that answers it: a header and an entry for each position.
namespace self_test {
constexpr std::size_t header_size = 16;
constexpr std::size_t entry_size = 3;  ///< Window slot, address and value.
constexpr std::size_t size = header_size + drivers_per_network * entry_size;

constexpr std::size_t slot_offset(int position) { return header_size + position * entry_size; }
constexpr std::size_t address_offset(int position) { return slot_offset(position) + 1; }
constexpr std::size_t value_offset(int position) { return slot_offset(position) + 2; }
}  // namespace self_test

}  // namespace pv5controller
