#pragma once

#include <cstdint>
#include <memory>

namespace pylon::pylon_internal {

/// The source of the process id with which messages are stamped.
class PidFinder {
 public:
  virtual ~PidFinder() = default;
  [[nodiscard]] virtual std::int32_t my_pid() const = 0;
};

/// A finder that asks the operating system.
std::shared_ptr<PidFinder> make_pid_finder();

}  // namespace pylon::pylon_internal
