// Measures the controller at a simulated station, each figure beside the floor that this machine
// allows. It reports and never fails: the figures depend on the machine and its load.

#include <station/station.h>
#include <support/strprintf.h>
#include <tansy/files.h>
#include <tansy/parse.h>
#include <tansy/paths.h>
#include <tansy/text.h>

#include <algorithm>
#include <filesystem>
#include <list>
#include <zmq.hpp>

namespace {

using namespace std::chrono_literals;
using station::Station;
using Step = std::function<void()>;

/// The font style goes out before the prices: the modules take 200 ms to store it and 100 ms to
/// settle. Another 100 ms lie between the broadcast of the prices and the command that shows them.
constexpr double protocol_waits_ms = 200 + 100 + 100;

void report(const char* figure, double value, const char* unit, double limit,
            const std::string& floor = "") {
  std::printf("%-36s %9.3f %-3s limit %9.3f  %-6s %s\n", figure, value, unit, limit,
              value <= limit ? "ok" : "MISSED", floor.c_str());
  std::fflush(stdout);
}

double milliseconds_of(const Step& step) {
  const auto start = std::chrono::steady_clock::now();
  step();
  return (std::chrono::steady_clock::now() - start) / 1.0ms;
}

double median(std::vector<double> values) {
  std::ranges::sort(values);
  return values[values.size() / 2];
}

/// The median time of each step. They take turns, so that a change of load hits all alike.
std::vector<double> medians(int rounds, const std::vector<Step>& steps) {
  std::vector<std::vector<double>> times(steps.size());
  for (int round = 0; round < rounds; ++round) {
    for (std::size_t i = 0; i < steps.size(); ++i) times[i].push_back(milliseconds_of(steps[i]));
  }
  std::vector<double> result;
  std::ranges::transform(times, std::back_inserter(result), median);
  return result;
}

void wait_until(const std::function<bool()>& condition) {
  while (!condition()) std::this_thread::sleep_for(200us);
}

/// A ROUTER and a DEALER in front of four workers that only echo.
class BareServer {
 public:
  BareServer() {
    constexpr char front[] = "ipc:///tmp/bare.sock", back[] = "inproc://workers";
    run([=, this] {
      zmq::socket_t router(context_, ZMQ_ROUTER), dealer(context_, ZMQ_DEALER);
      router.bind(front);
      dealer.bind(back);
      zmq::proxy(router, dealer);
    });
    for (int worker = 0; worker < 4; ++worker) {
      run([=, this] {
        zmq::socket_t socket(context_, ZMQ_REP);
        socket.connect(back);
        for (zmq::message_t request; socket.recv(request);)
          socket.send(request, zmq::send_flags::none);
      });
    }
    client_.connect(front);
  }

  ~BareServer() { context_.shutdown(); }

  void round_trip() {
    zmq::message_t message(100);
    client_.send(message, zmq::send_flags::none);
    std::ignore = client_.recv(message);
  }

 private:
  void run(Step body) {
    threads_.emplace_back([body] {
      try {
        body();
      } catch (const zmq::error_t&) {  // the context has been shut down
      }
    });
  }

  zmq::context_t context_, client_context_;
  zmq::socket_t client_{client_context_, ZMQ_REQ};
  std::vector<std::jthread> threads_;
};

std::string process_file(const Station& station, const char* name) {
  return tansy::cat("/proc/", station.controller->pid(), '/', name);
}

double process_field(const Station& station, const char* file, const std::string& field) {
  const auto text = tansy::slurp_file(process_file(station, file));
  double value = 0;
  std::ignore = tansy::try_parse_prefix(text.substr(text.find(field) + field.size()), &value);
  return value;
}

double resident_megabytes(const Station& station) {
  return process_field(station, "status", "VmRSS:") / 1024;
}

double descriptors(const Station& station) {
  return std::distance(std::filesystem::directory_iterator(process_file(station, "fd")), {});
}

double processor_seconds(const Station& station) {
  clockid_t clock;
  timespec used{};
  if (clock_getcpuclockid(station.controller->pid(), &clock) == 0) clock_gettime(clock, &used);
  return used.tv_sec + used.tv_nsec / 1e9;
}

void measure_idle(Station& station) {
  constexpr auto span = 20s;
  std::this_thread::sleep_for(10s);  // until the settings of the installation have been saved
  const auto written = [&] { return process_field(station, "io", "\nwrite_bytes:"); };
  const double seconds_before = processor_seconds(station), written_before = written();
  std::this_thread::sleep_for(span);
  report("idle: processor", (processor_seconds(station) - seconds_before) * 100 / span.count(), "%",
         3);
  report("idle: resident memory", resident_megabytes(station), "MB", 30);
  report("idle: written to disk", written() - written_before, "B", 0);
}

void measure_requests(Station& station) {
  BareServer bare;
  const auto get = [&](const char* path) {
    station.client->get(path, nullptr, Station::patience());
  };
  const auto reads =
      medians(5000, {[&] { bare.round_trip(); }, [&] { get("/ping"); }, [&] { get("/dimming"); }});
  const auto floor = strprintf("bare round trip %.3f ms", reads[0]);
  report("GET /ping", reads[1], "ms", 1.5 * reads[0], floor);
  report("GET /dimming", reads[2], "ms", 2 * reads[0], floor);

  auto dimming = station.get<nusa::Dimming>("/dimming");
  const auto file = tansy::cat(tansy::paths::state_base_dir, "/floor");
  const auto writes = medians(300, {[&] { tansy::powersafe_write(file, std::string(60, 'x')); },
                                    [&] {
                                      dimming.set_level(dimming.level() % 90 + 1);
                                      station.put("/dimming", dimming);
                                    }});
  report("PUT /dimming", writes[1], "ms", 1.5 * (reads[0] + writes[0]),
         strprintf("round trip + synced write %.3f ms", reads[0] + writes[0]));
}

void measure_growth(Station& station) {
  const auto send = [&](int count) {
    constexpr const char* paths[] = {"/ping", "/dimming", "/pv5_products", "/mods_configured"};
    for (int i = 0; i < count; ++i) station.client->get(paths[i % 4], nullptr, Station::patience());
  };
  send(1000);
  const double memory = resident_megabytes(station), open = descriptors(station);
  send(99'000);
  report("100,000 requests: memory gained", resident_megabytes(station) - memory, "MB", 1);
  report("100,000 requests: descriptors gained", descriptors(station) - open, "", 0);
}

/// The median time from a PUT of a new price until the condition holds.
double time_price_change(Station& station, const std::function<bool(const std::string&)>& done) {
  static int cents = 10;
  auto table = station.get<nusa::PV5Products>("/pv5_products");
  std::vector<double> times;
  for (int round = 0; round < 5; ++round) {
    std::this_thread::sleep_for(4s);  // until the update before has ended
    station.events->clear();
    const auto shown = tansy::cat("3.", ++cents);
    table.mutable_products(0)->set_price(shown + '9');
    table.mutable_products(0)->set_display_price(shown + '9');
    times.push_back(milliseconds_of([&] {
      station.put("/pv5_products", table);
      wait_until([&] { return done(shown); });
    }));
  }
  return median(times);
}

double time_whole_update(Station& station, int ports) {
  return time_price_change(
      station, [&](const auto&) { return station.events->count("System Wide Success") >= ports; });
}

void measure_prices(Station& station) {
  report(
      "PUT /pv5_products until shown",
      time_price_change(station, [&](const auto& price) { return station.sign.shown(1) == price; }),
      "ms", protocol_waits_ms + 50, strprintf("protocol waits %.0f ms", protocol_waits_ms));

  const double one_port = time_whole_update(station, 1);
  station.stop();
  std::list<sim::ModuleChain> signs;
  std::list<sim::Line> lines;
  for (const auto* device : {tansy::paths::rs485_port_b, "/dev/ttyUSB0", "/dev/ttyUSB1"}) {
    lines.emplace_back(signs.emplace_back(std::vector{2, 2, 2})).link_at(device);
  }
  station.start();
  station.install_sign();
  report("price update on four ports", time_whole_update(station, 4), "ms", 1.1 * one_port,
         strprintf("one port %.3f ms", one_port));
}

}  // namespace

int main() {
  Station station;
  report("start until /ping answers", milliseconds_of([&] { station.start(); }), "ms", 1000);
  station.install_sign();
  measure_idle(station);
  measure_growth(station);
  measure_requests(station);
  measure_prices(station);
  report("SIGTERM until exit", milliseconds_of([&] { station.stop(); }), "ms", 5000);
}
