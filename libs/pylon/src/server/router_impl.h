#pragma once

#include <pylon/message_factory.h>
#include <pylon/provider_registration.h>
#include <pylon/request.h>
#include <pylon/router.h>
#include <tansy/paths.h>

#include <filesystem>
#include <memory>
#include <stop_token>
#include <zmq.hpp>

#include "server/service_directory.h"
#include "server/sockets.h"
#include "server/worker_pool.h"

namespace pylon {

class RouterImpl final : public Router {
 public:
  /// Throws `zmq::error_t` when there can be no control socket, and Exception when there can be no
  /// inner server.
  RouterImpl(const std::shared_ptr<zmq::context_t>& context,
             const std::shared_ptr<const tansy::Dictionary>& settings, const Endpoints& uris,
             const Endpoint& pubsub_uri, const std::shared_ptr<MessageFactory>& factory,
             const std::filesystem::path& run_directory = tansy::paths::run_dir);
  ~RouterImpl() override { stop_.request_stop(); }

  void suppress_add_remote_call_warning() override { server_->suppress_add_remote_call_warning(); }
  bool add(const std::shared_ptr<Route>& route) override { return server_->add(route); }
  void add(std::uint32_t number, const RemoteCall& call) override { server_->add(number, call); }
  void del(const std::string& route_name) override { server_->del(route_name); }
  void del(std::uint32_t number) override { server_->del(number); }
  void clear() override { server_->clear(); }

 private:
  void serve(zmq::socket_t& socket) const;
  [[nodiscard]] std::shared_ptr<Message> answer(Request& request) const;
  [[nodiscard]] tansy::Duration shorten_ttl(Request& request) const;
  [[nodiscard]] std::shared_ptr<Message> forward(Request& request,
                                                 const pylon_internal::Target& target,
                                                 const tansy::Duration& timeout) const;

  const pylon_internal::ProviderRegistration provider_;
  const std::shared_ptr<MessageFactory> factory_;
  const pylon_internal::ServiceDirectory services_;
  const std::shared_ptr<Server> server_;
  std::stop_source stop_;  // ends the workers' waits for a service's reply
  pylon_internal::Front front_;
  pylon_internal::WorkerPool pool_;
};

}  // namespace pylon
