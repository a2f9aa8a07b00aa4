#pragma once

#include <pv5controller/ports/gpio.h>

// The tests drive the UART pins as plain GPIO, so no port may be in use meanwhile. Each gives the
// pins back to their UART and leaves the transceivers listening, whatever its result.
namespace pv5controller {

/// True when each sign port hears the other.
[[nodiscard]] bool Do485CrossLoopback(IGpioInterface& gpio);
/// True when the first sign port hears itself.
[[nodiscard]] bool Do485AInternalLoopback(IGpioInterface& gpio);
/// True when the second sign port hears itself.
[[nodiscard]] bool Do485BInternalLoopback(IGpioInterface& gpio);
/// True when the RS-232 port hears itself.
[[nodiscard]] bool Do232Loopback(IGpioInterface& gpio);

}  // namespace pv5controller
