#include <pv5controller/events.h>
#include <tansy/log.h>

#include "pos_link.h"

namespace pv5controller::test {
namespace {

TEST_F(PosLink, BurstInOneWriteReachesItsLinesAndRequestsOneUpdate) {
  using namespace pos_type;
  for (const std::uint8_t type : {gsite, pam1000, autogas, sapphire, generic}) {
    SCOPED_TRACE(int{type});
    select(type);
    const std::string first = "3.4" + std::to_string(type) + "9";
    const std::string last = "4.5" + std::to_string(type) + "9";
    send(price_frame(1, first) + price_frame(3, last));
    ASSERT_TRUE(gets_price(2, last));
    EXPECT_EQ(price_of(0), first);
    EXPECT_EQ(price_of(1), old_price);
    EXPECT_EQ(copy_sign_state(link.priceUpdate).linePending,
              (std::array<bool, price_line_count>{true, false, true}));

    clock.advance(1900ms);
    EXPECT_FALSE(tick());
    clock.advance(100ms);
    EXPECT_TRUE(tick());
    EXPECT_FALSE(tick());
    EXPECT_EQ(std::exchange(ops.requests, {}), std::vector<std::uint32_t>{UpdatePrices});
    EXPECT_FALSE(copy_sign_state(link.priceUpdate).linePending[0]);
    EXPECT_EQ(std::exchange(ops.held, {}), (decltype(ops.held){{0, first}, {2, last}}));
  }
}

TEST_F(PosLink, DamagedFramesChangeNoPriceAndGetTheirAnswer) {
  const auto frame = [this](const std::string& message) { return pos.frame(message); };
  for (std::uint8_t type = pos_type::gsite; type <= pos_type::generic; ++type) {
    SCOPED_TRACE(int{type});
    select(type);
    const std::string message = pos.price_message(1, "3.459");
    const auto garble = [](std::string text) { return text.replace(text.find("45"), 1, "$"); };
    const std::string cut = frame(message).substr(0, 6);
    const std::string wrong_check = garble(frame(message));
    const std::string overlong = frame(message + std::string(41, '1'));
    const std::string malformed = frame(garble(message));
    const std::string good = "2." + std::to_string(type) + "09";
    send(cut + wrong_check + overlong + malformed + price_frame(2, good));
    ASSERT_TRUE(gets_price(1, good));
    EXPECT_EQ(price_of(0), old_price);

    const std::string answers[] = {
        nak + ack + ack,
        ack + ack + ack + ack,
        "",
        "\x02\xFF\x03\x02\xFF\x03" + frame("01R003$5934592100") + frame("02R00240924091100"),
        nak + ack,
        frame("!P" + nak + "2") + frame("!P" + nak + "2") + frame("!P" + nak + "1") +
            frame("!P" + ack)};
    expect_answer(answers[type - 1]);
  }
}

TEST_F(PosLink, ChangeOfTypeDropsWhatTheOldProtocolLeft) {
  select(pos_type::gsite);
  send(price_frame(1, "3.459") + price_frame(2, "3.459"));
  // The first packet is acknowledged and then waits, with the second frame unread behind it.
  ASSERT_TRUE(eventually([this] { return !pos.take_heard().empty(); }));
  select(pos_type::sapphire);
  send(price_frame(3, "2.229"));
  ASSERT_TRUE(gets_price(2, "2.229"));
  expect_answer(ack);
  EXPECT_EQ(price_of(0), old_price);
  EXPECT_EQ(price_of(1), old_price);
}

TEST_F(PosLink, AtAStopEveryAcknowledgedPriceEndsItsBatchAtOnce) {
  select(pos_type::gsite);
  send(price_frame(1, "3.459"));
  ASSERT_TRUE(gets_price(0, "3.459"));
  std::ignore = pos.take_heard();
  send(price_frame(2, "2.229") + price_frame(3, "4.449"));
  ASSERT_TRUE(eventually([this] { return !pos.take_heard().empty(); }));
  request_stop();
  monitor = {};

  EXPECT_TRUE(link.TakeLastPOSPrices(ops, prices.data(), display_prices.data(), dimming));
  EXPECT_EQ(ops.requests, std::vector<std::uint32_t>{UpdatePrices});
  EXPECT_EQ(ops.held, (decltype(ops.held){{0, "3.459"}, {1, "2.229"}}));
  EXPECT_EQ(price_of(2), old_price);
  EXPECT_FALSE(link.TakeLastPOSPrices(ops, prices.data(), display_prices.data(), dimming));
}

TEST_F(PosLink, ChangeOfTypeEndsAnAlliedStartUpAndManualDropsWaitingPrices) {
  select(pos_type::allied);
  link.SetPOSParameters(pos_type::allied);
  ASSERT_TRUE(copy_sign_state(link.config).any_flag(pos_flag::allied_startup));
  select(pos_type::gsite);
  EXPECT_FALSE(copy_sign_state(link.config).any_flag(pos_flag::allied_startup));

  send(price_frame(1, "3.459"));
  ASSERT_TRUE(gets_price(0, "3.459"));
  select(pos_type::manual);
  select(pos_type::gsite);
  clock.advance(2s);
  EXPECT_FALSE(tick());
  EXPECT_FALSE(copy_sign_state(link.priceUpdate).linePending[0]);
}

TEST_F(PosLink, EveryByteIsPublishedWithItsDirection) {
  select(pos_type::autogas);
  const std::string request = pos.frame("011");
  const std::string answer = pos.frame("01Q\x81");
  send(request);
  expect_answer(answer);

  std::string received;
  std::string sent;
  for (const auto& event : publisher->events<nusa::POSDataMsg>(topic::pos_data)) {
    (event.transmit() ? sent : received) += static_cast<char>(event.data());
    EXPECT_LE(event.data(), 0xFF);
  }
  EXPECT_EQ(received, request);
  EXPECT_EQ(sent, answer);
}

TEST_F(PosLink, FailingPublisherLosesNoAcknowledgedPrice) {
  select(pos_type::gsite);
  publisher->broken = true;
  send(price_frame(1, "3.459"));
  expect_answer(ack);
  EXPECT_TRUE(gets_price(0, "3.459"));
}

TEST_F(PosLink, WithoutAPosTypeBytesAreLoggedButNotAcknowledged) {
  std::atomic<bool> logged = false;
  tansy::set_log_level(tansy::TraceLevel::debug);
  const tansy::LogSink sink([&](const tansy::LogItem& item) {
    if (item.text.find("RX POS Data: <0x2><0x4a><0x31>") != std::string::npos) logged = true;
  });
  select(pos_type::gsite);
  select(pos_type::manual);
  send(price_frame(1, "3.459"));
  ASSERT_TRUE(run_until([&] { return logged.load(); }));
  request_stop();
  monitor.join();
  EXPECT_EQ(pos.take_heard(), "");
}

class DeadPort : public PosLink, public testing::WithParamInterface<bool> {};

TEST_P(DeadPort, MonitorPausesAndLogsOnce) {
  std::atomic<int> errors = 0;
  const tansy::LogSink sink([&](const tansy::LogItem& item) {
    if (item.text.find("Error in waiting") != std::string::npos) ++errors;
  });
  if (GetParam()) link.port.set_fd(-1);
  cable.line.unplug();
  link.monitor([this] { return clock.pauses >= 5; });
  EXPECT_EQ(errors, 1);
}

TEST_P(DeadPort, MonitorEndsWithTheProgram) {
  if (GetParam()) link.port.set_fd(-1);
  cable.line.unplug();
  start_monitor();
  ASSERT_TRUE(eventually([this] { return clock.pauses > 0; }));
  request_stop();
  monitor.join();
}

INSTANTIATE_TEST_SUITE_P(MissingOrHungUp, DeadPort, testing::Bool());

TEST_F(PosLink, LcdShowsWhetherPricesAreWaiting) {
  const auto mark = [this] {
    link.POSLCDUpdate();
    return static_cast<std::uint8_t>(lcd->get_lcd_show_buf_idx(31));
  };
  select(pos_type::gsite);
  EXPECT_EQ(mark(), 'X');
  send(price_frame(8, "3.459"));
  EXPECT_TRUE(run_until([&] { return mark() == 0x80; }));
  send(price_frame(1, "3.459"));
  EXPECT_TRUE(run_until([&] { return mark() == 0x9D; }));
}

}  // namespace
}  // namespace pv5controller::test
