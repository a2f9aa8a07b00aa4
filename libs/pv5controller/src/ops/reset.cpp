#include <pv5controller/log/error_reporter.h>
#include <pv5controller/modules/r3700_manager.h>
#include <pv5controller/ops/transmit_op_manager.h>
#include <pv5controller/radio/pv5_radio.h>

namespace pv5controller {

void TransmitOpManager::pv5_global_reset_all_ports() {
  devices_.reporter().set_state(nusa::GlobalResetAllNetworks);
  run_parallel_transmit_op(ports, true, [this](comm_option& port) {
    return done_if(pv5_global_reset_all_networks(port));
  });
  flag_status_list_refresh();
  clear_op(GlobalReset);
  devices_.reporter().clear_state(nusa::GlobalResetAllNetworks);
}

bool TransmitOpManager::pv5_global_reset_all_networks(comm_option& port) {
  if (port.is_pv3()) return true;
  if (port.is_radio()) devices_.radio().set_global_broadcast(port);
  return devices_.modules().pv5_global_reset(port) == exchange_code::ok;
}

}  // namespace pv5controller
