#include "server/server_core.h"

#include <tansy/log.h>

#include <utility>

namespace pylon::pylon_internal {

ServerCore::ServerCore(const ServerSetup& setup, int threads, RemoteCall handle_method_call)
    : context(setup.context),
      pubsub_uri(setup.pubsub_uri),
      metrics(setup.number, !setup.uris.empty()),
      front(setup.uris, metrics.provider, "rx"),
      control(context, "sub/"),
      handshake(threads),
      routes(setup.settings, metrics.provider, [this] { reload_subscriptions(); }),
      calls(metrics.provider),
      dispatcher(setup.settings, setup.factory, metrics, routes, std::move(handle_method_call)) {}

ServerCore::~ServerCore() { front.remove_socket_files(); }

bool ServerCore::wait_until_listening() {
  // A text that is published before the listener has subscribed is lost, so it is repeated.
  return handshake.wait([this] { control.send(listening_text); });
}

void ServerCore::reload_subscriptions() {
  if (pubsub_uri) {
    tansy::log_debug(metrics.provider, tansy::here(), "try to reload subscriptions");
    control.send(update_subscriptions_text);
  }
}

}  // namespace pylon::pylon_internal
