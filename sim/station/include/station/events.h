#pragma once

#include <pylon/route.h>

#include <deque>
#include <mutex>
#include <string>

namespace station {

/// Hears what the controller publishes, as the web interface does, and keeps the latest of it.
class Events : public pylon::Route {
 public:
  Events() : Route("events", "put", pylon::RoutePattern(""), pylon::Public) {}

  void put(pylon::Context& context) override;

  /// How many events hold the text in their path or body.
  [[nodiscard]] int count(std::string_view text) const;
  void clear();

 private:
  mutable std::mutex mutex_;
  std::deque<std::string> heard_;
};

}  // namespace station
