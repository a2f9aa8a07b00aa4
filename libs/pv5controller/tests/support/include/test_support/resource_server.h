#pragma once

#include <pylon/reply.h>
#include <pylon/request.h>
#include <pylon/serdes.h>
#include <pylon/subsystem.h>

#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace zmq {
class socket_t;
}

namespace pv5controller::test {

/// Serves resources from memory on the controller's own socket, so it needs the sandbox. It brings
/// the process's messaging subsystem. A resource that was never set is answered with 404, and a
/// write whose If-Match is out of date with 412.
class ResourceServer {
 public:
  /// Runs on the server's thread and may call the server. What it throws fails the request: a
  /// `pylon::MessageException` with its status, anything else with 500.
  using Hook = std::function<void()>;

  ResourceServer();

  /// The message need not be of the resource's type, which makes it unreadable.
  void set(const std::string& path, const google::protobuf::Message& content);
  void erase(const std::string& path);

  template <typename T>
  [[nodiscard]] std::optional<T> get(const std::string& path) const {
    const std::string json = entry(path).json;
    if (json.empty()) return std::nullopt;
    T content;
    pylon::from_json(json, content, tansy::TraceLevel::error, pylon::IgnoreUnknownFields::Reject);
    return content;
  }

  /// Calls the hook on each read, after the body has been taken.
  void on_read(const std::string& path, Hook hook);
  /// Calls the hook on each write, before it is checked and stored.
  void on_write(const std::string& path, Hook hook);
  /// Calls the hook after each write that was stored, before it is answered.
  void on_stored(const std::string& path, Hook hook);

 private:
  struct Entry {
    std::string json;
    int revision = 0;
    Hook on_read;
    Hook on_write;
    Hook on_stored;
  };

  [[nodiscard]] Entry entry(const std::string& path) const;
  void serve(zmq::socket_t& socket, const std::stop_token& stop);
  void answer(const pylon::Request& request, pylon::Reply& reply);
  void read(const std::string& path, pylon::Reply& reply);
  void write(const pylon::Request& request, pylon::Reply& reply);

  pylon::ZmqSubsystem messaging_{nullptr};
  mutable std::mutex mutex_;
  std::map<std::string, Entry> entries_;
  std::jthread thread_;
};

}  // namespace pv5controller::test
