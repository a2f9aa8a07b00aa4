#pragma once

#include <gmock/gmock.h>
#include <pylon/defaults.h>
#include <pylon/message_factory.h>
#include <pylon/reply.h>
#include <pylon/request.h>
#include <pylon/subsystem.h>
#include <support/eventually.h>
#include <tansy/dictionary.h>
#include <tansy/provider.h>
#include <test_support/log_capture.h>
#include <test_support/temp_directory.h>

#include <functional>
#include <mutex>
#include <sstream>
#include <thread>
#include <zmq.hpp>

namespace pylon {

using support::eventually;
using test_support::LogCapture;
using test_support::TempDirectory;
using ::testing::ElementsAre;
using ::testing::EndsWith;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;
using ::testing::StartsWith;
using ::testing::StrEq;
using ::testing::ThrowsMessage;

/// For a reply that will come, however loaded the machine is.
inline const auto patient = tansy::Seconds(60);
/// For a reply that will not.
inline const auto brief = tansy::Milliseconds(20);

inline const auto factory = make_message_factory();

inline Headers headers_of(std::initializer_list<std::pair<std::string, std::string>> entries) {
  auto headers = tansy::make_dictionary();
  for (const auto& [key, value] : entries) headers->set(key, value);
  return headers;
}

inline Request put_of(std::string_view path, std::string body, const Headers& headers = nullptr) {
  return Request(factory->make_put(path, std::move(body), headers, default_timeout()));
}

inline Reply reply_of(Status status) { return Reply(factory->make_response(status)); }

/// A counter of the newest provider with that topic.
inline std::int64_t counter(const std::string& topic, const std::string& name) {
  return tansy::find_providers(topic + "[]").back()->counter(name)->get();
}

/// Gives its content, then fails as a broken disk does.
class FailingStream : public std::istream {
 public:
  explicit FailingStream(const std::string& content) : std::istream(nullptr), buffer_(content) {
    rdbuf(&buffer_);
  }

 private:
  struct Buffer : std::stringbuf {
    using std::stringbuf::stringbuf;
    int_type underflow() override { throw std::runtime_error("read error"); }
  } buffer_;
};

/// A server that answers each request with the frames that its script gives; none is silence.
class ScriptedPeer {
 public:
  using Frames = std::vector<std::string>;
  using Script = std::function<Frames(const Request& request, std::size_t index)>;

  ScriptedPeer(const Endpoint& endpoint, Script script) : script_(std::move(script)) {
    socket_.set(zmq::sockopt::linger, 0);
    socket_.set(zmq::sockopt::rcvtimeo, 10);
    socket_.bind(endpoint->to_string());
    thread_ = std::jthread([this](const std::stop_token& stop) {
      while (!stop.stop_requested()) serve_one();
    });
  }

  static Frames answer(const Reply& reply) { return {reply.message()->SerializeAsString()}; }

  [[nodiscard]] std::vector<Request> requests() const {
    const std::lock_guard lock(mutex_);
    return requests_;
  }

 private:
  void serve_one() {
    zmq::message_t sender, delimiter, frame;
    if (!socket_.recv(sender) || !socket_.recv(delimiter) || !socket_.recv(frame)) return;
    const Request request(factory->make_message(frame.data(), frame.size()));
    const auto frames = script_(request, record(request));
    if (frames.empty()) return;
    socket_.send(sender, zmq::send_flags::sndmore);
    socket_.send(delimiter, zmq::send_flags::sndmore);
    for (const auto& part : frames) {
      socket_.send(zmq::buffer(part),
                   &part == &frames.back() ? zmq::send_flags::none : zmq::send_flags::sndmore);
    }
  }

  std::size_t record(const Request& request) {
    const std::lock_guard lock(mutex_);
    requests_.push_back(request);
    return requests_.size() - 1;
  }

  Script script_;
  zmq::context_t context_;
  zmq::socket_t socket_{context_, zmq::socket_type::router};
  mutable std::mutex mutex_;
  std::vector<Request> requests_;
  std::jthread thread_;
};

inline ScriptedPeer::Script always(Status status) {
  return [status](const Request&, std::size_t) { return ScriptedPeer::answer(reply_of(status)); };
}

inline ScriptedPeer::Frames text_answer(std::string text) {
  auto reply = reply_of(Ok);
  reply.set_reply_text(std::move(text));
  return ScriptedPeer::answer(reply);
}

/// A subsystem, and a directory for sockets.
class Messaging : public ::testing::Test {
 protected:
  TempDirectory directory;
  Endpoint endpoint = directory.endpoint("peer");
  LogCapture log;
  std::shared_ptr<tansy::Dictionary> settings = tansy::make_dictionary();
  ZmqSubsystem subsystem{settings};
};

}  // namespace pylon
