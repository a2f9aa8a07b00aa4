#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <pv5controller/ports/loopback.h>
#include <pv5controller/ports/pins.h>
#include <tansy/unique_fd.h>
#include <test_support/test_gpio.h>

namespace pv5controller {
namespace {

class GpioRegisters : public testing::Test {
 protected:
  GpioRegisters() { gpio.map(device.get()); }

  std::uint32_t word(int index) {
    std::uint32_t value = 0;
    EXPECT_EQ(pread(device.get(), &value, sizeof value, index * 4), 4);
    return value;
  }

  GpioInterface gpio;
  tansy::UniqueFd device{gpio.open_fd()};
};

TEST_F(GpioRegisters, PinsUseTheWordOfTheirBank) {
  gpio.set_bits(31);
  gpio.set_bits(45);
  gpio.clear_bits(6);
  gpio.clear_bits(32);
  EXPECT_THAT((std::array{word(7), word(8), word(10), word(11)}),
              testing::ElementsAre(1U << 31, 1U << 13, 1U << 6, 1U));

  gpio.direct_set(14, 1U << 8);
  EXPECT_TRUE(gpio.read_bit(40));
  EXPECT_FALSE(gpio.read_bit(8));
}

TEST_F(GpioRegisters, SettingAPinUpLeavesItsNeighboursAlone) {
  gpio.direct_set(4, 0xFFFFFFFF);
  gpio.direct_set(39, 1);
  configure_pin(gpio, 45, PinFunction::output, Pull::up);
  EXPECT_EQ(word(4), ~(0b110U << 15));
  EXPECT_EQ(word(37), 0);
  EXPECT_EQ(word(39), 1);
  EXPECT_EQ(gpio.configure_pull_up_down(30, Pull::up), 1);
}

TEST(Loopback, FailsWithoutTheRegisters) {
  GpioInterface gpio;
  gpio.map(-1);
  for (const auto run :
       {Do485CrossLoopback, Do485AInternalLoopback, Do485BInternalLoopback, Do232Loopback}) {
    EXPECT_FALSE(run(gpio));
  }
}

/// A board whose sign ports are joined by a cable and whose RS-232 port has a loopback plug.
class WiredBoard : public testing::Test {
 protected:
  WiredBoard() {
    for (const Rs485Pins& port : {sign_port_a_pins, sign_port_b_pins}) {
      gpio.wire(port.uart.receive, [this, port] {
        return !gpio.read_bit(port.receiver_disable) &&
               (drives(sign_port_a_pins) || drives(sign_port_b_pins));
      });
    }
    gpio.wire(rs232_pins.receive, [this] { return is_high_output(rs232_pins.transmit); });
  }

  bool is_high_output(std::uint8_t pin) {
    return gpio.function(pin) == PinFunction::output && gpio.read_bit(pin);
  }

  bool drives(const Rs485Pins& port) {
    return gpio.read_bit(port.driver_enable) && is_high_output(port.uart.transmit);
  }

  std::array<bool, 4> results() {
    return {Do485CrossLoopback(gpio), Do485AInternalLoopback(gpio), Do485BInternalLoopback(gpio),
            Do232Loopback(gpio)};
  }

  void TearDown() override {
    for (const int pin : {4, 5, 8, 9, 12, 13})
      EXPECT_EQ(gpio.function(pin), PinFunction::uart) << pin;
    for (const int pin : {6, 7, 10, 11}) EXPECT_FALSE(gpio.read_bit(pin)) << pin;
  }

  test::TestGpio gpio;
};

TEST_F(WiredBoard, PassesEveryLoopback) { EXPECT_THAT(results(), testing::Each(true)); }

TEST_F(WiredBoard, FailsTheLoopbacksOfAStuckPin) {
  gpio.wire(sign_port_b_pins.uart.receive, [] { return false; });
  gpio.wire(rs232_pins.receive, [] { return true; });
  EXPECT_THAT(results(), testing::ElementsAre(false, true, false, false));
}

}  // namespace
}  // namespace pv5controller
