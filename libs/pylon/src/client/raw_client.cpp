#include <pylon/raw_client.h>
#include <pylon/subsystem.h>

#include <atomic>

#include "client/exchange.h"

namespace pylon {
namespace {

class RawClientImpl final : public RawClient {
 public:
  RawClientImpl(const std::shared_ptr<zmq::context_t>& context, const Endpoint& endpoint,
                unsigned int retries, const std::shared_ptr<MessageFactory>& factory)
      : exchange_(context, endpoint, retries, factory, "zmq.raw_client", instance++) {}

  [[nodiscard]] Endpoint url() const override { return exchange_.endpoint(); }

  Status visit(Message& message, const tansy::Duration& timeout) override {
    const auto reply = exchange_.run(message, timeout);
    if (reply->good()) message = *reply->message();
    return reply->status();
  }

 private:
  static inline std::atomic<int> instance = 0;

  pylon_internal::Exchange exchange_;
};

}  // namespace

std::shared_ptr<RawClient> make_raw_client(const Endpoint& endpoint, unsigned int retries,
                                           const std::shared_ptr<MessageFactory>& factory) {
  const auto subsystem = ZmqSubsystem::shares_for("make_raw_client");
  if (!subsystem) return nullptr;
  return std::make_shared<RawClientImpl>(subsystem->context, endpoint, retries, factory);
}

std::shared_ptr<RawClient> make_raw_client(const std::filesystem::path& path, unsigned int retries,
                                           const std::shared_ptr<MessageFactory>& factory) {
  const auto endpoint = pylon_internal::ipc_endpoint(path, "raw ipc client");
  return endpoint ? make_raw_client(endpoint, retries, factory) : nullptr;
}

}  // namespace pylon
