#pragma once

#include <chrono>

namespace pv5controller {

/// How long the front panel waits before it looks again for a PV3 network that is missing.
constexpr std::chrono::seconds mismatch_recheck_delay{10};

}  // namespace pv5controller
