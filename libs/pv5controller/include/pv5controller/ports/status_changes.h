#pragma once

#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace nusa {
enum StatusCodes : int;
}

namespace pv5controller {

/// The UUIDs of nodes of the sign tree, each with its new status, oldest first.
using StatusChanges = std::vector<std::pair<std::string, nusa::StatusCodes>>;

/// Collects status changes from any thread until the network status takes them.
class StatusChangeList {
 public:
  void add(const std::string& uuid, nusa::StatusCodes status) {
    const std::lock_guard lock(mutex_);
    changes_.emplace_back(uuid, status);
  }

  /// The changes added since the last call.
  [[nodiscard]] StatusChanges take() {
    const std::lock_guard lock(mutex_);
    return std::exchange(changes_, {});
  }

 private:
  std::mutex mutex_;
  StatusChanges changes_;
};

}  // namespace pv5controller
