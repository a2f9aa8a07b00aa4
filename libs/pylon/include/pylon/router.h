#pragma once

#include <pylon/server.h>

namespace pylon {

/// The broker: one endpoint through which clients reach every service of the machine.
///
/// When /run/nusa/pv5 exists, "/pv5/dimming" goes to ipc:///run/nusa/pv5/zmq.sock as "/dimming",
/// and "/pv5/2/dimming" to ipc:///run/nusa/pv5/2/zmq.sock. A path that names no service is served
/// by the routes added to the router itself.
class Router : public Server {};

/// Starts a router on `uris`, whose own routes also take what is published at `pubsub_uri`, if
/// that is not null. Returns null when there is no subsystem. A failed bind is only logged.
[[nodiscard]] std::shared_ptr<Router> make_router(
    const std::shared_ptr<const tansy::Dictionary>& settings, const Endpoints& uris,
    const Endpoint& pubsub_uri, const std::shared_ptr<MessageFactory>& factory);

}  // namespace pylon
