#include "runners.h"

#include <app/app_base.h>
#include <pv5controller/clock.h>
#include <pv5controller/log/log.h>
#include <pv5controller/status/network_status.h>
#include <tansy/thread.h>

#include <cstdlib>

#include "button/button_input.h"
#include "panel/front_panel.h"
#include "panel/menus/menus.h"

using nusa::LogDestination;

namespace {

constexpr unsigned status_poll_seconds = 5;
constexpr std::chrono::milliseconds button_poll_interval{200};

int main_runner_should_stop() { return pv5controller::stop_requested(); }

void run_front_panel(const panel::Services& services, const std::string& sudo_password_file) {
  nusa::log_debug("main runner thread started", LogDestination::file_and_console);
  const panel::FrontPanelOptions options{panel::menu_screens, sudo_password_file};
  bool started = false;
  tansy::run_guarded("front panel",
                     [&] { started = panel::dmmain(main_runner_should_stop, services, options); });
  AppBase::RequestStop(started ? EXIT_SUCCESS : EXIT_FAILURE);
  nusa::log_debug("main runner thread stopped", LogDestination::file_and_console);
}

void stop_and_join(std::jthread& thread, const std::string& name,
                   LogDestination destination = LogDestination::all) {
  nusa::log_debug(name + " stopping", destination);
  pv5controller::request_stop();
  thread.join();
  nusa::log_debug(name + " stopped", destination);
}

}  // namespace

MainRunner::MainRunner(panel::Services services, std::string sudo_password_file)
    : thread_(tansy::start_thread("front panel",
                                  [=] { run_front_panel(services, sudo_password_file); })) {}

MainRunner::~MainRunner() {
  stop_and_join(thread_, "main runner thread", LogDestination::file_and_console);
}

namespace nusa {

NetworkStatusRunner::NetworkStatusRunner(std::shared_ptr<NetworkStatus> network_status)
    : thread_(tansy::start_thread("network status", [network_status] {
        log_debug("Network Status started");
        network_status->status_poll(status_poll_seconds);
        log_debug("Network Status stopped");
      })) {}

NetworkStatusRunner::~NetworkStatusRunner() { stop_and_join(thread_, "Network Status"); }

ButtonInputRunner::ButtonInputRunner(std::shared_ptr<ButtonInput> button_input)
    : thread_(tansy::start_thread("service button", [button_input] {
        log_debug("Button input worker started");
        button_input->input_poll(button_poll_interval);
        log_debug("Button input worker stopped");
      })) {}

ButtonInputRunner::~ButtonInputRunner() { stop_and_join(thread_, "Button input runner"); }

}  // namespace nusa
