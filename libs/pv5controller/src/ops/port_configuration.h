#pragma once

#include <pv5controller/ops/parallel.h>
#include <schema/Network.pb.h>
#include <schema/Nusa.pb.h>

#include "ops/cancel_latch.h"

namespace pv5controller {

/// What one run of the module configuration sends.
struct ConfigurationPlan {
  nusa::PendingModConfiguration pending;
  nusa::Frames frames;
  nusa::Dimming dimming;
  bool readdress = false;
};

/// Configures every module that the plan has behind the port, whose record already holds the plan's
/// networks. `skipped` when there was nothing to configure, and after a cancel.
Outcome pv5_send_pending_mod_configs(const Devices& devices, comm_option& port,
                                     const ConfigurationPlan& plan, CancelLatch& cancel);

}  // namespace pv5controller
