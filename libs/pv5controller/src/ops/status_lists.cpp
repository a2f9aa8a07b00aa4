#include <pv5controller/log/error_reporter.h>
#include <pv5controller/modules/r3700_manager.h>
#include <pv5controller/ops/transmit_op_manager.h>
#include <pv5controller/radio/pv5_radio.h>

namespace pv5controller {
namespace {

void append(StatusChanges& changes, const StatusChanges& more) {
  changes.insert(changes.end(), more.begin(), more.end());
}

}  // namespace

void TransmitOpManager::log_status_change(const std::string& uuid, nusa::StatusCodes status) {
  status_changes_.add(uuid, status);
}

void TransmitOpManager::log_price_sync_change(const std::string& uuid, nusa::StatusCodes status) {
  price_sync_changes_.add(uuid, status);
}

void TransmitOpManager::log_price_lifecycle(nusa::StatusCodes status) {
  const std::lock_guard lock(status_list_mutex_);
  price_lifecycle_ = status;
}

StatusChanges TransmitOpManager::get_accumulated_status() {
  const std::lock_guard lock(status_list_mutex_);
  StatusChanges changes;
  if (devices_.pv5_radio) append(changes, devices_.pv5_radio->get_status_changes());
  if (devices_.r3700_manager) append(changes, devices_.r3700_manager->get_status_changes());
  append(changes, status_changes_.take());
  return changes;
}

StatusChanges TransmitOpManager::get_accumulated_price_sync() {
  const std::lock_guard lock(status_list_mutex_);
  StatusChanges changes;
  if (devices_.r3700_manager) append(changes, devices_.r3700_manager->get_price_sync_changes());
  append(changes, price_sync_changes_.take());
  return changes;
}

std::optional<nusa::StatusCodes> TransmitOpManager::take_price_lifecycle() {
  const std::lock_guard lock(status_list_mutex_);
  return std::exchange(price_lifecycle_, std::nullopt);
}

void TransmitOpManager::flag_status_list_refresh() { status_list_refresh_ = true; }
bool TransmitOpManager::status_list_refresh_needed() { return status_list_refresh_; }
void TransmitOpManager::clear_status_list_refresh_flag() { status_list_refresh_ = false; }

std::uint8_t TransmitOpManager::Check_for_Network_Mismatch(std::uint8_t count) {
  const bool mismatch = count != devices_.modules().pv3_network_count;
  network_mismatch = mismatch;
  if (mismatch) {
    devices_.reporter().set_error(nusa::ErrorCode::NetworkMismatch);
  } else {
    devices_.reporter().clear_error(nusa::ErrorCode::NetworkMismatch);
  }
  return mismatch ? 1 : 0;
}

}  // namespace pv5controller
