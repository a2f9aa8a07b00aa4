// Finding out what is behind one port.
#pragma once

#include <pv5controller/ops/devices.h>

#include <atomic>
#include <cstdint>
#include <string_view>

namespace pv5controller {

/// The results of `GetR3700CommType`.
namespace comm_type {
constexpr std::uint8_t undecided = 0;
constexpr std::uint8_t equipment_found = 1;
constexpr std::uint8_t nothing_found = 2;
}  // namespace comm_type

/// `RadioGetNetworks` with the flag that ends a radio discovery early. Exceptions pass.
std::uint8_t find_networks(const Devices& devices, comm_option& port, bool show, bool rebuild,
                           const std::atomic<bool>& keep_going);

void show_network_count(const Devices& devices, std::uint8_t count, std::string_view second_line);

}  // namespace pv5controller
