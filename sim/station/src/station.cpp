#include <pv5controller/tree/sign_tree.h>
#include <pylon/server.h>
#include <station/station.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <tansy/paths.h>
#include <tansy/text.h>
#include <tansy/uri.h>

#include <csignal>
#include <filesystem>
#include <fstream>

namespace station {
namespace {

using namespace std::chrono_literals;

// The button pulls pin 44 low: bit 12 of the second level register.
constexpr int button_register_offset = 14 * 4;
constexpr std::uint32_t button_released = 1u << 12;

/// Gives what detection found the names and price lines that the installer would.
void name_nodes(pv5controller::NodeList& tree) {
  for (const auto& place : pv5controller::walk_tree(tree)) {
    const auto number = tansy::cat('-', place.position + 1);
    if (place.node->has_direct()) place.direct->set_uuid(place.direct->port());
    if (place.node->has_module()) place.module->set_uuid(place.display->uuid() + number);
    if (!place.node->has_display()) continue;
    place.display->set_uuid(place.direct->uuid() + number);
    place.display->clear_frameselect();
    auto* frame = place.display->add_frameselect();
    frame->set_price(place.position);
    frame->set_message(-1);
  }
}

/// Asking before that would cost the client its wait between two attempts to connect.
bool is_listening(const std::string& path) {
  const tansy::UniqueFd probe(socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  sockaddr_un address{AF_UNIX, {}};
  path.copy(address.sun_path, sizeof address.sun_path - 1);
  return connect(probe.get(), reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
}

}  // namespace

Station::Station(std::string output_file) : output_file_(std::move(output_file)) {
  if (!std::getenv("PV5_SANDBOX")) throw std::runtime_error("a station runs only in the sandbox");
  sign_line.link_at(tansy::paths::rs485_port_a);
  spare_line.link_at(tansy::paths::rs485_port_b);
  pos_line.link_at(tansy::paths::pos_port);
  hold_button(false);
  messaging.add_subscriber(tansy::make_uri(tansy::paths::event_endpoint))->add(events);
}

std::unique_ptr<Process> Station::launch() const {
  auto command = tansy::split(CONTROLLER_COMMAND, " ");
  command.insert(command.end(), options.begin(), options.end());
  std::vector<std::string> variables{"LD_PRELOAD=" SEAMS, "ASAN_OPTIONS=verify_asan_link_order=0"};
  variables.insert(variables.end(), environment.begin(), environment.end());
  return std::make_unique<Process>(command, variables, output_file_);
}

void Station::await(const char* what, const std::function<bool()>& condition) {
  if (!eventually([&] { return controller->exit_status() || condition(); }) ||
      controller->exit_status()) {
    throw std::runtime_error(tansy::cat("the controller did not ", what));
  }
}

void Station::start() {
  // The socket of a run that ended without cleaning up would tell of routes that are not there.
  std::filesystem::remove(tansy::paths::controller_fcgi_socket);
  controller = launch();
  const auto endpoint = tansy::make_uri(tansy::paths::controller_endpoint);
  await("listen", [&] { return is_listening(endpoint->file_path()); });
  client = pylon::make_client(endpoint, 0, pylon::make_message_factory());
  // The HTTP side opens once every route is there. A connection that asks nothing would be logged
  // as a failed request, so only its socket is looked for.
  await("open its routes",
        [] { return std::filesystem::is_socket(tansy::paths::controller_fcgi_socket); });
  await("answer", [&] { return client->get("/ping", nullptr, patience())->good(); });
}

void Station::wait_until_ready() {
  // For a moment after the routes open no state is set yet; the jobs are inserted after it is.
  await("start its jobs", [&] {
    return tansy::contains(client->get("/jobs", nullptr, patience())->data(), "RTIjob");
  });
  await("become ready", [&] { return get<nusa::AppStates>("/app_state").state().empty(); });
}

int Station::stop(std::chrono::milliseconds patience) {
  controller->signal(SIGTERM);
  if (!eventually([&] { return controller->exit_status().has_value(); }, patience)) {
    throw std::runtime_error("the controller did not stop");
  }
  return *controller->exit_status();
}

void Station::install_sign() {
  wait_until_ready();
  std::ignore = get<nusa::BaseMsg>("/detect_displays");
  wait_until_ready();

  nusa::PendingModConfiguration pending;
  auto& tree = *pending.mutable_pendingmodconfiguration();
  await("detect the sign", [&] {
    tree = get<nusa::ModsAvailable>("/mods_available").modsavailable();
    return !tree.empty();
  });
  name_nodes(tree);
  put("/pending_mod_configuration", pending);

  nusa::BaseMsg configure;
  configure.set_command("configure");
  put("/configure_network", configure);
  await("configure the sign",
        [&] { return !get<nusa::ModsConfigured>("/mods_configured").modsconfigured().empty(); });
  wait_until_ready();
}

void Station::connect_pos() {
  nusa::POS mode;
  mode.set_price_mode(static_cast<int>(sim::PosProtocol::gsite));
  put("/pos", mode);

  // This POS names a product by one digit, up to 8.
  auto table = get<nusa::PV5Products>("/pv5_products");
  for (int line = 1; auto& product : *table.mutable_products()) {
    product.set_id(line <= 8 ? std::to_string(line++) : "none");
  }
  put("/pv5_products", table);
}

void Station::send_pos_price(int line, std::string_view price) {
  pos.set_price(pos_line, line, price);
}

void Station::put_price(int line, const std::string& price) {
  auto table = get<nusa::PV5Products>("/pv5_products");
  table.mutable_products(line - 1)->set_price(price);
  table.mutable_products(line - 1)->set_display_price(price);
  put("/pv5_products", table);
}

void Station::hold_button(bool pressed) {
  const std::uint32_t levels = pressed ? 0 : button_released;
  std::fstream registers(tansy::paths::gpio_device);
  registers.seekp(button_register_offset)
      .write(reinterpret_cast<const char*>(&levels), sizeof levels);
}

void Station::put(std::string_view path, const google::protobuf::Message& value) const {
  const auto reply = client->put_from(path, value, nullptr, patience());
  if (reply->bad()) {
    throw std::runtime_error(tansy::cat("cannot put ", path, ": ", reply->status_message()));
  }
}

}  // namespace station
