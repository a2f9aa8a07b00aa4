#include "panel/services.h"

#include <mutex>
#include <utility>

#include "panel/devices.h"

namespace panel {
namespace {

std::mutex mutex;
Services stored;

}  // namespace

Services services() {
  const std::lock_guard lock(mutex);
  return stored;
}

void store_services(Services services) {
  const std::lock_guard lock(mutex);
  std::swap(stored, services);
}

void release_services() {
  engine.release_devices();
  pos_link.release_publisher();
  store_services({});
}

}  // namespace panel
