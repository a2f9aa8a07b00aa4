// What the status reads of the operator and of the periodic poll both do about a silent module.
#pragma once

#include <pv5controller/ports/comm_option.h>
#include <pv5controller/tree/sign_tree.h>

namespace pv5controller {

/// The rest of the extended status stays, as the last that is known.
void mark_comm_error(nusa::Module& module);

void log_module_failure(const comm_option& port, const TreePlace& display,
                        const nusa::Module& module);
void log_display_failure(const comm_option& port, const TreePlace& display);

}  // namespace pv5controller
