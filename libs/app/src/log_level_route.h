#pragma once

#include <pylon/route.h>

/// PUT "/log/level" with {"level":"debug"} sets the process's log level.
class LogLevelRoute : public pylon::Route {
 public:
  LogLevelRoute() : Route("log_level", "put", pylon::RoutePattern("/log/level"), pylon::Public) {}

  void put(pylon::Context& context) override;
};
