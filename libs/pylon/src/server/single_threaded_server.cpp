#include <tansy/log.h>

#include <mutex>

#include "server/listener.h"
#include "server/server_core.h"

namespace pylon::pylon_internal {
namespace {

class SingleThreadedServer final : public Server {
 public:
  explicit SingleThreadedServer(const ServerSetup& setup)
      : core_(setup, 1, [this](Message& call) { handle_method_call(call); }),
        thread_(core_.control, core_.metrics.provider,
                [this] { Listener(core_, Listener::Role::everything).listen(); }) {
    if (!core_.wait_until_listening()) {
      tansy::log_warn(core_.metrics.provider, tansy::here(), handshake_failed_text);
    }
  }

  void suppress_add_remote_call_warning() override { core_.calls.suppress_warning(); }

  bool add(const std::shared_ptr<Route>& route) override {
    const std::lock_guard lock(mutex_);
    return core_.routes.add(route);
  }

  void add(std::uint32_t method_number, const RemoteCall& call) override {
    const std::lock_guard lock(mutex_);
    core_.calls.add(method_number, call);
  }

  void del(const std::string& route_name) override {
    const std::lock_guard lock(mutex_);
    core_.routes.del(route_name);
  }

  void del(std::uint32_t method_number) override {
    const std::lock_guard lock(mutex_);
    core_.calls.del(method_number);
  }

  void clear() override {
    const std::lock_guard lock(mutex_);
    core_.calls.clear();
    core_.routes.clear();
  }

 private:
  void handle_method_call(Message& call) {
    const std::lock_guard lock(mutex_);
    core_.calls.run(call);
  }

  // Changes from other threads wait for a running remote call; the call itself may make them.
  std::recursive_mutex mutex_;
  ServerCore core_;
  ControlledThread thread_;
};

}  // namespace

std::shared_ptr<Server> make_single_threaded_server(const ServerSetup& setup) {
  return std::make_shared<SingleThreadedServer>(setup);
}

}  // namespace pylon::pylon_internal
