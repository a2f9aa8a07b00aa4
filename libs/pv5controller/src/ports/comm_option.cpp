#include <pv5controller/ports/comm_option.h>
#include <tansy/parse.h>
#include <tansy/text.h>

#include <algorithm>

namespace pv5controller {
namespace {

constexpr std::uint8_t last_atn_number = 3;

char interface_letter(std::string_view number) {
  int value = 0;
  return static_cast<char>('A' + (tansy::try_parse_prefix(number, &value) ? value & 0xFF : 0));
}

// Each step of the path after the controller's own socket is a card with several ports.
std::string usb_port_name(const std::vector<std::string>& path) {
  if (path.size() < 2) return {};
  std::string name = "USB Port " + path[1].substr(0, path[1].find(':'));
  for (std::size_t card = 1; card + 1 < path.size(); ++card) {
    const std::string_view step = path[card + 1];
    if (const auto colon = step.find(':'); colon != step.npos) {
      name += tansy::cat(", Comm Card ", card, ", Port ", interface_letter(step.substr(colon + 1)));
    }
  }
  return name;
}

std::string plain_name(const std::string& port_num) {
  const std::vector<std::string> path = tansy::split(port_num, ".");
  if (!path.empty() && path.front() == "1") return usb_port_name(path);
  if (port_num == sign_port_a) return "Sign Port 1";
  if (port_num == sign_port_b) return "Sign Port 2";
  if (port_num == pos_port_num) return "POS Port";
  return "UKNOWN";
}

}  // namespace

std::string comm_option::network::get_atn_number() const {
  return atn_number_ == no_atn_number ? "" : tansy::cat("ATN0", atn_number_, '\r');
}

void comm_option::network::set_atn_number(std::uint8_t entry) {
  atn_number_ = entry <= last_atn_number ? entry : no_atn_number;
}

comm_option::comm_option() : comm_option(-1, "") {}

comm_option::comm_option(int fd, std::string port_num) : fd_(fd) {
  set_port_num(std::move(port_num));
}

void comm_option::set_port_num(std::string port_num) {
  port_num_ = std::move(port_num);
  port_num_plaintext_ = plain_name(port_num_);
}

bool comm_option::has_connected_networks() const {
  return std::ranges::any_of(networks,
                             [](const network& each) { return !each.display_uuids.empty(); });
}

int comm_option::get_current_network_index() const {
  if (networks.empty()) return -1;
  const auto current = std::ranges::find(networks, current_dest_addr_, &network::get_client_uuid);
  return current == networks.end() ? 0 : static_cast<int>(current - networks.begin());
}

}  // namespace pv5controller
