#include <pv5controller/clock.h>
#include <r3700/factories.h>
#include <tansy/logger.h>

#include "fixtures.h"

namespace pv5controller::test {
namespace {

class Exchange : public WiredChain {
 protected:
  std::uint8_t ask_status(std::uint8_t retries = 4) {
    return manager->pv5_service_tx_w_retries(port, r3700::create_get_status_packet(1), 1500ms,
                                             retries, &reply, [this] { ++failed_attempts; });
  }

  r3700::r3700_packet reply = r3700::create_identify_packet();
  int failed_attempts = 0;
};

TEST_F(Exchange, EveryFaultEndsWithinTheTimeOutWithItsCode) {
  const std::pair<FaultKind, std::uint8_t> cases[] = {
      {FaultKind::stray_bytes, exchange_code::ok},
      {FaultKind::split, exchange_code::ok},
      {FaultKind::delayed, exchange_code::ok},
      {FaultKind::refusal, exchange_code::refused},
      {FaultKind::wrong_command, exchange_code::wrong_reply},
      {FaultKind::silence, exchange_code::no_reply},
      {FaultKind::bad_checksum, exchange_code::no_reply},
      {FaultKind::noise, exchange_code::no_reply},
      {FaultKind::unplug, exchange_code::no_reply},
  };
  for (const auto& [kind, code] : cases) {
    SCOPED_TRACE(static_cast<int>(kind));
    chain.clear_faults();
    chain.clear_record();
    chain.inject({.kind = kind});
    const auto start = now();
    EXPECT_EQ(ask_status(), code);
    EXPECT_LT(now() - start, 1600ms);
    EXPECT_THAT(chain.frames(), SizeIs(1));
    if (code == exchange_code::ok) {
      EXPECT_THAT(reply.payload->serialize(), SizeIs(136));
    }
  }
}

TEST_F(Exchange, OnlyARadioPortTriesAgain) {
  port.set_radio(true);
  chain.inject({.kind = FaultKind::silence, .count = 2});
  EXPECT_EQ(ask_status(), exchange_code::ok);
  EXPECT_EQ(failed_attempts, 2);

  chain.inject({.kind = FaultKind::silence});
  EXPECT_EQ(ask_status(), exchange_code::no_reply);
  EXPECT_THAT(chain.frames(), SizeIs(3 + 4));
  EXPECT_EQ(reply.payload, nullptr);
  EXPECT_EQ(ask_status(0), exchange_code::ok);
}

TEST_F(Exchange, RepliesAreClassifiedByCommandAndTag) {
  const struct {
    std::uint8_t command, tag, code;
  } cases[] = {{2, 3, 0}, {2, 2, 1}, {2, 4, 2}, {0, 1, 3}, {9, 1, 4}, {7, 1, 0}, {7, 2, 4}};
  for (const auto& [command, tag, code] : cases) {
    auto packet = r3700::create_generic_packet(0, r3700::Layer2_Command{command}, 0, 1, "");
    packet.tag_cmd = r3700::TagCommand{tag};
    EXPECT_EQ(R3700Manager::check_PV5_ack(2, packet, port), code) << +command << " " << +tag;
  }
}

TEST_F(Exchange, TheLongestReplyArrivesWhole) {
  const sim::Bytes payload(255, 0x42);
  line.line.send(sim::encode({.tag = 1, .payload = payload}));
  port.timer.set(1s);
  EXPECT_EQ(sim::to_bytes(manager->read_PV5_bytes(port).payload->serialize()), payload);
}

struct FailingSerial : SerialComm {
  int wait_for_data(int, std::chrono::milliseconds) override {
    ++waits;
    return -1;
  }
  int wait_for_tx_empty(const comm_option&, int timeout_ms) override {
    drain_limit_ms = timeout_ms;
    return 0;
  }

  int waits = 0;
  int drain_limit_ms = 0;
};

TEST_F(Exchange, ADeadPortIsNeitherSpunOnNorLoggedOverAndOver) {
  const auto failing = std::make_shared<FailingSerial>();
  manager->setSerialCommInterface(failing);
  int complaints = 0;
  const tansy::LogSink sink([&](const tansy::LogItem& item) {
    complaints += tansy::contains(item.text, "Error in waiting");
  });
  EXPECT_EQ(ask_status(), exchange_code::no_reply);
  EXPECT_LE(failing->waits, 151);
  EXPECT_EQ(complaints, 1);

  port.set_fd(-1);
  failing->waits = 0;
  EXPECT_EQ(ask_status(), exchange_code::no_reply);
  EXPECT_EQ(failing->waits, 0);
}

TEST_F(Exchange, TheLineIsTurnedRoundOnlyAfterALongRecordHasLeft) {
  const auto serial_spy = std::make_shared<FailingSerial>();
  manager->setSerialCommInterface(serial_spy);
  manager->pv5_send_fileblock_legacy(port, std::string(1920, 'A'), "");
  EXPECT_GE(serial_spy->drain_limit_ms, 1100);
  EXPECT_THAT(gpio->history(10), ElementsAre(true, false));
}

TEST_F(Exchange, AStoppingProgramWaitsForNoReply) {
  port.set_radio(true);
  chain.inject({.kind = FaultKind::silence});
  request_stop();
  EXPECT_EQ(ask_status(), exchange_code::no_reply);
  clear_stop();
  EXPECT_LT(clock.elapsed(), 100ms);
}

TEST_F(Exchange, AManagerWithoutInterfacesFailsWithoutSending) {
  R3700Manager bare;
  EXPECT_FALSE(bare.setSerialCommInterface(nullptr));
  EXPECT_EQ(bare.pv5_send_bootload_command(port, 0, 1, "", false, true), 0xEE);
  EXPECT_EQ(bare.pv5_send_fileblock(port, 1, ":00", "00"), 0xEE);
  EXPECT_EQ(bare.pv5_send_fileblock_legacy(port, ":00", "00"), 3);
  EXPECT_EQ(bare.pv5_send_dimming(port, {}), status_flag::passthrough_failed);
  EXPECT_EQ(bare.DisplayR3700Msg(port, true, 0xB0, pos, offsets), 1);
  std::uint16_t modules = 0;
  std::uint8_t display_count = 0;
  EXPECT_FALSE(bare.pv5_addressing_sequence(port, modules, display_count, 0, errors, nullptr));
  EXPECT_THAT(chain.frames(), IsEmpty());
}

}  // namespace
}  // namespace pv5controller::test
