#include <pylon/client.h>
#include <pylon/framing.h>
#include <pylon/path_text.h>
#include <pylon/provider_registration.h>
#include <pylon/publisher.h>
#include <pylon/stats.pb.h>
#include <pylon/subsystem.h>
#include <tansy/log.h>
#include <tansy/provider.h>
#include <tansy/uri.h>
#include <tansy/uuid.h>

#include <atomic>
#include <cerrno>
#include <mutex>
#include <thread>
#include <utility>

#include "client/exchange.h"
#include "control.h"
#include "streams.h"

namespace pylon {
namespace {

constexpr int relay_probes = 11;

// No wait before the first probe; then each wait doubles, and together they fill the time-out.
std::chrono::milliseconds delay_before_probe(int probe, const tansy::Duration& timeout) {
  if (probe == 0) return {};
  using pylon_internal::wait_limit;
  const auto total = wait_limit(timeout).value_or(*wait_limit(default_timeout()));
  return total / (1 << (relay_probes - probe));
}

// Why a message cannot be published; empty when it can.
std::string objection_to(const Message* message) {
  if (!message) return "Unable to put message, nullptr";
  if (!message->has_put() && !message->has_del()) return "Unable to send message, not a put or del";
  const auto& path = pylon_internal::find_head(*message)->path();
  if (path.starts_with('/')) return {};
  const std::string unable = message->has_put() ? "Unable to put message" : "Unable to del message";
  return unable + (path.empty() ? ", missing path" : "; path needs to start with '/'");
}

class PublisherImpl final : public Publisher {
 public:
  PublisherImpl(std::shared_ptr<zmq::context_t> context, Endpoint endpoint,
                std::shared_ptr<MessageFactory> factory)
      : context_(std::move(context)), endpoint_(std::move(endpoint)), factory_(std::move(factory)) {
    socket_.set(zmq::sockopt::linger, pylon_internal::linger_ms);
  }

  void bind() { socket_.bind(endpoint_->to_string()); }

  // A PUB socket drops what it is given until its connection stands, so we probe until the relay
  // has counted one of our messages.
  void connect(const Client& relay, const tansy::Duration& timeout) {
    socket_.connect(endpoint_->to_string());
    for (int probe = 0; probe < relay_probes; ++probe) {
      std::this_thread::sleep_for(delay_before_probe(probe, timeout));
      publish(*factory_->make_put("relay?format=text", "hi", nullptr, timeout));
      if (is_connected(relay, timeout)) {
        connects_->inc();
        return;
      }
    }
    connect_errors_->inc();
    throw Exception(
        tansy::trace_error(provider_.get(), tansy::here(), "failed to connect to the relay"));
  }

  [[nodiscard]] Endpoint url() const override { return endpoint_; }

  std::shared_ptr<const Reply> put(std::string_view path, std::string body,
                                   const Headers& headers) override {
    return send(Request(factory_->make_put(path, std::move(body), headers, default_timeout())));
  }

  std::shared_ptr<const Reply> put(std::string_view path, std::istream& body,
                                   const Headers& headers) override {
    auto data = pylon_internal::read_to_end(body);
    if (!data) return refuse("Unable to put message, failed to read the stream");
    return put(path, std::move(*data), headers);
  }

  std::shared_ptr<const Reply> del(std::string_view path, const Headers& headers) override {
    return send(Request(factory_->make_del(path, headers, default_timeout())));
  }

  std::shared_ptr<const Reply> send(const Request& request) override {
    const auto objection = objection_to(request.message().get());
    if (!objection.empty()) return refuse(objection);
    const bool published = publish(*request.message());
    if (published) sent_->inc();
    return pylon_internal::status_reply(*factory_, published ? Ok : RequestTimeout);
  }

 private:
  std::shared_ptr<const Reply> refuse(std::string_view reason) const {
    tansy::log_error(provider_.get(), tansy::here(), reason);
    return pylon_internal::status_reply(*factory_, BadRequest);
  }

  bool publish(Message& message) {
    auto& head = *pylon_internal::find_mutable_head(message);
    head.mutable_from()->set_tag(identity_);
    // Both frames exist before the first is sent, or a failure would leave the message open and
    // the next event would be joined to it.
    zmq::message_t topic(pylon_internal::to_topic(head.path()));
    auto payload = pylon_internal::to_frame(message);
    if (!payload || !send_frames(topic, *payload)) {
      if (payload)
        tansy::log_error(provider_.get(), tansy::here(), "dropped message", zmq_strerror(EAGAIN));
      tansy::log_error(provider_.get(), tansy::here(), "Failed to send the message");
      errors_->inc();
      return false;
    }
    if (tansy::is_logging_allowed(tansy::TraceLevel::extreme))
      tansy::log_extreme(provider_.get(), tansy::here(), "sent: ", to_string(message));
    return true;
  }

  bool send_frames(zmq::message_t& topic, zmq::message_t& payload) {
    const std::lock_guard lock(send_mutex_);
    return pylon_internal::send_frame(socket_, topic, zmq::send_flags::sndmore) &&
           pylon_internal::send_frame(socket_, payload);
  }

  [[nodiscard]] bool is_connected(const Client& relay, const tansy::Duration& timeout) const {
    const auto stats = relay.get_as<Stats>("/relay/stats", timeout);
    if (!stats) return false;
    for (const auto& stat : stats->stat()) {
      if (stat.id().tag() == identity_) return stat.total_packets() != 0;
    }
    return false;
  }

  static inline std::atomic<int> instance = 0;

  std::shared_ptr<zmq::context_t> context_;
  Endpoint endpoint_;
  std::shared_ptr<MessageFactory> factory_;
  std::string identity_ = tansy::make_uuid().to_string();
  pylon_internal::ProviderRegistration provider_{"zmq.publisher", std::to_string(instance++)};
  std::shared_ptr<tansy::Counter> errors_ = provider_.add_error_counter("err");
  std::shared_ptr<tansy::Counter> sent_ = provider_.add_counter("tx");
  std::shared_ptr<tansy::Counter> connects_ = provider_.add_counter("connect");
  std::shared_ptr<tansy::Counter> connect_errors_ = provider_.add_error_counter("connect_error");
  std::mutex send_mutex_;
  zmq::socket_t socket_{*context_, zmq::socket_type::pub};
};

}  // namespace

std::shared_ptr<Publisher> make_publisher(const Endpoint& uri, const tansy::Duration& timeout,
                                          unsigned int retries, const Endpoint& relay,
                                          const std::shared_ptr<MessageFactory>& factory) {
  const auto subsystem = ZmqSubsystem::shares_for("make_publisher");
  if (!subsystem) return nullptr;
  const auto endpoint = uri ? uri : relay_sub_sock(subsystem->settings);
  const auto relay_endpoint = uri ? relay : relay_zmq_sock(subsystem->settings);

  auto publisher = std::make_shared<PublisherImpl>(subsystem->context, endpoint, factory);
  if (!relay_endpoint) {
    publisher->bind();
    return publisher;
  }
  const auto relay_client = make_client(relay_endpoint, retries, factory);
  if (!relay_client) return nullptr;
  publisher->connect(*relay_client, timeout);
  return publisher;
}

}  // namespace pylon
