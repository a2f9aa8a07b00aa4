#pragma once

#include <pv5controller/ops/transmit_op_interface.h>
#include <pv5controller/ports/comm_option.h>
#include <pv5controller/ports/status_changes.h>

#include <optional>
#include <string>

namespace nusa {
class Module;
}

namespace pv5controller {

/// What the network status model needs of the operation engine. Any thread may call it.
class IStatusSource : public ITransmitOpManager {
 public:
  /// Each hands over, once, what was recorded since it was last called.
  [[nodiscard]] virtual StatusChanges get_accumulated_status() = 0;
  [[nodiscard]] virtual StatusChanges get_accumulated_price_sync() = 0;
  [[nodiscard]] virtual std::optional<nusa::StatusCodes> take_price_lifecycle() = 0;

  /// True once a reset or a configuration has changed the network, until it is cleared.
  [[nodiscard]] virtual bool status_list_refresh_needed() = 0;
  virtual void clear_status_list_refresh_flag() = 0;

  /// A copy of the first port that lists the display, as it was when the last operation ended.
  [[nodiscard]] virtual std::optional<comm_option> does_port_exist(
      const std::string& display_uuid) = 0;

  /// Asks for the status of one module on the port with that designation. The module belongs to
  /// the engine until `GetSingleModStatus` is clear again.
  virtual void configure_get_net_status_transmit_ops(nusa::Module* module,
                                                     const std::string& port_num, int network) = 0;

  /// Takes that request back. False while it is being served: ask again until it is true.
  [[nodiscard]] virtual bool withdraw_net_status_request() = 0;

  /// Requests a correction when the display's modules were last seen in another blank state than
  /// the configured one. Reads the configured tree, so a route handler must not call it.
  virtual void verify_display_blanking_status(const std::string& display_uuid) = 0;
};

}  // namespace pv5controller
