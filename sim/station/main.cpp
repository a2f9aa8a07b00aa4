// The simulated station of `./dev run`. It takes "<line> <price>" for its POS, and "stop", on the
// named pipe that its argument names.

#include <fcntl.h>
#include <station/station.h>
#include <tansy/parse.h>
#include <tansy/text.h>
#include <tansy/thread.h>

#include <csignal>
#include <iostream>

namespace {

using namespace std::chrono_literals;

void say(const std::string& text) { std::cout << "station: " + text + '\n' << std::flush; }

std::string describe_sign(const station::Station& station) {
  std::string text = "the sign shows";
  for (const auto& shown : station.sign.all_shown()) {
    text += tansy::cat(" [ ", shown.empty() ? "    " : shown, " ]");
  }
  return text;
}

void obey(station::Station& station, const std::string& order) {
  if (order == "stop") {
    kill(station.controller->pid(), SIGTERM);
    return;
  }
  const auto [line, price] = tansy::split_pair(order, " ");
  station.send_pos_price(tansy::try_parse_or(line, 0), price);
  say(tansy::cat("the POS sends ", price, " for line ", line));
}

void watch(station::Station& station, int orders, const std::atomic<bool>& ended) {
  for (std::string reported; !ended; std::this_thread::sleep_for(20ms)) {
    if (auto sign = describe_sign(station); sign != reported) say(reported = sign);
    char buffer[4096];
    const auto count = std::max<ssize_t>(read(orders, buffer, sizeof buffer), 0);
    for (const auto& order : tansy::split(std::string_view(buffer, count), "\n")) {
      tansy::run_guarded("POS", [&] { obey(station, order); });
    }
  }
}

void set_up(station::Station& station) {
  station.wait_until_ready();
  if (station.get<nusa::ModsConfigured>("/mods_configured").modsconfigured().empty()) {
    say("first run: detecting and configuring the displays");
    station.connect_pos();
    station.install_sign();
  }
  say("ready; try ./dev pos 1 3.459 in another terminal");
}

int run(const char* pipe) {
  const tansy::UniqueFd orders(open(pipe, O_RDWR | O_NONBLOCK | O_CLOEXEC));
  station::Station station("");
  station.start();
  std::atomic<bool> ended = false;
  const auto watcher = tansy::start_thread("watch", [&] { watch(station, orders.get(), ended); });
  tansy::run_guarded("station", [&] { set_up(station); });
  while (!station.controller->exit_status()) std::this_thread::sleep_for(50ms);
  ended = true;
  return *station.controller->exit_status();
}

}  // namespace

int main(int argc, char** argv) {
  int status = EXIT_FAILURE;
  if (argc == 2) tansy::run_guarded("station", [&] { status = run(argv[1]); });
  return status;
}
