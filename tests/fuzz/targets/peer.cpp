#include "targets/peer.h"

#include <pylon/serdes.h>
#include <r3700/payload.h>
#include <sys/socket.h>
#include <tansy/files.h>
#include <unistd.h>

#include <array>
#include <memory>
#include <system_error>

#include "targets/target.h"

namespace fuzz {
namespace {

using namespace pv5controller;
using namespace std::chrono_literals;

// A USB port is not asked for its line status, which a socket does not have.
constexpr char usb_designation[] = "1.3:00";

constexpr Span time_of_a_reading = 10us;
// Long enough for most time-outs to end with the first poll that finds nothing.
constexpr Span time_of_a_silence = 5s;

constexpr std::size_t address_and_tag = 2;

/// Keeps the first frame that a device sends, as a message for `sign_frame`.
struct AnswerWire : sim::Wire {
  void send(sim::Bytes bytes, std::chrono::milliseconds) override {
    for (const std::uint8_t byte : bytes) {
      const auto frame = scanner.feed(byte);
      if (!frame || !message.empty()) continue;
      message = tansy::slurp(std::array{frame->address, frame->tag}) + tansy::slurp(frame->payload);
    }
  }
  void babble(std::weak_ptr<void>) override {}
  void unplug() override {}
  speed_t speed() const override { return B19200; }

  sim::FrameScanner scanner;
  std::string message;
};

}  // namespace

std::string sign_frame(std::string_view message) {
  if (message.size() < address_and_tag) return "";
  return tansy::slurp(sim::encode(
      {.address = static_cast<std::uint8_t>(message[0]),
       .tag = static_cast<std::uint8_t>(message[1]),
       .payload = sim::to_bytes(message.substr(address_and_tag, r3700::max_payload_size))}));
}

Peer::Peer(std::string_view input, Framing framing) : framing_(std::move(framing)) {
  std::array<int, 2> ends{};
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, ends.data()) != 0) {
    throw std::system_error(errno, std::generic_category(), "socketpair");
  }
  near_end_ = tansy::UniqueFd(ends[0]);
  far_end_ = tansy::UniqueFd(ends[1]);
  port = comm_option(near_end_.get(), usb_designation);
  for (const auto message : messages_in(input)) unsent_.emplace_back(message);
  set_time_source(this);
}

Peer::Peer(sim::Device& device) : Peer("", sign_frame) {
  unsent_.clear();
  device_ = &device;
}

Peer::~Peer() { set_time_source(nullptr); }

bool Peer::speak() {
  talking = !unsent_.empty();
  if (!talking) return false;
  const std::string& message = unsent_.front();
  const std::string bytes = message.starts_with(unframed) ? message.substr(1) : framing_(message);
  if (::write(far_end_.get(), bytes.data(), bytes.size()) > 0) ++messages_sent_;
  unsent_.pop_front();
  return true;
}

std::string Peer::recording() const { return input_of(recording_); }

Instant Peer::now() { return time_ += time_of_a_reading; }

bool Peer::sleep_unless_stopped(Span span) {
  sleep_for(span);
  return true;
}

Wait Peer::wait_readable(int fd, Span timeout) {
  if (const sim::Bytes request = take_request(); !request.empty()) {
    if (device_) record_answer(request);
    if (!speak()) unanswered_.push_back(request);
  }
  char byte = 0;
  silent_ = recv(fd, &byte, 1, MSG_PEEK) < 1;
  if (!silent_) return Wait::readable;
  sleep_for(std::max(timeout, time_of_a_silence));
  return Wait::timed_out;
}

sim::Bytes Peer::take_request() {
  sim::Bytes request;
  std::array<std::uint8_t, 1024> piece;
  for (ssize_t count = 0; (count = ::read(far_end_.get(), piece.data(), piece.size())) > 0;) {
    request.insert(request.end(), piece.begin(), piece.begin() + count);
  }
  return request;
}

void Peer::record_answer(const sim::Bytes& request) {
  const sim::Lock lock = sim::settle();
  AnswerWire wire;
  device_->receive(request, wire);
  recording_.push_back(wire.message);
  unsent_.push_back(wire.message);
}

void require_storable(const google::protobuf::Message& message) {
  constexpr auto level = tansy::TraceLevel::error;
  const std::unique_ptr<google::protobuf::Message> copy(message.New());
  pylon::from_binary(pylon::to_binary(message, level), *copy, level);
  pylon::from_json(pylon::to_json(message, level), *copy, level,
                   pylon::IgnoreUnknownFields::Reject);
}

}  // namespace fuzz
