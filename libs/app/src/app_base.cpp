#include <app/app_base.h>
#include <pylon/server.h>
#include <pylon/subsystem.h>
#include <tansy/paths.h>
#include <tansy/text.h>
#include <tansy/thread.h>
#include <tansy/uri.h>
#include <unistd.h>

#include <filesystem>

#include "http_server.h"
#include "log_level_route.h"
#include "stop_signal.h"

namespace fs = std::filesystem;

namespace {

constexpr std::uint64_t messaging_workers = 4;

/// With the socket of an earlier run gone, a socket at the path can only be our own.
bool make_room_for(const fs::path& socket) {
  std::error_code error;
  fs::remove(socket, error);
  return !error && ::access(socket.parent_path().c_str(), W_OK) == 0;
}

}  // namespace

AppBase::AppBase(AppBootstrappedConfig& config, std::string route_prefix)
    : config_(config), route_prefix_(std::move(route_prefix)) {
  stop_signal::install();
  fs::create_directories(tansy::paths::controller_run_dir);
  subsystem_ = std::make_shared<pylon::ZmqSubsystem>(tansy::make_dictionary());
}

AppBase::~AppBase() { stop_zmq(); }

int AppBase::Run() {
  int status = EXIT_FAILURE;
  tansy::run_guarded("cannot start", [&] { status = start_and_wait(); });
  if (started_ && !tansy::run_guarded("shutdown", [this] { Shutdown(); })) status = EXIT_FAILURE;
  return status;
}

int AppBase::start_and_wait() {
  init_subsystems({subsystem_});
  init_zmq();
  init_zmq_routes(server_);
  const HttpServer http(tansy::paths::controller_fcgi_socket,
                        [this](HttpContext& context) { route_http(context); });
  started_ = true;
  Startup();
  return stop_signal::wait();
}

void AppBase::RequestStop(int exit_status) { stop_signal::request(exit_status); }

void AppBase::init_zmq() {
  const auto endpoint = tansy::make_uri(tansy::paths::controller_endpoint);
  const fs::path socket = endpoint->file_path();
  if (make_room_for(socket)) server_ = subsystem_->add_server(messaging_workers, endpoint);
  if (!server_ || !fs::is_socket(socket)) {
    throw std::runtime_error("the messaging server cannot bind " + endpoint->to_string());
  }
  server_->add(std::make_shared<LogLevelRoute>());
}

void AppBase::stop_zmq() {
  server_.reset();
  subsystem_.reset();
}

void AppBase::AddRouteHandler(RoutePattern pattern, HttpRequestHandler handler) {
  http_routes_.AddRoute(std::move(pattern), std::move(handler));
}

void AppBase::route_http(HttpContext& context) const {
  const auto& uri = context.getFullURI();
  if ((uri + '/').starts_with(route_prefix_ + '/')) context.addProcessed(route_prefix_.size());
  http_routes_(context);
}

void AppBase::HandleAppRoot(HttpContext& context) {
  const auto& unit = config_[service_name_setting];
  const auto name = tansy::trim_suffix(unit.empty() ? "" : unit.as<std::string>(), ".service");
  context.sendContentType("application/json").sendStatus(200);
  context.PrintF("{\"service\":\"%s\",\"version\":\"%s\"}\n", name.c_str(), PV5_VERSION);
}
