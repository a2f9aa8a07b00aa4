#include <pv5controller/panel/key_buffer.h>

namespace pv5controller {

void KeyBuffer::push(KeyPress press) {
  const std::lock_guard lock(mutex_);
  if (presses_.size() < capacity) {
    presses_.push_back(press);
  } else if (press.forced) {
    presses_.back() = press;
  }
}

void KeyBuffer::put_back(KeyPress press) {
  const std::lock_guard lock(mutex_);
  presses_.push_front(press);
}

std::optional<KeyPress> KeyBuffer::peek() const {
  const std::lock_guard lock(mutex_);
  return presses_.empty() ? std::nullopt : std::optional(presses_.front());
}

void KeyBuffer::pop() {
  const std::lock_guard lock(mutex_);
  if (!presses_.empty()) presses_.pop_front();
}

}  // namespace pv5controller
