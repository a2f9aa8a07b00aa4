#pragma once

#include <memory>
#include <utility>

namespace pv5controller {

/// Replaces an interface unless the new one is empty.
template <typename Interface>
bool store_interface(std::shared_ptr<Interface>& member, std::shared_ptr<Interface> interface) {
  if (!interface) return false;
  member = std::move(interface);
  return true;
}

}  // namespace pv5controller
