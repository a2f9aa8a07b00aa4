#include "modules/module_link.h"

#include <pv5controller/clock.h>
#include <r3700/factories.h>

namespace pv5controller {
namespace {

constexpr auto wrapper_patience = 10s;
constexpr std::size_t wrapper_status_offset = 5;

}  // namespace

r3700::r3700_packet no_packet() { return {0, r3700::TagCommand::data, nullptr}; }

std::uint8_t ModuleLink::broadcast(const Packet& packet) {
  return manager_.pv5_service_tx_w_retries(port_, packet, 0s, send_only);
}

std::uint8_t ModuleLink::command(const Packet& packet, Seconds timeout,
                                 const std::function<void()>& on_no_ack) {
  return manager_.pv5_service_tx_w_retries(port_, packet, timeout, usual_retries, nullptr,
                                           on_no_ack);
}

std::optional<std::string> ModuleLink::ask(const Packet& packet, Seconds timeout) {
  auto reply = no_packet();
  const auto code =
      manager_.pv5_service_tx_w_retries(port_, packet, timeout, usual_retries, &reply);
  if (code != exchange_code::ok) return std::nullopt;
  return reply.payload->serialize();
}

std::uint8_t ModuleLink::through_first_module(const std::function<void()>& send) {
  const auto code = manager_.pv5_set_grandparent_passthrough(port_, true);
  if (code == exchange_code::ok) send();
  manager_.pv5_set_grandparent_passthrough(port_, false);
  return code;
}

WrapperOutcome ModuleLink::await_wrapper(const std::function<void()>& on_no_ack) {
  const auto start = now();
  WrapperOutcome outcome;
  do {
    outcome = poll_wrapper(on_no_ack);
    manager_.idle_for(settle_time);
  } while (outcome.status == WrapperStatus::busy && !stop_requested() &&
           std::chrono::floor<std::chrono::seconds>(now() - start) <= wrapper_patience);
  return outcome;
}

WrapperOutcome ModuleLink::poll_wrapper(const std::function<void()>& on_no_ack) {
  auto reply = no_packet();
  WrapperOutcome outcome;
  outcome.code = manager_.pv5_service_tx_w_retries(port_, r3700::create_wrapper_status_packet(),
                                                   reply_timeout, usual_retries, &reply, on_no_ack);
  if (outcome.code != exchange_code::ok) return outcome;

  const std::string bytes = reply.payload->serialize();
  if (bytes.size() <= wrapper_status_offset) {
    if (on_no_ack) on_no_ack();
    outcome.code = exchange_code::no_reply;
    return outcome;
  }
  outcome.status = static_cast<WrapperStatus>(bytes[wrapper_status_offset]);
  outcome.inner_reply = bytes.substr(wrapper_status_offset + 1);
  return outcome;
}

}  // namespace pv5controller
