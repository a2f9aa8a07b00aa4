#pragma once

#include <pv5controller/ops/devices.h>

#include "ops/cancel_latch.h"
#include "ops/upload_file.h"

namespace pv5controller {

/// Sends the file to every module of the network that a current-generation port has selected, and
/// returns them to their normal display however it ends. False after a failure or a cancel.
[[nodiscard]] bool bootload_network(const Devices& devices, comm_option& port,
                                    const UploadFile& file, CancelLatch& cancel);

}  // namespace pv5controller
