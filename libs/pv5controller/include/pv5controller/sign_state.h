#pragma once

#include <mutex>

namespace pv5controller {

using SignStateLock = std::unique_lock<std::recursive_mutex>;

/// Takes the one lock over the POS records, the offsets, both price tables, the sign's dimming
/// configuration and the EEPROM image. A thread that holds it may take it again.
///
/// Copy under it and work on the copy. Never hold it across a send, a sleep, a key wait or a
/// request to the controller's own server, whose change callbacks take it on another thread.
[[nodiscard]] SignStateLock lock_sign_state();

/// A copy of something that the sign state lock guards.
template <typename Record>
[[nodiscard]] Record copy_sign_state(const Record& record) {
  const auto lock = lock_sign_state();
  return record;
}

}  // namespace pv5controller
