// The routes that tell the controller's state. None changes a resource.
#pragma once

#include <pv5controller/log/error_reporter.h>
#include <schema/Network.pb.h>

#include "button/button_input.h"
#include "route/command_route.h"

namespace nusa {

class AppStateRoute : public CommandRoute<AppStates> {
 public:
  explicit AppStateRoute(std::shared_ptr<ErrorReporter> error_reporter)
      : CommandRoute("app_state", "get", "/app_state"),
        error_reporter_(std::move(error_reporter)) {}

 private:
  void get_proto(pylon::Context& context, AppStates& reply) const override;

  std::shared_ptr<ErrorReporter> error_reporter_;
};

class PingRoute : public CommandRoute<BaseMsg> {
 public:
  PingRoute() : CommandRoute("ping", "get", "/ping") {}

 private:
  void get_proto(pylon::Context& context, BaseMsg& reply) const override;
};

/// Writes the description into the log file, with the value as its level.
class LogToFileRoute : public CommandRoute<BaseMsg> {
 public:
  LogToFileRoute() : CommandRoute("log_to_file", "put", "/log_to_file") {}

 private:
  void put_proto(pylon::Context& context, const BaseMsg& request) override;
};

/// Also publishes the report, which is empty until the front panel has started.
class NetworkStatusRoute : public CommandRoute<NetworkStatusReport> {
 public:
  NetworkStatusRoute() : CommandRoute("network_status", "get", "/network_status") {}

 private:
  void get_proto(pylon::Context& context, NetworkStatusReport& reply) const override;
};

/// Also publishes the price status.
class NetworkPriceUpdateStatus : public CommandRoute<BaseMsg> {
 public:
  NetworkPriceUpdateStatus()
      : CommandRoute("network_price_update_status", "get", "/network_price_update_status") {}

 private:
  void get_proto(pylon::Context& context, BaseMsg& reply) const override;
};

/// Tells whether the access point is open; a put of "reset_ap_open_timer" has it secured.
class APStatus : public CommandRoute<BaseMsg> {
 public:
  explicit APStatus(std::shared_ptr<ButtonInput> button_input)
      : CommandRoute("ap_status", "get,put", "/ap_status"),
        button_input_(std::move(button_input)) {}

 private:
  void get_proto(pylon::Context& context, BaseMsg& reply) const override;
  void put_proto(pylon::Context& context, const BaseMsg& request) override;

  std::shared_ptr<ButtonInput> button_input_;
};

}  // namespace nusa
