#include "route/status_routes.h"

#include <pv5controller/log/log.h>
#include <pv5controller/status/network_status.h>

#include "panel/services.h"

namespace nusa {

using pylon::Context;

void AppStateRoute::get_proto(Context&, AppStates& reply) const {
  reply = error_reporter_->get_all_states();
}

void PingRoute::get_proto(Context&, BaseMsg& reply) const { reply.set_status(true); }

void LogToFileRoute::put_proto(Context&, const BaseMsg& request) {
  pv5_log_file_route(static_cast<tansy::TraceLevel>(request.value()), request.description());
}

void NetworkStatusRoute::get_proto(Context&, NetworkStatusReport& reply) const {
  const auto model = panel::services().network_status;
  if (!model) return;
  model->update_ui();
  for (const auto& [uuid, status] : model->get_all_statuses()) {
    (*reply.mutable_status_packet())[uuid] = status;
  }
  for (const auto& [uuid, status] : model->get_all_price_sync_statuses()) {
    (*reply.mutable_price_sync_status_packet())[uuid] = status;
  }
  reply.set_network_price_lifecycle(model->get_network_price_lifecycle());
}

void NetworkPriceUpdateStatus::get_proto(Context&, BaseMsg& reply) const {
  const auto model = panel::services().network_status;
  if (!model) return;
  model->publish_price_status();
  reply.set_status(model->get_network_price_update_status());
}

void APStatus::get_proto(Context&, BaseMsg& reply) const {
  reply.set_status(button_input_->is_ap_open());
}

void APStatus::put_proto(Context&, const BaseMsg& request) {
  if (request.command() == "reset_ap_open_timer") button_input_->reset_ap_open_timer();
}

}  // namespace nusa
