#include <tansy/log.h>

#include <optional>

#include "server/listener.h"
#include "server/server_core.h"
#include "server/worker_pool.h"

namespace pylon::pylon_internal {
namespace {

constexpr std::uint64_t min_workers = 2;

class MultiThreadedServer final : public Server {
 public:
  MultiThreadedServer(const ServerSetup& setup, std::uint64_t workers)
      : core_(setup, setup.pubsub_uri ? 2 : 1, [this](Message& call) { core_.calls.run(call); }),
        pool_(core_.context, core_.front, pool_options(workers)) {
    if (core_.pubsub_uri) {
      pubsub_thread_.emplace(core_.control, core_.metrics.provider,
                             [this] { Listener(core_, Listener::Role::publications).listen(); });
    }
    if (!core_.wait_until_listening()) {
      tansy::log_error(core_.metrics.provider, tansy::here(), handshake_failed_text);
    }
  }

  void suppress_add_remote_call_warning() override { core_.calls.suppress_warning(); }
  bool add(const std::shared_ptr<Route>& route) override { return core_.routes.add(route); }
  void add(std::uint32_t method_number, const RemoteCall& call) override {
    core_.calls.add(method_number, call);
  }
  void del(const std::string& route_name) override { core_.routes.del(route_name); }
  void del(std::uint32_t method_number) override { core_.calls.del(method_number); }

  void clear() override {
    core_.routes.clear();
    core_.calls.clear();
  }

 private:
  WorkerPool::Options pool_options(std::uint64_t workers) {
    return {
        .workers = workers,
        .thread_name = "router thread",
        .provider = core_.metrics.provider,
        .errors = core_.metrics.err,
        .serve = [this](zmq::socket_t& socket) { core_.dispatcher.handle_request_reply(socket); },
        .on_listening = [this] { core_.handshake.report_listening(); },
    };
  }

  ServerCore core_;
  std::optional<ControlledThread> pubsub_thread_;
  WorkerPool pool_;
};

}  // namespace

std::shared_ptr<Server> make_multi_threaded_server(const ServerSetup& setup,
                                                   std::uint64_t workers) {
  if (workers < min_workers) {
    tansy::log_error(tansy::here(), "cannot make_server, invalid number of workers specified");
    return nullptr;
  }
  return std::make_shared<MultiThreadedServer>(setup, workers);
}

}  // namespace pylon::pylon_internal
