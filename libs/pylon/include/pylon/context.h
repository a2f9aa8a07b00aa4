#pragma once

#include <pylon/reply.h>
#include <pylon/request.h>
#include <tansy/dictionary.h>

#include <cstdint>
#include <memory>

namespace pylon {

/// What a route handler receives for one request.
struct Context {
  Request request{};
  Reply reply{};
  /// Path variables, query values and headers. Null until a route has accepted the request.
  std::shared_ptr<tansy::Dictionary> params{};
  /// The serving process.
  std::int32_t pid = 0;
};

}  // namespace pylon
