#include <fcntl.h>
#include <pv5controller/clock.h>
#include <pv5controller/ports/gpio.h>
#include <sys/mman.h>
#include <tansy/paths.h>

namespace pv5controller {
namespace {

using namespace std::chrono_literals;

constexpr std::size_t block_size = 4096;

// Each of these is the first of two words, for pins 0 to 31 and for the rest.
constexpr int output_set = 7;
constexpr int output_clear = 10;
constexpr int pin_level = 13;
constexpr int pull_clock = 38;

constexpr int pull_control = 37;
constexpr auto pull_settling = 100us;

constexpr int pins_per_word = 32;
constexpr int functions_per_word = 10;
constexpr int function_width = 3;
constexpr std::uint32_t function_mask = 0b111;

int word_of(int first_word, std::uint8_t pin) { return first_word + (pin < pins_per_word ? 0 : 1); }

std::uint32_t bit_of(std::uint8_t pin) { return std::uint32_t{1} << (pin % pins_per_word); }

bool has_pull_resistor(std::uint8_t pin) { return pin <= 27 || pin == 44 || pin == 45; }

}  // namespace

GpioInterface::~GpioInterface() { unmap(); }

int GpioInterface::open_fd() { return ::open(tansy::paths::gpio_device, O_RDWR | O_CLOEXEC); }

void GpioInterface::map(int fd) {
  unmap();
  void* const block = mmap(nullptr, block_size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  if (block != MAP_FAILED) registers_ = static_cast<std::uint32_t*>(block);
}

void GpioInterface::unmap() {
  if (registers_) munmap(registers_, block_size);
  registers_ = nullptr;
}

// Volatile, so that every access reaches the hardware; atomic, as port threads share the words.
std::uint32_t GpioInterface::load(int word) const {
  const volatile std::uint32_t* const registers = registers_;
  return registers ? __atomic_load_n(registers + word, __ATOMIC_RELAXED) : 0;
}

void GpioInterface::store(int word, std::uint32_t value) {
  volatile std::uint32_t* const registers = registers_;
  if (registers) __atomic_store_n(registers + word, value, __ATOMIC_RELAXED);
}

void GpioInterface::direct_clear(std::uint8_t word, std::uint32_t mask) {
  store(word, load(word) & mask);
}

void GpioInterface::direct_set(std::uint8_t word, std::uint32_t bits) {
  store(word, load(word) | bits);
}

int GpioInterface::configure_pull_up_down(std::uint8_t pin, Pull mode) {
  if (!has_pull_resistor(pin)) return 1;
  const int clock = word_of(pull_clock, pin);
  store(pull_control, static_cast<std::uint32_t>(mode));
  sleep_for(pull_settling);
  store(clock, load(clock) | bit_of(pin));
  sleep_for(pull_settling);
  store(pull_control, 0);
  store(clock, load(clock) & ~bit_of(pin));
  return 0;
}

void GpioInterface::set_bits(std::uint8_t pin) { store(word_of(output_set, pin), bit_of(pin)); }

void GpioInterface::clear_bits(std::uint8_t pin) { store(word_of(output_clear, pin), bit_of(pin)); }

bool GpioInterface::read_bit(std::uint8_t pin) {
  return (load(word_of(pin_level, pin)) & bit_of(pin)) != 0;
}

void set_pin_function(IGpioInterface& gpio, std::uint8_t pin, PinFunction function) {
  const auto word = static_cast<std::uint8_t>(pin / functions_per_word);
  const int shift = pin % functions_per_word * function_width;
  gpio.direct_clear(word, ~(function_mask << shift));
  gpio.direct_set(word, static_cast<std::uint32_t>(function) << shift);
}

void configure_pin(IGpioInterface& gpio, std::uint8_t pin, PinFunction function, Pull pull) {
  set_pin_function(gpio, pin, function);
  gpio.configure_pull_up_down(pin, pull);
}

}  // namespace pv5controller
