#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <pv5controller/ports/serial_comm.h>
#include <sim/echo_device.h>
#include <sim/seam.h>
#include <support/scope_guard.h>
#include <sys/ioctl.h>
#include <test_support/simulated_port.h>
#include <test_support/test_clock.h>
#include <test_support/test_gpio.h>

#include <numeric>

namespace pv5controller {
namespace {

using namespace std::chrono_literals;
using testing::ElementsAre;

class SerialLine : public testing::Test {
 protected:
  sim::Bytes read_for(std::chrono::milliseconds time) {
    sim::Bytes bytes;
    while (serial.wait_for_data(fd, time) == 1) {
      std::array<std::uint8_t, 64> buffer;
      const ssize_t count = serial.read_bytes(fd, buffer.data(), buffer.size());
      if (count <= 0) break;
      bytes.insert(bytes.end(), buffer.begin(), buffer.begin() + count);
    }
    return bytes;
  }

  test::TestClock clock;
  test::TestGpio gpio;
  sim::EchoDevice device;
  test::SimulatedPort link{device};
  const int fd = link.port.get_fd();
  SerialComm serial;
  const sim::Bytes request = sim::encode({.address = 1, .tag = 4, .payload = {99, 0}});
};

TEST_F(SerialLine, CarriesEveryByteUnchangedAndWithoutEcho) {
  sim::Frame frame{.address = 0xFF, .payload = sim::Bytes(255)};
  std::iota(frame.payload.begin(), frame.payload.end(), 0);
  const sim::Bytes bytes = sim::encode(frame);
  serial.write_bytes(fd, bytes.data(), bytes.size());
  EXPECT_EQ(read_for(1s), bytes);
  EXPECT_THAT(device.frames(), ElementsAre(frame));
  EXPECT_EQ(link.line.speed(), B19200);
}

TEST_F(SerialLine, HasTwoStopBitsOnlyOnRequest) {
  for (const int stop_flag : {2, 1}) {
    ASSERT_EQ(initPort(fd, B9600, 0, 1, stop_flag, false), 0);
    termios settings{};
    tcgetattr(fd, &settings);
    EXPECT_EQ((settings.c_cflag & CSTOPB) != 0, stop_flag == 2);
  }
}

TEST_F(SerialLine, OnlyAUsbPortReportsOnItsSetUp) {
  EXPECT_EQ(initPort(-1, B19200, 0, 1, false), 0);
  EXPECT_EQ(initPort(fd, B19200, 0, 1, true), 1);
  EXPECT_EQ(sim::seam::modem_lines(), TIOCM_RTS);

  sim::seam::set_modem_lines_broken(true);
  SCOPE_EXIT { sim::seam::set_modem_lines_broken(false); };
  EXPECT_EQ(initPort(fd, B19200, 0, 1, true), -1);
}

TEST_F(SerialLine, WaitsForInputUntilTheTimeOut) {
  device.inject({.kind = sim::FaultKind::delayed, .delay = 700ms});
  serial.write_bytes(fd, request.data(), request.size());
  int calls = 0;
  EXPECT_EQ(wait_to_receive(fd, 0.5s, [&] { ++calls; }), 0);
  EXPECT_EQ(wait_to_receive(fd, 0.5s, [&] { ++calls; }), 1);
  EXPECT_EQ(wait_to_receive(-1, 0.5s, [&] { ++calls; }), -1);
  EXPECT_EQ(calls, 1);
}

TEST_F(SerialLine, WaitsForTheTransmitterExceptOnUsb) {
  EXPECT_EQ(serial.wait_for_tx_empty(link.port, 100), 0);
  sim::seam::set_transmitter_busy(true);
  SCOPE_EXIT { sim::seam::set_transmitter_busy(false); };
  EXPECT_EQ(serial.wait_for_tx_empty(link.port, 100), 1);
  EXPECT_EQ(serial.wait_for_tx_empty(comm_option(fd, "1.3:00"), 100), 0);
  link.line.unplug();
  EXPECT_EQ(serial.wait_for_tx_empty(link.port, 100), -1);
}

TEST_F(SerialLine, AGenericSendDropsOldInputAndTurnsOnlyItsOwnTransceiver) {
  link.line.send(sim::to_bytes("stale"));
  EnqueueGenTx(request, link.port, gpio);
  EXPECT_EQ(read_for(1s), request);
  set_transmit_state(comm_option(fd, "1.3:00"), true, gpio);
  set_transmit_state(comm_option(fd, sign_port_b), true, gpio);
  for (const int pin : {10, 11}) EXPECT_THAT(gpio.history(pin), ElementsAre(true, false));
  for (const int pin : {6, 7}) EXPECT_THAT(gpio.history(pin), ElementsAre(true));
}

}  // namespace
}  // namespace pv5controller
