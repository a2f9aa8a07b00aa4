#include <pv5controller/log/port_log.h>
#include <pv5controller/ports/comm_option.h>

#include <utility>

namespace nusa {
namespace {

using pv5controller::comm_option;

constexpr char client_label[] = " - Client : ";
constexpr char no_relationship[] = "-";

std::string client_text(const comm_option::network& network) {
  const std::string relationship = network.get_client_server_relationship();
  return relationship == no_relationship ? "" : client_label + relationship;
}

std::string client_text(const comm_option& port, int network) {
  const auto& networks = port.networks;
  const bool listed = network >= 0 && std::cmp_less(network, networks.size());
  return listed ? client_text(networks[static_cast<std::size_t>(network)])
                : get_client_string(port);
}

}  // namespace

std::string get_client_string(const comm_option& port) {
  if (!port.is_radio()) return {};
  for (const auto& network : port.networks) {
    if (network.get_client_uuid() != port.get_current_dest_addr()) continue;
    if (auto text = client_text(network); !text.empty()) return text;
  }
  return {};
}

void pv5_log(tansy::TraceLevel level, const std::string& text, const char* file, int line,
             const comm_option& port, int network, LogDestination destination,
             const LogProvider& provider) {
  std::string place = "Port: " + port.get_port_num_plaintext();
  try {
    place += client_text(port, network);
  } catch (const std::exception& error) {
    pv5_log(tansy::TraceLevel::error,
            std::string("Error finding client/server relationship: ") + error.what(), file, line,
            destination, provider);
    place += std::string(client_label) + "Unknown";
  }
  pv5_log(level, place + " - " + text, file, line, destination, provider);
}

}  // namespace nusa
