#include "server/subscriptions.h"

#include <tansy/log.h>
#include <tansy/uri.h>

#include <utility>

namespace pylon::pylon_internal {
namespace {

const std::string everything;

std::string_view name_of(const std::string& topic) {
  return topic == everything ? "everything" : std::string_view(topic);
}

}  // namespace

Subscriptions::Subscriptions(zmq::context_t& context, std::shared_ptr<tansy::Provider> provider)
    : provider_(std::move(provider)), socket_(context, zmq::socket_type::sub) {}

bool Subscriptions::connect(const Endpoint& endpoint, Topics topics) {
  try {
    socket_.connect(endpoint->to_string());
    tansy::log_verbose(provider_, tansy::here(), "listen (pub/sub): ", endpoint->to_string());
    follow(std::move(topics));
    return true;
  } catch (const zmq::error_t& error) {
    tansy::log_error(provider_, tansy::here(), "failed to connect to ", endpoint->to_string(), "; ",
                     error.what());
    return false;
  }
}

void Subscriptions::follow(Topics topics) {
  if (topics.contains(everything)) topics = {everything};
  // New topics come first, so that none is lost in a change to or from everything.
  for (const auto& topic : topics) {
    if (!applied_.contains(topic)) {
      tansy::log_debug(provider_, tansy::here(), "subscribing to ", name_of(topic));
      socket_.set(zmq::sockopt::subscribe, topic);
    }
  }
  for (const auto& topic : applied_) {
    if (!topics.contains(topic)) {
      tansy::log_debug(provider_, tansy::here(), "unsubscribing from ", name_of(topic));
      socket_.set(zmq::sockopt::unsubscribe, topic);
    }
  }
  applied_ = std::move(topics);
}

}  // namespace pylon::pylon_internal
