#include <pv5controller/clock.h>
#include <pv5controller/log/log.h>
#include <pylon/routes/jobs_route.h>
#include <pylon/routes/resource_route.h>
#include <pylon/server.h>
#include <tansy/paths.h>
#include <tansy/uri.h>

#include "application.h"
#include "panel/devices.h"
#include "resource/loading.h"
#include "route/operation_routes.h"
#include "route/status_routes.h"
#include "route/tree_routes.h"

using namespace nusa;

namespace {

/// What is published before the user interface has connected again is lost to it.
constexpr std::chrono::milliseconds time_to_subscribe{250};

constexpr char erasable[] = "get,put,del";
constexpr char permanent[] = "get,put";

std::shared_ptr<pylon::Publisher> bind_publisher() {
  std::filesystem::create_directory(tansy::paths::event_dir);
  return pylon::make_publisher(tansy::make_uri(tansy::paths::event_endpoint),
                               pylon::default_timeout(), pylon::default_retries(), nullptr,
                               pylon::make_message_factory());
}

template <typename Route, typename... Arguments>
void add(pylon::Server& server, const Arguments&... arguments) {
  server.add(std::make_shared<Route>(arguments...));
}

void serve(pylon::Server& server, const std::string& name,
           const std::shared_ptr<pylon::ResourceBase>& resource, const char* methods = erasable) {
  add<pylon::ResourceRoute>(server, name, methods, "/" + name, resource);
}

/// For a resource that only its route holds.
template <typename Resource>
void load_and_serve(pylon::Server& server, const std::string& name,
                    const char* methods = erasable) {
  serve(server, name, load_resource<Resource>(name), methods);
}

void refuse_empty_format_file() {
  std::error_code error;
  if (std::filesystem::file_size(tansy::paths::format_file, error) != 0) return;
  std::filesystem::remove(tansy::paths::format_file, error);
  throw std::runtime_error(
      tansy::trace_error(tansy::here(), "Empty format file, deleting file and restarting"));
}

}  // namespace

void NusaApplication::init_zmq_routes(const std::shared_ptr<pylon::Server>& server) {
  button_input_ = make_button_input(panel::gpio);
  publisher_ = bind_publisher();
  init_pv5_logging(publisher_);
  pv5controller::sleep_unless_stopped(time_to_subscribe);

  add<pylon::JobsRoute>(*server, schedule_);
  add_resource_routes(*server);
  add_command_routes(*server);
}

void NusaApplication::add_resource_routes(pylon::Server& server) {
  serve(server, "pos", pos_);
  load_and_serve<WifiResource>(server, "wifi");
  serve(server, "dimming", dimming_);
  serve(server, "format", format_);
  refuse_empty_format_file();
  load_and_serve<ProductMappingPV3Resource>(server, "pv3_products");
  serve(server, "pv5_products", pv5_products_);
  serve(server, "frames", frames_);
  serve(server, "font", font_);
  add<pylon::ResourceRoute>(server, "mod_config", erasable, "/mods_configured", mods_configured_);
  serve(server, "mods_available", mods_available_);
  serve(server, "pending_mod_configuration", pending_mod_configuration_);
  load_and_serve<ModsAvailableResource>(server, "get_status");
  load_and_serve<CashCreditMsgResource>(server, "cash_credit_messages");
  load_and_serve<CabinetAssemblyConfigurationResource>(server, "cabinet_assembly_configurations");
  load_and_serve<HwIdGroupsResource>(server, "hw_id_groups");
  load_and_serve<AppSettingsResource>(server, "app_settings", permanent);
  load_and_serve<XPBRConfigurationResource>(server, "xpbr_configuration", permanent);
}

void NusaApplication::add_command_routes(pylon::Server& server) {
  add<ModsConfiguredUpdateExtStatusRoute>(server, mods_configured_);
  add<RunTestRoute>(server);
  add<RunDisplayTPatRoute>(server);
  add<CalibrateModRoute>(server);
  add<LogToFileRoute>(server);
  add<DetectDisplaysRoute>(server, error_reporter_, publisher_);
  add<BootloadDisplaysRoute>(server);
  add<ModStatusRoute>(server);
  add<NetworkStatusRoute>(server);
  add<AppStateRoute>(server, error_reporter_);
  add<ResetDisplaysRoute>(server);
  add<StopRetriesRoute>(server);
  add<DisplayConfigRoute>(server);
  add<ConfigureNetworkRoute>(server, error_reporter_, publisher_);
  add<ClientRadioConfigRoute>(server);
  add<PingRoute>(server);
  add<ModifyModsConfiguredRoute>(server, mods_configured_);
  add<ModifyModsAvailableRoute>(server, mods_available_);
  add<NetworkPriceUpdateStatus>(server);
  add<UploadFontFileRoute>(server);
  add<APStatus>(server, button_input_);
  add<RenameRadioRoute>(server);
  add<BlankCommandRoute>(server, mods_configured_);
  add<SetBlankAllRoute>(server, mods_configured_);
}
