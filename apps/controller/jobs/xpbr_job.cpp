#include "jobs/xpbr_job.h"

#include <arpa/inet.h>
#include <pv5controller/clock.h>
#include <pv5controller/log/log.h>
#include <pv5controller/resource_paths.h>
#include <pv5controller/util/nonvol.h>
#include <sys/socket.h>
#include <tansy/parse.h>
#include <tansy/unique_fd.h>

#include "jobs/xpbr_packet.h"

namespace nusa {
namespace {

using namespace pv5controller;

constexpr char settings_path[] = "/app_settings";
constexpr char receivers_path[] = "/xpbr_configuration";
constexpr std::uint16_t broadcast_port = 24601;

tansy::UniqueFd open_udp_socket() {
  return tansy::UniqueFd(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0));
}

/// None when a resource cannot be read: a packet without prices would clear the receivers.
std::optional<std::string> current_packet() {
  const auto products = try_pull_from_nonvol<PV5Products>(resource_path::products);
  const auto format = try_pull_from_nonvol<Format>(resource_path::format);
  if (!products || !format) return std::nullopt;
  return make_xpbr_packet(*products, to_tenths_format(format->tenths()));
}

bool send_packet(const tansy::UniqueFd& socket, in_addr_t address, std::uint16_t port) {
  const auto packet = current_packet();
  if (!packet) return false;
  sockaddr_in destination{};
  destination.sin_family = AF_INET;
  destination.sin_port = htons(port);
  destination.sin_addr.s_addr = address;
  const ssize_t sent = ::sendto(socket.get(), packet->data(), packet->size(), MSG_DONTWAIT,
                                reinterpret_cast<sockaddr*>(&destination), sizeof destination);
  if (sent < 0) log_error("Failed to send XPBR bytes over UDP");
  return sent == std::ssize(*packet);
}

void report(bool sent, const std::string& what) {
  if (!sent) return log_error("Failed to send XPBR " + what);
  pv5_log(tansy::TraceLevel::verbose, "Successfully sent XPBR " + what, LogDestination::ui);
}

// A text that is no address gives the broadcast address, to which this socket may not send.
void send_unicast(const XPBRConnection& receiver) {
  const std::string description = "Name: " + receiver.name() +
                                  " IP Addr: " + receiver.ip_address() +
                                  " Port: " + receiver.port();
  const auto socket = open_udp_socket();
  if (!socket) return log_error("Failed to create XPBR Unicast UDP socket for: " + description);
  std::int32_t port = 0;
  const bool sent = tansy::try_parse_prefix(receiver.port(), &port) &&
                    send_packet(socket, ::inet_addr(receiver.ip_address().c_str()),
                                static_cast<std::uint16_t>(port));
  report(sent, "data to: " + description);
}

void send_broadcast() {
  const auto socket = open_udp_socket();
  if (!socket) return log_error("Failed to create XPBR Broadcast UDP socket");
  const int on = 1;
  ::setsockopt(socket.get(), SOL_SOCKET, SO_BROADCAST, &on, sizeof on);
  report(send_packet(socket, INADDR_BROADCAST, broadcast_port), "broadcast");
}

}  // namespace

void send_xpbr_update() {
  const auto settings = try_pull_from_nonvol<AppSettings>(settings_path);
  if (!settings || !settings->xpbr_support()) return;
  const auto receivers = try_pull_from_nonvol<XPBRConfiguration>(receivers_path);
  if (!receivers) return;
  for (const XPBRConnection& receiver : receivers->xpbr_connections()) {
    if (stop_requested()) return;
    send_unicast(receiver);
  }
  if (settings->xpbr_broadcast()) send_broadcast();
}

}  // namespace nusa
