#include <pv5controller/log/port_log.h>
#include <pv5controller/modules/r3700_manager.h>
#include <pv5controller/ops/transmit_op_manager.h>
#include <pv5controller/resource_paths.h>
#include <pv5controller/util/nonvol.h>

#include <algorithm>

#include "modules/timing.h"
#include "ops/guarded.h"
#include "ops/port_list.h"
#include "ops/settings.h"

namespace pv5controller {
namespace {

/// Matches the requests for a display. One without a UUID cannot be told from any other.
auto is_for(const nusa::Display& display) {
  return [&display](const auto& request) {
    return !display.uuid().empty() && request.display.uuid() == display.uuid();
  };
}

void give_up(const Devices& devices, const nusa::Display& display) {
  nusa::log_error("Unable to send the frame mapping of display " + display.uuid() +
                  "...aborting for this display");
  report_comm_outcome(devices, Outcome::failed);
}

}  // namespace

bool TransmitOpManager::update_display_frame_mapping(const nusa::Display& display,
                                                     const std::string& client_uuid) {
  const std::lock_guard lock(request_mutex_);
  const auto waiting = std::ranges::find_if(mapping_requests_, is_for(display));
  if (waiting == mapping_requests_.end()) {
    mapping_requests_.push_back({display, client_uuid});
  } else {
    *waiting = {display, client_uuid};
    if (waiting == mapping_requests_.begin()) unstarted_requests_ |= SendProductId;
  }
  set_op(SendProductId);
  return true;
}

void TransmitOpManager::pv5_send_product_id_single() {
  const auto request = take_mapping_request();
  if (!request) return;
  const bool served = guarded("Content mapping", [&] { return serve_mapping_request(*request); });
  const bool again = !served && may_try_again(SendProductId);
  finish_mapping_request(again);
  if (!served && !again) give_up(devices_, request->display);
}

std::optional<TransmitOpManager::MappingRequest> TransmitOpManager::take_mapping_request() {
  const std::lock_guard lock(request_mutex_);
  mark_started(SendProductId);
  if (!mapping_requests_.empty()) return mapping_requests_.front();
  clear_op(SendProductId);
  return std::nullopt;
}

void TransmitOpManager::finish_mapping_request(bool try_again) {
  const std::lock_guard lock(request_mutex_);
  const bool replaced_meanwhile = (unstarted_requests_ & SendProductId) != 0;
  if (try_again || replaced_meanwhile) return;
  mapping_requests_.pop_front();
  failed_tries_.erase(SendProductId);
  if (mapping_requests_.empty()) clear_op(SendProductId);
}

bool TransmitOpManager::serve_mapping_request(const MappingRequest& request) {
  const auto frames = try_pull_from_nonvol<nusa::Frames>(resource_path::frames);
  if (!frames) return false;
  comm_option* port = find_port_of_client(ports, request.client_uuid);
  if (port == nullptr) {
    nusa::log_error("Comm port for client " + request.client_uuid +
                    " not found...aborting for this display");
    return true;
  }
  const auto selection =
      devices_.select_client(*port, request.client_uuid, Devices::destination_aborts);
  if (selection == Selection::selected) send_mapping(*port, request.display, *frames);
  if (selection == Selection::impossible) give_up(devices_, request.display);
  return selection != Selection::failed;
}

void TransmitOpManager::send_mapping(comm_option& port, const nusa::Display& display,
                                     const nusa::Frames& frames) {
  R3700Manager& modules = devices_.modules();
  if (!port.is_pv3()) modules.pv5_set_passthrough(port, 0, 0, true, true);
  if (modules.pv5_send_frames(port, display.frameselect_size(), display.subtype(),
                              frames.frames_size(), display) != 0) {
    nusa::pv5_log(tansy::TraceLevel::debug, "Error on Product ID set...aborting for this display",
                  port);
    report_comm_outcome(devices_, Outcome::failed);
  }
  if (port.is_pv3()) {
    // A driver shows what it is sent, so it needs its prices again; the wait lets the mappings of
    // the other displays come first.
    reset_batch_price_send_timer();
    set_op(UpdatePrices);
    return;
  }
  modules.pv5_set_passthrough(port, 0, 0, true, true);
  modules.idle_for(settle_time);
  modules.pv5_set_passthrough_w_option(port, 0, 0, 1, true, true);
  modules.idle_for(settle_time);
}

}  // namespace pv5controller
