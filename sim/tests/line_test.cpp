#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sim/echo_device.h>
#include <sim/line.h>

namespace sim {
namespace {

class SimulatedLine : public testing::Test {
 protected:
  SimulatedLine() {
    termios settings{};
    tcgetattr(port.get(), &settings);
    cfmakeraw(&settings);
    tcsetattr(port.get(), TCSANOW, &settings);
  }

  void send(const Frame& frame) {
    const Bytes bytes = encode(frame);
    ASSERT_EQ(write(port.get(), bytes.data(), bytes.size()), std::ssize(bytes));
  }

  /// The next good frame, or nothing when the line has gone or stays silent.
  std::optional<Frame> next_frame() {
    constexpr int deadline_ms = 60'000;
    FrameScanner scanner;
    pollfd watched{port.get(), POLLIN, 0};
    std::uint8_t byte = 0;
    while (poll(&watched, 1, deadline_ms) > 0 && read(port.get(), &byte, 1) == 1) {
      if (auto frame = scanner.feed(byte)) return frame;
    }
    return std::nullopt;
  }

  EchoDevice device;
  Line line{device};
  tansy::UniqueFd port = line.open_port();
  const Frame request{1, 0x34, {99, 1, 2, 3}};
  const Frame marker{2, 0x04, {98}};
};

TEST_F(SimulatedLine, EachFaultLeavesItsMarkOnTheReply) {
  const Frame crossed{1, 0x34, {0x7E, 1, 2, 3}};
  Frame padded = request;
  padded.payload.resize(255);
  const std::pair<FaultKind, std::vector<Frame>> cases[] = {
      {FaultKind::silence, {}},
      {FaultKind::bad_checksum, {}},
      {FaultKind::refusal, {Frame{1, 0x32, {99, 1, 2, 3}}}},
      {FaultKind::wrong_command, {crossed}},
      {FaultKind::crossed_reply, {crossed, request}},
      {FaultKind::short_payload, {Frame{1, 0x34, {99, 1}}}},
      {FaultKind::long_payload, {padded}},
      {FaultKind::stray_bytes, {request}},
      {FaultKind::split, {request}},
      {FaultKind::delayed, {request}},
  };
  for (const auto& [kind, replies] : cases) {
    device.inject({.kind = kind, .count = 1});
    send(request);
    send(marker);
    for (const Frame& reply : replies) EXPECT_EQ(next_frame(), reply);
    EXPECT_EQ(next_frame(), marker);
  }
}

TEST_F(SimulatedLine, AFaultStrikesOnlyTheRequestsItNames) {
  device.inject({.kind = FaultKind::unplug, .command = 99, .address = 1, .skip = 1});
  for (const Frame& frame : {Frame{1, 4, {98}}, Frame{2, 4, {99}}, request}) {
    send(frame);
    EXPECT_EQ(next_frame(), frame);
  }
  send(request);
  EXPECT_EQ(next_frame(), std::nullopt);
  EXPECT_THAT(device.frames(99), testing::SizeIs(3));
}

}  // namespace
}  // namespace sim
