#include "modules/addressing.h"

#include <marrowby/bytes.h>
#include <pv5controller/clock.h>
#include <pv5controller/events.h>
#include <pv5controller/log/error_reporter.h>
#include <pv5controller/log/port_log.h>
#include <pv5controller/modules/r3700_manager.h>
#include <r3700/factories.h>
#include <tansy/text.h>

#include <array>

#include "modules/module_link.h"

namespace pv5controller {
namespace {

using nusa::LogDestination;
using tansy::cat;
using tansy::TraceLevel;

constexpr auto passthrough_time = 500ms;
constexpr auto poll_timeout = 2s;
constexpr auto poll_interval = 1s;
constexpr auto time_limit = 10min;
constexpr int max_unanswered_polls = 10;

constexpr std::uint8_t in_progress = 2;
constexpr std::uint8_t complete = 3;
constexpr std::array<const char*, 4> state_texts{"Initiated", "In Progress", "Complete",
                                                 "Waiting to start, setting up PV5 system..."};

struct Progress {
  std::uint8_t state = 0;
  std::uint16_t modules = 0;
  std::uint8_t displays = 0;
};

std::optional<Progress> parse_progress(std::string_view reply) {
  constexpr std::size_t state_offset = 4;
  constexpr std::size_t reply_size = 8;
  if (reply.size() < reply_size) return std::nullopt;
  Progress progress;
  marrowby::ByteReader(reply.substr(state_offset))
      .unpack(progress.state, progress.modules, progress.displays);
  if (progress.state < 1 || progress.state > state_texts.size()) return std::nullopt;
  return progress;
}

/// Has the modules of one network number themselves, and follows their progress.
class Addressing {
 public:
  Addressing(R3700Manager& manager, comm_option& port)
      : manager_(manager), port_(port), link_(manager, port) {}

  bool start() {
    manager_.flush(port_);
    sleep_for(settle_time);
    open_chain();
    sleep_for(passthrough_time);
    link_.broadcast(r3700::create_addressing_init_packet());
    sleep_for(settle_time);
    const auto progress = poll(reply_timeout);
    return progress && (progress->state == in_progress || progress->state == complete);
  }

  bool await_completion(const std::function<void(const Progress&)>& on_progress) {
    const auto deadline = now() + time_limit;
    int unanswered = 0;
    while (unanswered < max_unanswered_polls && now() < deadline && !stop_requested()) {
      const auto progress = poll(poll_timeout);
      unanswered = progress ? 0 : unanswered + 1;
      if (progress) on_progress(*progress);
      manager_.idle_for(poll_interval);
      if (progress && progress->state == complete) return true;
    }
    return false;
  }

  void finish() {
    open_chain();
    manager_.idle_for(poll_interval);
  }

 private:
  void open_chain() { manager_.pv5_set_passthrough_w_option(port_, 0, all_modules, 1, true, true); }

  std::optional<Progress> poll(ModuleLink::Seconds timeout) {
    const auto reply = link_.ask(r3700::create_addressing_status_packet(first_module), timeout);
    const auto progress = parse_progress(reply.value_or(""));
    if (progress) {
      nusa::pv5_log(TraceLevel::info, cat("Addressing status: ", state_texts[progress->state - 1]),
                    port_);
    }
    return progress;
  }

  R3700Manager& manager_;
  comm_option& port_;
  ModuleLink link_;
};

}  // namespace

void publish_addressing(const std::shared_ptr<pylon::Publisher>& publisher, int code, int modules,
                        int displays) {
  nusa::AddressingStatus status;
  status.set_status_code(code);
  status.set_linear_address_assignments(modules);
  status.set_assembly_address_assignments(displays);
  publish_event(publisher, topic::addressing_status, status);
}

bool R3700Manager::pv5_addressing_sequence(
    comm_option& port, std::uint16_t& module_count, std::uint8_t& display_count,
    std::uint8_t /*network*/, const std::shared_ptr<nusa::ErrorReporter>& error_reporter,
    const std::shared_ptr<pylon::Publisher>& publisher) {
  const auto note_progress = [&](const Progress& progress) {
    module_count = progress.modules;
    display_count = progress.displays;
    publish_addressing(publisher, progress.state, progress.modules, progress.displays);
    error_reporter->clear_error(nusa::ErrorCode::DisplayCommError);
  };
  publish_addressing(publisher, addressing_code::started);
  Addressing addressing(*this, port);
  const bool completed = addressing.start() && addressing.await_completion(note_progress);
  addressing.finish();

  if (!completed) {
    publish_addressing(publisher, addressing_code::failed);
    nusa::pv5_log(TraceLevel::info, "Addressing finished improperly", port);
    return false;
  }
  nusa::pv5_log(TraceLevel::info,
                cat("Detection complete, Linear Addresses : ", module_count,
                    ", Assembly addresses: ", display_count),
                port, nusa::current_network, LogDestination::file_and_console);
  nusa::pv5_log(TraceLevel::info, cat("Detection complete, ", display_count, " display(s) found"),
                port, nusa::current_network, LogDestination::none);
  return true;
}

}  // namespace pv5controller
