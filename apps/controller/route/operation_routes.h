// The routes that start, steer or cancel an operation. Each only hands its request to the engine,
// which reports the outcome later, as events. A command word that is not known is ignored.
#pragma once

#include <pv5controller/log/error_reporter.h>
#include <pylon/publisher.h>
#include <schema/Network.pb.h>

#include "route/command_route.h"

namespace nusa {

/// A put starts a test, which the engine then reads back with a get.
class RunTestRoute : public CommandRoute<BaseMsg> {
 public:
  RunTestRoute() : CommandRoute("run_test", "get,put", "/run_test") {}

 private:
  void get_proto(pylon::Context& context, BaseMsg& reply) const override;
  void put_proto(pylon::Context& context, const BaseMsg& request) override;

  std::string test_type_;
  std::int32_t test_subtype_ = 0;
};

/// A get starts detection, and a put of "cancel" ends it.
class DetectDisplaysRoute : public CommandRoute<BaseMsg> {
 public:
  DetectDisplaysRoute(std::shared_ptr<ErrorReporter> error_reporter,
                      std::shared_ptr<pylon::Publisher> publisher)
      : CommandRoute("detect_displays", "get,put", "/detect_displays"),
        error_reporter_(std::move(error_reporter)),
        publisher_(std::move(publisher)) {}

 private:
  void get_proto(pylon::Context& context, BaseMsg& reply) const override;
  void put_proto(pylon::Context& context, const BaseMsg& request) override;

  std::shared_ptr<ErrorReporter> error_reporter_;
  std::shared_ptr<pylon::Publisher> publisher_;
};

/// Takes "configure" and "cancel".
class ConfigureNetworkRoute : public CommandRoute<BaseMsg> {
 public:
  ConfigureNetworkRoute(std::shared_ptr<ErrorReporter> error_reporter,
                        std::shared_ptr<pylon::Publisher> publisher)
      : CommandRoute("configure_network", "put", "/configure_network"),
        error_reporter_(std::move(error_reporter)),
        publisher_(std::move(publisher)) {}

 private:
  void put_proto(pylon::Context& context, const BaseMsg& request) override;

  std::shared_ptr<ErrorReporter> error_reporter_;
  std::shared_ptr<pylon::Publisher> publisher_;
};

/// Takes "upload" and "cancel".
class BootloadDisplaysRoute : public CommandRoute<BaseMsg> {
 public:
  BootloadDisplaysRoute() : CommandRoute("bootload_displays", "put", "/bootload_displays") {}

 private:
  void put_proto(pylon::Context& context, const BaseMsg& request) override;
};

/// Takes "upload", with the path of the file as the description, and "cancel".
class UploadFontFileRoute : public CommandRoute<BaseMsg> {
 public:
  UploadFontFileRoute() : CommandRoute("upload_font_file", "put", "/upload_font_file") {}

 private:
  void put_proto(pylon::Context& context, const BaseMsg& request) override;
};

class RunDisplayTPatRoute : public CommandRoute<DisplayTPat> {
 public:
  RunDisplayTPatRoute() : CommandRoute("run_display_tpat", "put", "/run_display_tpat") {}

 private:
  void put_proto(pylon::Context& context, const DisplayTPat& request) override;
};

class CalibrateModRoute : public CommandRoute<ModCalMsg> {
 public:
  CalibrateModRoute() : CommandRoute("calibrate_mod", "put", "/calibrate_mod") {}

 private:
  void put_proto(pylon::Context& context, const ModCalMsg& request) override;
};

class ResetDisplaysRoute : public CommandRoute<Err> {
 public:
  ResetDisplaysRoute() : CommandRoute("reset_displays", "get", "/reset_displays") {}

 private:
  void get_proto(pylon::Context& context, Err& reply) const override;
};

/// The command is the UUID of the display to read, or "CANCEL-MOD-STATUS".
class ModStatusRoute : public CommandRoute<BaseMsg> {
 public:
  ModStatusRoute() : CommandRoute("mod_status", "put", "/mod_status") {}

 private:
  void put_proto(pylon::Context& context, const BaseMsg& request) override;
};

/// Gives up on a price update that is being retried.
class StopRetriesRoute : public CommandRoute<Err> {
 public:
  StopRetriesRoute() : CommandRoute("stop_retries", "put", "/stop_retries") {}

 private:
  void put_proto(pylon::Context& context, const Err& request) override;
};

/// Answers 400 for a name that would break out of its radio command.
class RenameRadioRoute : public CommandRoute<RenameRadio> {
 public:
  RenameRadioRoute() : CommandRoute("rename_radio", "put", "/rename_radio") {}

 private:
  void put_proto(pylon::Context& context, const RenameRadio& request) override;
};

/// A get only asks for the settings to be read. A put checks the name as a rename does.
class ClientRadioConfigRoute : public CommandRoute<ClientRadioConfigMsg> {
 public:
  ClientRadioConfigRoute()
      : CommandRoute("client_radio_config", "get,put", "/client_radio_config") {}

 private:
  void get_proto(pylon::Context& context, ClientRadioConfigMsg& reply) const override;
  void put_proto(pylon::Context& context, const ClientRadioConfigMsg& request) override;
};

/// Sends a display its frame mapping.
class DisplayConfigRoute : public CommandRoute<DisplayConfigMsg> {
 public:
  DisplayConfigRoute() : CommandRoute("display_config", "put", "/display_config") {}

 private:
  void put_proto(pylon::Context& context, const DisplayConfigMsg& request) override;
  bool ignore_unknown_fields() const override { return true; }
};

}  // namespace nusa
