#pragma once

#include <pylon/publisher.h>

#include <atomic>
#include <mutex>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace pv5controller::test {

/// Keeps the events that are published through it. Any thread may use it.
class RecordingPublisher : public pylon::Publisher {
 public:
  using Result = std::shared_ptr<const pylon::Reply>;

  /// The events of one topic, oldest first.
  template <typename Event>
  [[nodiscard]] std::vector<Event> events(std::string_view topic) const {
    std::vector<Event> events;
    for (const std::string& body : bodies(topic)) {
      if (!events.emplace_back().ParseFromString(body))
        throw std::runtime_error("unreadable event");
    }
    return events;
  }

  /// The descriptions of a topic's `nusa::Err` events.
  [[nodiscard]] std::vector<std::string> reports(std::string_view topic) const;

  void clear();

  /// While it is set, publishing throws.
  std::atomic<bool> broken = false;

  pylon::Endpoint url() const override { return nullptr; }
  Result put(std::string_view path, std::string body, const pylon::Headers&) override;
  Result put(std::string_view, std::istream&, const pylon::Headers&) override { return nullptr; }
  Result del(std::string_view, const pylon::Headers&) override { return nullptr; }
  Result send(const pylon::Request&) override { return nullptr; }

 private:
  struct Entry {
    std::string topic;
    std::string body;
  };

  [[nodiscard]] std::vector<std::string> bodies(std::string_view topic) const;

  mutable std::mutex mutex_;
  std::vector<Entry> entries_;
};

}  // namespace pv5controller::test
