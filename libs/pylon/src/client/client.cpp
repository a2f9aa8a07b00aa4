#include <pylon/client.h>
#include <pylon/subsystem.h>

#include <atomic>
#include <utility>

#include "client/exchange.h"
#include "client/transfer.h"

namespace pylon {
namespace {

using pylon_internal::Transfer;

class ClientImpl final : public Client {
 public:
  ClientImpl(const std::shared_ptr<zmq::context_t>& context, const Endpoint& endpoint,
             unsigned int retries, const std::shared_ptr<MessageFactory>& factory,
             std::stop_token stop)
      : exchange_(context, endpoint, retries, factory, "zmq.client", instance++, std::move(stop)) {}

  [[nodiscard]] Endpoint url() const override { return exchange_.endpoint(); }

  std::shared_ptr<const Reply> head(std::string_view path, const Headers& headers,
                                    const tansy::Duration& timeout) const override {
    return exchange_.run(*factory().make_head(path, headers, timeout), timeout);
  }

  std::shared_ptr<const Reply> get(std::string_view path, const Headers& headers,
                                   const tansy::Duration& timeout) const override {
    return exchange_.run(*factory().make_get(path, headers, timeout), timeout);
  }

  std::shared_ptr<const Reply> put(std::string_view path, std::string body, const Headers& headers,
                                   const tansy::Duration& timeout) override {
    return exchange_.run(*factory().make_put(path, std::move(body), headers, timeout), timeout);
  }

  std::shared_ptr<const Reply> post(std::string_view path, std::string body, const Headers& headers,
                                    const tansy::Duration& timeout) override {
    return exchange_.run(*factory().make_post(path, std::move(body), headers, timeout), timeout);
  }

  std::shared_ptr<const Reply> del(std::string_view path, const Headers& headers,
                                   const tansy::Duration& timeout) override {
    return exchange_.run(*factory().make_del(path, headers, timeout), timeout);
  }

  std::shared_ptr<const Reply> send(const Request& request,
                                    const tansy::Duration& timeout) override {
    if (!request.message()) return pylon_internal::status_reply(factory(), BadRequest);
    return exchange_.run(*request.message(), timeout);
  }

  std::shared_ptr<const Reply> get(std::string_view path, std::ostream& out, const Headers& headers,
                                   const tansy::Duration& timeout) const override {
    return Transfer(exchange_, path, headers, timeout).download(out);
  }

  std::shared_ptr<const Reply> put(std::string_view path, std::istream& in, const Headers& headers,
                                   const tansy::Duration& timeout) override {
    return Transfer(exchange_, path, headers, timeout).upload(&MessageFactory::make_put, in);
  }

  std::shared_ptr<const Reply> post(std::string_view path, std::istream& in, const Headers& headers,
                                    const tansy::Duration& timeout) override {
    return Transfer(exchange_, path, headers, timeout).upload(&MessageFactory::make_post, in);
  }

 private:
  [[nodiscard]] const MessageFactory& factory() const { return exchange_.factory(); }

  static inline std::atomic<int> instance = 0;

  mutable pylon_internal::Exchange exchange_;
};

}  // namespace

std::shared_ptr<Client> make_client(const Endpoint& endpoint, unsigned int retries,
                                    const std::shared_ptr<MessageFactory>& factory,
                                    std::stop_token stop) {
  const auto subsystem = ZmqSubsystem::shares_for("make_client");
  if (!subsystem) return nullptr;
  return std::make_shared<ClientImpl>(subsystem->context, endpoint, retries, factory,
                                      std::move(stop));
}

std::shared_ptr<Client> make_client(const std::filesystem::path& path, unsigned int retries,
                                    const std::shared_ptr<MessageFactory>& factory) {
  const auto endpoint = pylon_internal::ipc_endpoint(path, "ipc client");
  return endpoint ? make_client(endpoint, retries, factory) : nullptr;
}

std::shared_ptr<Client> make_client(unsigned int retries,
                                    const std::shared_ptr<MessageFactory>& factory) {
  const auto subsystem = ZmqSubsystem::shares_for("make_client");
  return subsystem ? make_client(relay_zmq_sock(subsystem->settings), retries, factory) : nullptr;
}

}  // namespace pylon
