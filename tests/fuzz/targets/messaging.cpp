// The frames that reach a server. An input is a series of requests to one resource.
#include <google/protobuf/stubs/logging.h>
#include <pylon/defaults.h>
#include <pylon/header_names.h>
#include <pylon/resources/proto_resource.h>
#include <pylon/routes/resource_route.h>
#include <pylon/storage/memory_store.h>
#include <schema/Nusa.pb.h>
#include <tansy/dictionary.h>

#include "server/dispatcher.h"
#include "server/remote_calls.h"
#include "targets/target.h"

namespace fuzz {
namespace {

using namespace pylon;
using namespace pylon::pylon_internal;
using Products = ProtoResource<nusa::PV5Products, MemoryStore>;

constexpr std::int64_t current_revision = 0;

/// Two connected sockets. They outlive the inputs, as making them takes longer than a request.
struct Connection {
  Connection() {
    server.bind("inproc://fuzz");
    client.connect("inproc://fuzz");
  }

  zmq::context_t context{0};
  zmq::socket_t server{context, zmq::socket_type::pair};
  zmq::socket_t client{context, zmq::socket_type::pair};
};

/// A server without its threads.
class Service {
 public:
  Service() {
    routes_.add(std::make_shared<ResourceRoute>(
        "products", "get,put,post,del", "/products", products_, Public,
        ResourceRoute::Download | ResourceRoute::ReplyHeaders));
  }

  void ask(std::string_view request) {
    static Connection connection;
    connection.client.send(zmq::buffer(request));
    dispatcher_.handle_request_reply(connection.server);

    zmq::message_t reply;
    require(connection.client.recv(reply).has_value(), "every request is answered");
    require(factory_->make_message(reply.data(), reply.size()) != nullptr, "a reply parses");
    require(!products_->exists(current_revision) || products_->get(),
            "what was stored can be read");
    if (const auto message = factory_->make_message(request.data(), request.size())) {
      std::ignore = Request(message).to_string();
    }
  }

 private:
  const std::shared_ptr<MessageFactory> factory_ = make_message_factory();
  const std::shared_ptr<Products> products_ =
      std::make_shared<Products>("/tmp/products", nullptr, nullptr, nullptr);
  const ServerMetrics metrics_{0, true};
  RouteList routes_{nullptr, metrics_.provider, [] {}};
  RemoteCalls calls_{metrics_.provider};
  Dispatcher dispatcher_{nullptr, factory_, metrics_, routes_,
                         [this](Message& call) { calls_.run(call); }};
};

void run(std::string_view input) {
  const google::protobuf::LogSilencer silencer;
  Service service;
  for (const auto request : messages_in(input)) service.ask(request);
}

Headers headers(std::initializer_list<std::pair<std::string_view, std::string>> entries) {
  auto headers = tansy::make_dictionary();
  for (const auto& [name, value] : entries) headers->set(std::string(name), value);
  return headers;
}

std::string input_of(std::initializer_list<std::shared_ptr<Message>> requests) {
  Inputs frames;
  for (const auto& request : requests) frames.push_back(request->SerializeAsString());
  return fuzz::input_of(frames);
}

Inputs seeds() {
  const auto make = make_message_factory();
  const auto ttl = default_timeout();
  const std::string json = R"({"products": [{"enabled": true}]})";
  const auto chunk = [&](const std::string& number, const std::string& text) {
    return make->make_put(
        "/products?format=json", text,
        headers({{chunked_transfer_header, "key"}, {chunk_number_header, number}}), ttl);
  };
  const auto call = std::make_shared<Message>();
  call->mutable_call()->mutable_select()->set_method_number(1);
  return {
      input_of({make->make_post("/products", json, nullptr, ttl),
                make->make_get("/products?reply_hdr.name=a%20b",
                               headers({{"Accept", "text/*;q=0.5, application/json"}}), ttl),
                make->make_head("/products", nullptr, ttl),
                make->make_del("/products", headers({{if_match_header, "*"}}), ttl)}),
      input_of({make->make_put("/products", "\x0a\x02\x08\x01",
                               headers({{"Content-Type", "application/x-protobuf"}}), ttl),
                make->make_get("/products", headers({{"If-None-Match", "tag"}}), ttl)}),
      input_of({make->make_put("/products?reply_hdr.name=%FF", json, nullptr, ttl)}),
      input_of({chunk("0", json), chunk("1", "")}),
      input_of({make->make_get("/", nullptr, ttl), call}),
  };
}

}  // namespace

const Target messaging{run, seeds};

}  // namespace fuzz
