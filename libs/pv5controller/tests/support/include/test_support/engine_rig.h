#pragma once

#include <pv5controller/events.h>
#include <pv5controller/ops/transmit_op_manager.h>
#include <pv5controller/radio/pv3_radio.h>
#include <pv5controller/radio/pv5_radio.h>
#include <pv5controller/resource_paths.h>
#include <pv5controller/tree/sign_tree.h>
#include <sim/driver_network.h>
#include <sim/line.h>
#include <sim/module_chain.h>
#include <sim/radio_modem.h>
#include <test_support/manager_rig.h>
#include <test_support/resource_server.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace pv5controller::test {

/// The operation engine on a simulated sign, with the resources behind a server. It needs the
/// sandbox. Display n of each network shows price line n.
///
///     485A    "wired"    displays "wired-1" to "wired-3", with 2, 2 and 1 modules
///     485B    "server"   client `north_uuid`: "north-1", with 2 modules
///                        client `south_uuid`: "south-1" and "south-2", with 1 each
///     1.3:00  "legacy"   PV3 drivers "legacy-1" and "legacy-2", on /dev/ttyUSB0
///
/// The modules of "wired-1" are "wired-1-1" and "wired-1-2", and so on.
struct EngineRig : ManagerRig {
  static constexpr char north_uuid[] = "0013A20041000001";
  static constexpr char south_uuid[] = "0013A20041000002";
  static constexpr char usb_port[] = "1.3:00";

  /// The ports are open and the settings stored, but nothing is configured.
  EngineRig();
  ~EngineRig();

  /// Detects the sign and makes it the configured, available and pending tree. Leaves no pending
  /// operation, event, log line, status change or device record behind.
  void install_sign();

  [[nodiscard]] nusa::ModsConfigured configured() const;
  [[nodiscard]] nusa::PV5Products products() const;

  /// Changes the configured tree, and gives the ports its networks.
  void edit_configured(const std::function<void(nusa::ModsConfigured&)>& edit);

  /// Each converts the products and requests a price update, as the controller's callbacks do.
  /// There are always twelve products; those beyond `prices` cost 1.009.
  void store_prices(const std::vector<std::string>& prices);
  void store_products(const nusa::PV5Products& products);
  void store_tenths(const std::string& name);

  void run_one();

  /// Runs operations until none is pending and returns how many calls that took; 50 at most.
  int run_all();

  /// Calls the action once, during the first wait for a reply at which the condition holds.
  void during_operation(std::function<bool()> condition, std::function<void()> action);

  [[nodiscard]] bool has_error(nusa::ErrorCode code) const;
  [[nodiscard]] nusa::Err last_report(const char* topic) const;

  /// How many log lines hold the text.
  [[nodiscard]] int logged(std::string_view text) const;

  /// The latest status of each node that has changed since the last call.
  [[nodiscard]] std::map<std::string, nusa::StatusCodes> take_statuses();

  sim::ModuleChain wired{{2, 2, 1}};
  sim::ModuleChain north{{2}};
  sim::ModuleChain south{{1, 1}};
  sim::RadioModem modem;
  sim::DriverNetwork drivers{2};
  sim::Line line_a{wired};
  sim::Line line_b{modem};
  sim::Line usb_line{drivers};

  std::shared_ptr<PV5RadioInterface> radio = std::make_shared<PV5RadioInterface>();
  std::shared_ptr<PV3RadioInterface> legacy_radio = std::make_shared<PV3RadioInterface>();
  PosConfig_s pos_config;
  PosPriceUpdate_s pos_update;
  OffsetTable offsets{};
  std::shared_ptr<TransmitOpManager> engine = std::make_shared<TransmitOpManager>();

  std::atomic<TenthsFormat> tenths = TenthsFormat::nine_tenths;

  /// Last, so that its hooks end before what they use.
  ResourceServer resources;

 private:
  void store_settings();
  void push_products();
};

}  // namespace pv5controller::test
