#pragma once

#include <memory>

namespace pylon {
class Publisher;
}

namespace pv5controller {

/// The codes of an addressing event besides the modules' own states, 1 to 4.
namespace addressing_code {
constexpr int failed = -1;
constexpr int started = 0;
constexpr int module_read = 41;
}  // namespace addressing_code

constexpr int unknown_count = -1;

void publish_addressing(const std::shared_ptr<pylon::Publisher>& publisher, int code,
                        int modules = unknown_count, int displays = unknown_count);

}  // namespace pv5controller
