#include <pv5controller/events.h>
#include <pv5controller/log/error_reporter.h>
#include <pv5controller/resource_paths.h>

#include <algorithm>

#include "ops/resource_edit.h"
#include "status/network_status_impl.h"

namespace nusa {
namespace {

using namespace pv5controller;

bool is_error(StatusCodes status) {
  return status != unused && status != ok && status != command_blank;
}

std::list<std::string> last_first(const std::vector<ConstTreePlace>& places) {
  std::list<std::string> uuids;
  for (const ConstTreePlace& place : places) uuids.push_front(uuid_of(*place.node));
  return uuids;
}

}  // namespace

std::shared_ptr<NetworkStatus> make_network_status(std::shared_ptr<pylon::Publisher> publisher,
                                                   std::shared_ptr<ErrorReporter> error_reporter,
                                                   std::shared_ptr<IStatusSource> engine) {
  return std::make_shared<NetworkStatusImpl>(std::move(publisher), std::move(error_reporter),
                                             std::move(engine));
}

NetworkStatusImpl::NetworkStatusImpl(std::shared_ptr<pylon::Publisher> publisher,
                                     std::shared_ptr<ErrorReporter> error_reporter,
                                     std::shared_ptr<IStatusSource> engine)
    : publisher_(std::move(publisher)),
      error_reporter_(std::move(error_reporter)),
      engine_(std::move(engine)) {}

void NetworkStatusImpl::check_for_node_errors() {
  const std::lock_guard lock(mutex_);
  if (std::ranges::any_of(node_statuses_, is_error, &Statuses::value_type::second)) {
    error_reporter_->set_error(ErrorCode::ModStatusError);
  } else {
    error_reporter_->clear_error(ErrorCode::ModStatusError);
  }
}

StatusCodes NetworkStatusImpl::get_status(const std::string& uuid) {
  const std::lock_guard lock(mutex_);
  return node_statuses_.try_emplace(uuid, unused).first->second;
}

NetworkStatus::Statuses NetworkStatusImpl::get_all_statuses() {
  const std::lock_guard lock(mutex_);
  return node_statuses_;
}

void NetworkStatusImpl::set_status(const std::string& uuid, StatusCodes status) {
  set_status_from_list({{uuid, status}});
}

void NetworkStatusImpl::set_status_from_list(const StatusChanges& changes) {
  merge(changes, node_statuses_);
}

void NetworkStatusImpl::merge(const StatusChanges& changes, Statuses& into) {
  if (changes.empty()) return;
  const std::lock_guard lock(mutex_);
  for (const auto& [uuid, status] : changes) {
    into[uuid] = status;
    note_price_failure(status);
  }
  send_snapshot();
}

void NetworkStatusImpl::note_price_failure(StatusCodes status) {
  if (status == price_update_failure) prices_updated_ = false;
}

StatusCodes NetworkStatusImpl::get_price_sync_status(const std::string& uuid) {
  const std::lock_guard lock(mutex_);
  const auto found = price_sync_statuses_.find(uuid);
  return found == price_sync_statuses_.end() ? unused : found->second;
}

NetworkStatus::Statuses NetworkStatusImpl::get_all_price_sync_statuses() {
  const std::lock_guard lock(mutex_);
  return price_sync_statuses_;
}

void NetworkStatusImpl::set_price_sync_status(const std::string& uuid, StatusCodes status) {
  const std::lock_guard lock(mutex_);
  price_sync_statuses_[uuid] = status;
  note_price_failure(status);
}

void NetworkStatusImpl::set_network_price_lifecycle(StatusCodes lifecycle) {
  const std::lock_guard lock(mutex_);
  change_lifecycle(lifecycle);
}

void NetworkStatusImpl::set_and_publish_price_lifecycle(StatusCodes lifecycle) {
  const std::lock_guard lock(mutex_);
  change_lifecycle(lifecycle);
  send_price_status();
}

// Only an update of the whole network can show that every node has the prices again. One that
// failed may have failed on a port that records no node, such as a PV3 network skipped or found
// late, so its end says as much as a node's failure.
void NetworkStatusImpl::change_lifecycle(StatusCodes lifecycle) {
  price_lifecycle_ = lifecycle;
  if (lifecycle == price_update_ok) prices_updated_ = true;
  if (lifecycle == price_update_failure) prices_updated_ = false;
}

void NetworkStatusImpl::publish_price_status() {
  const std::lock_guard lock(mutex_);
  send_price_status();
}

void NetworkStatusImpl::update_ui() {
  const std::lock_guard lock(mutex_);
  send_snapshot();
}

void NetworkStatusImpl::send_snapshot() const {
  NetworkStatusReport report;
  report.mutable_status_packet()->insert(node_statuses_.begin(), node_statuses_.end());
  publish_event(publisher_, topic::network_status, report);
  send_price_status();
}

void NetworkStatusImpl::send_price_status() const {
  BaseMsg message;
  message.set_status(prices_updated_);
  message.set_value(price_lifecycle_);
  publish_event(publisher_, topic::network_price_status, message);
}

void NetworkStatusImpl::drain_accumulated_status() {
  merge(engine_->get_accumulated_status(), node_statuses_);
  merge(engine_->get_accumulated_price_sync(), price_sync_statuses_);
  if (const auto lifecycle = engine_->take_price_lifecycle()) {
    set_and_publish_price_lifecycle(*lifecycle);
  }
}

void NetworkStatusImpl::forget_nodes_outside(const ModsConfigured& tree) {
  const auto uuids = get_all_uuids(tree);
  const std::lock_guard lock(mutex_);
  for (auto node = node_statuses_.begin(); node != node_statuses_.end();) {
    if (std::ranges::find(uuids, node->first) != uuids.end()) {
      ++node;
    } else {
      price_sync_statuses_.erase(node->first);
      node = node_statuses_.erase(node);
    }
  }
}

// Works on a copy, because the server's workers may be waiting for the mutex.
void NetworkStatusImpl::write_to_disk() {
  ModsConfigured tree;
  edit_resource(resource_path::mods_configured, tree, [&] {
    for (const auto& [uuid, status] : get_all_statuses()) update_mod_status(uuid, status, &tree);
  });
}

bool NetworkStatusImpl::update_mod_status(const std::string& uuid, StatusCodes status,
                                          ModsConfigured* tree) {
  const auto place = find_place(walk_tree(*tree->mutable_modsconfigured()), uuid);
  if (place) set_status_of(*place->node, status);
  return place.has_value();
}

std::list<std::string> NetworkStatusImpl::get_mod_uuids(const ModsConfigured* tree) {
  return last_first(modules_in(tree->modsconfigured()));
}

std::list<std::string> NetworkStatusImpl::get_disp_uuids(const ModsConfigured* tree) {
  return last_first(displays_in(tree->modsconfigured()));
}

std::list<std::string> NetworkStatusImpl::get_all_uuids(const ModsConfigured& tree) {
  return last_first(walk_tree(tree.modsconfigured()));
}

}  // namespace nusa
