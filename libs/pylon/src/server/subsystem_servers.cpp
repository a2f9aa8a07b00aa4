#include <pylon/defaults.h>
#include <pylon/message_factory.h>
#include <pylon/router.h>
#include <pylon/server.h>
#include <pylon/subsystem.h>
#include <tansy/dictionary.h>

namespace pylon {

std::shared_ptr<Server> ZmqSubsystem::add_server(const Endpoint& uri) { return add_server(1, uri); }

std::shared_ptr<Server> ZmqSubsystem::add_server(const Endpoints& endpoints) {
  return add_server(1, endpoints);
}

std::shared_ptr<Server> ZmqSubsystem::add_server(const Endpoints& endpoints,
                                                 const Endpoint& sub_uri) {
  return add_server(1, endpoints, sub_uri);
}

std::shared_ptr<Server> ZmqSubsystem::add_server(std::uint64_t workers, const Endpoint& uri) {
  return add_server(workers, Endpoints{uri});
}

std::shared_ptr<Server> ZmqSubsystem::add_server(std::uint64_t workers,
                                                 const Endpoints& endpoints) {
  return add_server(workers, endpoints, relay_if_named());
}

std::shared_ptr<Server> ZmqSubsystem::add_server(std::uint64_t workers, const Endpoints& endpoints,
                                                 const Endpoint& sub_uri) {
  return keep(make_server(workers, settings(), endpoints, sub_uri, make_message_factory()));
}

std::shared_ptr<Server> ZmqSubsystem::add_subscriber() {
  return add_subscriber(relay_pub_sock(settings()));
}

std::shared_ptr<Server> ZmqSubsystem::add_subscriber(const Endpoint& uri) {
  return keep(make_subscriber(settings(), uri, make_message_factory()));
}

std::shared_ptr<Server> ZmqSubsystem::add_router(const Endpoints& endpoints) {
  return add_router(endpoints, relay_if_named());
}

std::shared_ptr<Server> ZmqSubsystem::add_router(const Endpoints& endpoints,
                                                 const Endpoint& sub_uri) {
  return keep(make_router(settings(), endpoints, sub_uri, make_message_factory()));
}

Endpoint ZmqSubsystem::relay_if_named() const {
  return settings()->has(relay_pub()) ? relay_pub_sock(settings()) : nullptr;
}

std::shared_ptr<Server> ZmqSubsystem::keep(std::shared_ptr<Server> server) {
  if (server) servers_.push_back(server);
  return server;
}

}  // namespace pylon
