#include <fcntl.h>
#include <pylon/defaults.h>
#include <pylon/route.h>
#include <pylon/server.h>
#include <pylon/subsystem.h>
#include <sys/stat.h>
#include <tansy/logger.h>
#include <tansy/paths.h>
#include <tansy/uri.h>
#include <unistd.h>

#include <cstdlib>
#include <thread>
#include <zmq.hpp>

#include "console.h"
#include "endpoints.h"
#include "operations/operations.h"
#include "options.h"

namespace tool {
namespace {

constexpr int default_listening_minutes = 15;

class PrinterRoute final : public pylon::Route {
 public:
  explicit PrinterRoute(const std::string& filter)
      : Route("printer", "get,put", pylon::RoutePattern(filter), pylon::Public) {}

  void get(pylon::Context& context) const override {
    print_line(context.request.message()->ShortDebugString());
  }
  void put(pylon::Context& context) override { get(context); }
};

class CounterRoute final : public pylon::Route {
 public:
  explicit CounterRoute(const std::string& filter)
      : Route("counter", "get,put", pylon::RoutePattern(filter), pylon::Public) {}

  void get(pylon::Context&) const override { print_line(std::to_string(++count_)); }
  void put(pylon::Context& context) override { get(context); }

 private:
  mutable std::uint64_t count_ = 0;
};

bool is_switched_on(const ArgCollection& arguments, std::string_view name) {
  return arguments.has(name) && arguments.get(name).as<bool>();
}

std::shared_ptr<pylon::Route> make_route(const ArgCollection& arguments) {
  auto filter = arguments.get("route").as<std::string>();
  if (!filter.empty() && !filter.starts_with('/')) filter.insert(0, "/");
  if (is_switched_on(arguments, "count-only")) return std::make_shared<CounterRoute>(filter);
  return std::make_shared<PrinterRoute>(filter);
}

// A subscriber only logs that ZeroMQ refused its endpoint, and would then listen to nothing.
void check_connectable(const tansy::Uri& endpoint) {
  zmq::context_t context;
  zmq::socket_t socket(context, zmq::socket_type::sub);
  socket.connect(endpoint.to_string());
}

// Returns in the child only, unless there is none. No other thread may be running.
bool daemonize() {
  const pid_t child = ::fork();
  if (child < 0) return false;
  if (child > 0) std::_Exit(EXIT_SUCCESS);

  ::umask(0);
  if (::setsid() < 0 || ::chdir("/") != 0) std::_Exit(EXIT_FAILURE);
  for (const int descriptor : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) ::close(descriptor);
  const int null = ::open(tansy::paths::null_device, O_RDWR);
  return ::dup(null) >= 0 && ::dup(null) >= 0;
}

void listen_for(const tansy::Duration& duration, const pylon::Endpoint& endpoint,
                const std::shared_ptr<pylon::Route>& route) {
  pylon::ZmqSubsystem subsystem(make_settings());
  subsystem.add_subscriber(endpoint)->add(route);
  print_green("listening...", Then::reset);
  std::this_thread::sleep_for(duration.to_chrono());
}

int run_listen(const ArgCollection& arguments) {
  // Mistakes are found first: in the background nobody would hear of them.
  const auto route = make_route(arguments);
  const auto bind = find_text(arguments, "bind");
  const auto endpoint = bind ? parse_endpoint(*bind) : pylon::relay_pub_sock(make_settings());
  check_connectable(*endpoint);
  if (is_switched_on(arguments, "fork") && !daemonize()) return fail("failed to fork", Then::reset);

  tansy::init_logging(tansy::LogFacility::user);
  tansy::set_log_level(tansy::TraceLevel::info);
  listen_for(arguments.get("duration").as<tansy::Duration>(), endpoint, route);
  print_green("done", Then::reset);
  return EXIT_SUCCESS;
}

}  // namespace

ProgramLeaf listen() {
  return ProgramLeaf("listen", "subscribe to a topic")
      .add(plain_bind_option())
      .add(Option<bool>("fork", "run in the background").implicit_value(true))
      .add(Option<std::string>("route", "filter to route").positional().default_value(""))
      .add(Option<bool>("count-only", "only display a count of received messages")
               .implicit_value(true))
      .add(Option<tansy::Duration>("duration", "how long to listen; iso8601 duration string")
               .default_value(tansy::Minutes(default_listening_minutes)))
      .set_body(run_listen);
}

}  // namespace tool
