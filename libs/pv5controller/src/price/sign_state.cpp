#include <pv5controller/sign_state.h>

namespace pv5controller {

SignStateLock lock_sign_state() {
  static std::recursive_mutex mutex;
  return SignStateLock(mutex);
}

}  // namespace pv5controller
