#pragma once

#include <pv5controller/modules/r3700_manager.h>

#include <functional>
#include <optional>
#include <string>

#include "modules/timing.h"

namespace pv5controller {

/// What the first module says about the command that it was asked to relay.
enum class WrapperStatus : std::uint8_t { unknown = 0, busy = 2, done = 3 };

struct WrapperOutcome {
  std::uint8_t code = exchange_code::ok;  ///< Of the last poll.
  WrapperStatus status = WrapperStatus::unknown;
  std::string inner_reply;
};

/// The patterns of exchange that the commands to one port's modules are made of.
class ModuleLink {
 public:
  using Packet = r3700::r3700_packet;
  using Seconds = R3700Manager::Seconds;

  ModuleLink(R3700Manager& manager, comm_option& port) : manager_(manager), port_(port) {}

  /// Sends a packet that nobody answers.
  std::uint8_t broadcast(const Packet& packet);

  /// Sends a packet until it is acknowledged.
  std::uint8_t command(const Packet& packet, Seconds timeout = reply_timeout,
                       const std::function<void()>& on_no_ack = {});

  /// The payload of the acknowledgement, if there was one.
  std::optional<std::string> ask(const Packet& packet, Seconds timeout = reply_timeout);

  /// Runs `send` if the pass-through can be opened, and closes it in any case. Returns the code of
  /// opening it.
  std::uint8_t through_first_module(const std::function<void()>& send);

  /// Polls for the end of a wrapped command. After some 10 s the outcome is still `busy`.
  WrapperOutcome await_wrapper(const std::function<void()>& on_no_ack = {});

 private:
  WrapperOutcome poll_wrapper(const std::function<void()>& on_no_ack);

  R3700Manager& manager_;
  comm_option& port_;
};

/// The packet that stands for no reply.
r3700::r3700_packet no_packet();

}  // namespace pv5controller
