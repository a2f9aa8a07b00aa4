#pragma once

#include <app/bootstrapper.h>
#include <quvfcgi/url_router.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace pylon {
class Server;
class ZmqSubsystem;
}  // namespace pylon

/// A service with a messaging server and an HTTP side, which runs until it is told to stop.
/// A process has one.
class AppBase {
 public:
  /// Takes over SIGTERM, SIGINT and SIGPIPE, creates the run directories and starts the messaging
  /// subsystem. HTTP routes answer below `route_prefix` and without it.
  AppBase(AppBootstrappedConfig& config, std::string route_prefix);
  AppBase(const AppBase&) = delete;
  AppBase& operator=(const AppBase&) = delete;
  virtual ~AppBase();

  /// Starts the servers, calls init_zmq_routes and Startup, waits for the stop and calls Shutdown.
  /// Returns the exit status; an exception of any step is logged and makes it a failure.
  virtual int Run();

  /// Makes Run end with that status, as a signal does with 0. Safe from any thread.
  static void RequestStop(int exit_status = 0);

  virtual std::optional<unsigned> instance_number() const { return std::nullopt; }

  /// Only before Run.
  void AddRouteHandler(RoutePattern pattern, HttpRequestHandler handler);

  /// Answers with the service's name and version, in JSON.
  void HandleAppRoot(HttpContext& context);

 protected:
  virtual void Startup() = 0;

  /// Follows every Startup, also one that threw. The messaging server still answers.
  virtual void Shutdown() = 0;

  virtual void init_subsystems(const std::vector<std::shared_ptr<pylon::ZmqSubsystem>>&) {}

  /// Starts the messaging server. Throws std::runtime_error when it cannot bind.
  virtual void init_zmq();
  virtual void init_zmq_routes(const std::shared_ptr<pylon::Server>&) {}

  /// Ends the messaging server and releases its routes. An application whose routes call back into
  /// it calls this in its destructor, once its own threads no longer send requests.
  void stop_zmq();

  const AppBootstrappedConfig& config() const { return config_; }

 private:
  int start_and_wait();
  void route_http(HttpContext& context) const;

  const AppBootstrappedConfig& config_;
  std::string route_prefix_;
  UrlRouterImpl http_routes_;
  std::shared_ptr<pylon::ZmqSubsystem> subsystem_;
  std::shared_ptr<pylon::Server> server_;
  bool started_ = false;
};
