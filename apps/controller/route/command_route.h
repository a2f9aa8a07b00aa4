#pragma once

#include <pylon/routes/proto_route.h>

#include <string>

namespace nusa {

/// A public route at one fixed path.
template <typename T>
class CommandRoute : public pylon::ProtoRoute<T> {
 protected:
  CommandRoute(const std::string& name, const std::string& methods, const char* path)
      : pylon::ProtoRoute<T>(name, methods, pylon::RoutePattern(path), pylon::Public) {}
};

}  // namespace nusa
