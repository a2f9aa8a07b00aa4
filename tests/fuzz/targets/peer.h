#pragma once

#include <pv5controller/clock.h>
#include <pv5controller/ports/comm_option.h>
#include <sim/device.h>
#include <tansy/unique_fd.h>

#include <atomic>
#include <deque>
#include <functional>
#include <string>
#include <string_view>

namespace google::protobuf {
class Message;
}

namespace fuzz {

/// Puts a protocol's framing and checksums around a message, which a fuzzer would seldom guess.
using Framing = std::function<std::string(std::string_view)>;

/// A message that begins with this character goes on the line without its framing.
constexpr char unframed = '=';

/// The framing of modules and drivers, for a message of an address, a tag and the payload.
[[nodiscard]] std::string sign_frame(std::string_view message);

/// The far end of a port, and the device code's time while it lives. It needs no thread: whenever
/// the controller has written something and waits, it sends its next message.
class Peer : public pv5controller::TimeSource {
 public:
  Peer(std::string_view input, Framing framing);
  /// Lets a simulated device answer, to make a seed of what it says.
  explicit Peer(sim::Device& device);
  Peer(const Peer&) = delete;
  Peer& operator=(const Peer&) = delete;
  ~Peer() override;

  /// Sends the next message unasked. False when none is left.
  bool speak();

  /// Whether the controller's last wait found nothing to read.
  [[nodiscard]] bool silent() const { return silent_; }
  [[nodiscard]] std::size_t messages_sent() const { return messages_sent_; }
  /// The requests that came when no message was left, each with the bytes read at once.
  [[nodiscard]] const std::vector<sim::Bytes>& unanswered() const { return unanswered_; }
  /// The input that has a peer say what the device has said.
  [[nodiscard]] std::string recording() const;

  pv5controller::Instant now() override;
  void sleep_for(pv5controller::Span span) override { time_ += span; }
  bool sleep_unless_stopped(pv5controller::Span span) override;
  pv5controller::Wait wait_readable(int fd, pv5controller::Span timeout) override;

  pv5controller::comm_option port;
  /// Cleared once a request has found no message left, to cancel what would go on for long.
  std::atomic<bool> talking = true;

 private:
  [[nodiscard]] sim::Bytes take_request();
  void record_answer(const sim::Bytes& request);

  tansy::UniqueFd near_end_;
  tansy::UniqueFd far_end_;
  Framing framing_;
  std::deque<std::string> unsent_;
  sim::Device* device_ = nullptr;
  std::vector<std::string> recording_;
  std::vector<sim::Bytes> unanswered_;
  std::size_t messages_sent_ = 0;
  bool silent_ = false;
  pv5controller::Instant time_;
};

/// Requires that a message which holds a peer's bytes can be sent, stored and read again.
void require_storable(const google::protobuf::Message& message);

}  // namespace fuzz
