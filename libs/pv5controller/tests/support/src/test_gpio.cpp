#include <fcntl.h>
#include <test_support/test_gpio.h>

#include <utility>

namespace pv5controller::test {

void TestGpio::wire(std::uint8_t input, std::function<bool()> level) {
  const std::lock_guard lock(mutex_);
  pins_.at(input).source = std::move(level);
}

void TestGpio::on_drive(std::uint8_t pin, std::function<void(bool)> listener) {
  const std::lock_guard lock(mutex_);
  pins_.at(pin).listener = std::move(listener);
}

std::vector<bool> TestGpio::history(std::uint8_t pin) const {
  const std::lock_guard lock(mutex_);
  return pins_.at(pin).history;
}

PinFunction TestGpio::function(std::uint8_t pin) const {
  const std::lock_guard lock(mutex_);
  return static_cast<PinFunction>(function_select_.at(pin / 10) >> (pin % 10 * 3) & 0b111);
}

Pull TestGpio::pull(std::uint8_t pin) const {
  const std::lock_guard lock(mutex_);
  return pins_.at(pin).pull;
}

int TestGpio::open_fd() { return ::open("/dev/null", O_RDWR | O_CLOEXEC); }

void TestGpio::direct_clear(std::uint8_t word, std::uint32_t mask) {
  const std::lock_guard lock(mutex_);
  function_select_.at(word) &= mask;
}

void TestGpio::direct_set(std::uint8_t word, std::uint32_t bits) {
  const std::lock_guard lock(mutex_);
  function_select_.at(word) |= bits;
}

int TestGpio::configure_pull_up_down(std::uint8_t pin, Pull mode) {
  const std::lock_guard lock(mutex_);
  pins_.at(pin).pull = mode;
  return 0;
}

bool TestGpio::read_bit(std::uint8_t pin) {
  const std::lock_guard lock(mutex_);
  const Pin& state = pins_.at(pin);
  if (state.source) return state.source();
  return !state.history.empty() && state.history.back();
}

void TestGpio::drive(std::uint8_t pin, bool level) {
  const std::lock_guard lock(mutex_);
  Pin& state = pins_.at(pin);
  state.history.push_back(level);
  if (state.listener) state.listener(level);
}

}  // namespace pv5controller::test
