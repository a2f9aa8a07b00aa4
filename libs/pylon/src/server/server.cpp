#include <pylon/server.h>
#include <pylon/subsystem.h>
#include <tansy/log.h>

#include <atomic>

#include "server/server_core.h"

namespace pylon {

std::shared_ptr<Server> make_server(std::uint64_t workers,
                                    const std::shared_ptr<const tansy::Dictionary>& settings,
                                    const Endpoints& uris, const Endpoint& pubsub_uri,
                                    const std::shared_ptr<MessageFactory>& factory) {
  static std::atomic<int> next_number = 0;
  if (workers == 0) {
    tansy::log_warn(tansy::here(), "make_server, invalid worker count specified: 0");
  }
  const int number = next_number++;
  const auto shares = ZmqSubsystem::shares_for("make_server");
  if (!shares) return nullptr;
  const pylon_internal::ServerSetup setup{number, shares->context, settings,
                                          uris,   pubsub_uri,      factory};
  return workers == 1 || uris.empty() ? make_single_threaded_server(setup)
                                      : make_multi_threaded_server(setup, workers);
}

std::shared_ptr<Server> make_server(const std::shared_ptr<const tansy::Dictionary>& settings,
                                    const Endpoints& uris, const Endpoint& pubsub_uri,
                                    const std::shared_ptr<MessageFactory>& factory) {
  return make_server(1, settings, uris, pubsub_uri, factory);
}

std::shared_ptr<Server> make_subscriber(const std::shared_ptr<const tansy::Dictionary>& settings,
                                        const Endpoint& pubsub_uri,
                                        const std::shared_ptr<MessageFactory>& factory) {
  return make_server(settings, {}, pubsub_uri, factory);
}

}  // namespace pylon
