#include "ops/module_failure.h"

#include <pv5controller/log/port_log.h>
#include <tansy/text.h>

namespace pv5controller {

void mark_comm_error(nusa::Module& module) {
  module.set_error(true);
  module.set_status(nusa::comm_error);
  module.mutable_extstatus()->set_statusretrieved(false);
}

void log_module_failure(const comm_option& port, const TreePlace& display,
                        const nusa::Module& module) {
  nusa::pv5_log(
      tansy::TraceLevel::error,
      tansy::cat("Error on mod ", module.nodeaddr(), " in display: ", display.display->name()),
      port, display.network_index);
}

void log_display_failure(const comm_option& port, const TreePlace& display) {
  nusa::pv5_log(tansy::TraceLevel::error,
                "Multiple errors on display " + display.display->name() + ", exiting status poll.",
                port, display.network_index);
}

}  // namespace pv5controller
