#include <sim/seam.h>
#include <sys/ioctl.h>
#include <tansy/log.h>

#include "pos_link.h"

namespace pv5controller::test {
namespace {

TEST_F(PosLink, AlliedCycleAsksForEachLineAndEndsInOneUpdate) {
  select(pos_type::allied);
  EXPECT_EQ(sim::seam::modem_lines(), TIOCM_RTS);
  pos.set_price(cable.line, 1, "1.119");
  pos.set_price(cable.line, 2, "3.459");
  pos.set_price(cable.line, 3, "1.119");
  {
    const auto lock = lock_sign_state();
    link.priceUpdate.linePrices[0] = {record_type::decimal, 0x31, {0x11, 0x19, 0}};
    link.priceUpdate.linePrices[2] = to_pos_form(prices[2]);
  }
  link.AlliedSignOn();
  link.PollForPOSPrices();
  expect_answer(pos.frame(" 0014SSC00NAPOSQV00"));

  for (const char grade : {'1', '2', '3'}) {
    EXPECT_TRUE(ops.requests.empty());
    clock.advance(2s);
    link.PollForPOSPrices();
    expect_answer(pos.frame(std::string(" 0010DISQV r") + grade + "21") + ack);
    ASSERT_TRUE(run_until([&] { return copy_sign_state(link.priceUpdate).rxGrade == grade; }));
  }
  EXPECT_EQ(price_of(1), "3.459");
  EXPECT_EQ(ops.requests.size(), 1U);
  EXPECT_FALSE(copy_sign_state(link.priceUpdate).pricesPending) << "the others did not change";

  link.PollForPOSPrices();
  EXPECT_EQ(pos.take_heard(), "");
  clock.advance(2s);
  link.PollForPOSPrices();
  link.PollForPOSPrices();
  link.PollForPOSPrices();
  expect_answer(pos.frame(" 0010DISQV r121") + ack);
}

TEST_F(PosLink, AlliedPriceGoesToItsServiceTypeWhenALineHasIt) {
  select(pos_type::allied);
  {
    const auto lock = lock_sign_state();
    link.config.grade[1] = '1';
    link.config.serviceType[1] = '2';
  }
  send(pos.frame(" 0017DISQVAr01111 3459"));
  ASSERT_TRUE(gets_price(1, "3.459"));
  EXPECT_EQ(price_of(0), old_price);
  send(pos.frame(" 0017DISQVAr01131 2229"));
  ASSERT_TRUE(gets_price(1, "2.229"));
  EXPECT_EQ(price_of(0), "2.229");
}

TEST_F(PosLink, AlliedAnswersOtherMessages) {
  select(pos_type::allied);
  const std::string controls(22, '\x03');
  const std::pair<std::string, std::string> cases[] = {
      {"\x05", "\x05"},
      {"\x02\x03" + pos.frame("10007SSC07 A"), ack + ack + pos.frame(" 0014SSC07AAPOSQV00")},
      {pos.frame("10029SSC07 Z" + controls), "\x07" + pos.frame("10029SSC07UZ" + controls)}};
  for (const auto& [request, answer] : cases) {
    send(request);
    expect_answer(answer);
  }
}

TEST_F(PosLink, AutoGasAnswersEveryCommand) {
  select(pos_type::autogas);
  prices[2].digits = {0x03, 0x45, 2};
  prices[1] = {record_type::decimal, price_layout::three_decimals, {0x23, 0x49, 0}};
  set_flags(pos_flag::update_failed);
  exchange("030", "03P\x81KR520 V1.2");
  exchange("031", "03Q\x81");
  exchange("03300",
           "03S0034523452\x88"
           "100");
  exchange("02300",
           "02S0023492349\x80"
           "100");
  exchange("032001230abcd521", "03R001230abcd1521");
  EXPECT_EQ(price_of(2), "1.230");
  exchange("03300",
           "03S0034523452\x84"
           "521");
  exchange("0320012", std::string("03R0012\0\0\0\0\0\0"
                                  "2\0\0\0",
                                  17));

  send(pos.frame("039") + pos.frame("160") + pos.frame("0A0"));
  std::string errors;
  ASSERT_TRUE(run_until([&] { return (errors += pos.take_heard()).size() >= 9; }));
  // The monitor refuses a sign number while the front panel may still be answering the command.
  EXPECT_TRUE(std::ranges::is_permutation(errors, std::string("\2\xFE\3\2\xFD\3\2\xFD\3")));
}

TEST_F(PosLink, SapphireAnswersEveryCommand) {
  select(pos_type::sapphire);
  const std::pair<std::uint16_t, const char*> states[] = {
      {0, "100000"}, {0x01, "100001"}, {0x41, "100002"}, {0xC1, "100011"}};
  for (const auto& [flags, answer] : states) {
    set_flags(flags);
    exchange("100", answer);
  }
  exchange("102", "102021QUORVINTEX PV5 V 12 ");
  exchange("103011", "103017SIGN COMM FAILURE");
  exchange("359000", "359019PSC NOT INITIALIZED");
  exchange("103", "103022ERR CODE NOT SUPPORTED");
  send(pos.frame("104") + pos.frame("1010A0034593") + pos.frame("101990034593"));
  expect_answer(nak + nak + ack);
}

TEST_F(PosLink, GenericCommandsTakeEffectAndQueriesReportIt) {
  select(pos_type::generic);
  exchange("!P,77,3.459", "!P" + nak + "3");
  exchange("!M,4,1234", "!M" + ack);
  ASSERT_EQ(ops.synced.size(), 1U);
  EXPECT_EQ(ops.synced[0].productId[3], 1234);
  EXPECT_EQ(ops.held_mappings, std::vector<std::size_t>{3});
  EXPECT_TRUE(link.line_is_pos_mapped(3));
  exchange("!M,4,9999", "!M" + ack);
  exchange("?M,04", "?M" + ack + "04,1234");
  exchange("?P,1234", "?P,1234,1.119");
  exchange("!M,4", "!M" + ack);
  exchange("?M,4", "?M" + ack + "4");
  exchange("?P,1234", "?P" + nak + "3");

  exchange("?S", "?S" + ack + "1,0,A,16,0");
  exchange("!I,M,10", "!I" + ack);
  EXPECT_EQ(dimming.manualLevel, 39);
  EXPECT_TRUE(link.dimmingFromPos && link.dimming_is_pos_mapped());
  exchange("?S", "?S" + ack + "1,0,M,10,0");
  exchange("!I,M,00", "!I" + ack);
  set_flags(pos_flag::update_failed);
  exchange("?S", "?S" + ack + "0,3,M,0,0");

  exchange("!P,1,3.459", "!P" + ack);
  exchange("!B", "!B" + ack);
  EXPECT_EQ(ops.requests, std::vector<std::uint32_t>{PosPriceChange});
  EXPECT_EQ(prices[14].digits, blank_price_digits);
  EXPECT_EQ(price_of(0), blank_price_text);
  EXPECT_EQ(ops.held[11], blank_price_text);
}

TEST_F(PosLink, GenericRefusesMalformedMessagesAndChangesNothing) {
  select(pos_type::generic);
  const LineBytes enabled = copy_sign_state(link.config).lineEnabled;
  for (const std::string message :
       {"!P,1",    "!P,1,",   "!P,1,.", "!P,1,3,459", "!P,00012,3.459", "!P,0,3.459", "!P,A,3.459",
        "!M,123",  "!M,13,5", "!M,0",   "!M,1,65537", "!M,1,0",         "!M,1,",      "!B,",
        "!I,M,17", "!I,M,",   "!I,X,5", "!I,M,A",     "?M,1A",          "?P,00011",   "!Z",
        ""}) {
    exchange(message, message.substr(0, 2) + nak + "1");
  }
  exchange(std::string(30, 'x'), nak + "1");
  send("\x04\x02!P,1,3.4\x04\x04");
  expect_answer(pos.frame("!P" + nak + "2"));

  EXPECT_EQ(copy_sign_state(link.priceUpdate).linePrices, prices);
  EXPECT_EQ(copy_sign_state(link.config).lineEnabled, enabled);
  EXPECT_TRUE(ops.synced.empty() && ops.requests.empty() && !link.dimmingFromPos);
}

TEST_F(PosLink, GenericPollsOnceASecondUntilThePosAnswers) {
  const std::string poll = "\x02!R\x03\x8D\x04";
  std::atomic<int> logged = 0;
  tansy::set_log_level(tansy::TraceLevel::debug);
  const tansy::LogSink sink([&](const tansy::LogItem& item) {
    if (item.text.find("TX POS Data") != std::string::npos) ++logged;
  });
  select(pos_type::generic);
  pos.inject({.kind = sim::FaultKind::silence});
  for (const auto pause : {0ms, 500ms, 500ms}) {
    clock.advance(pause);
    link.PollForPOSPrices();
  }
  expect_answer(poll + poll);
  EXPECT_EQ(logged, 1);

  pos.clear_faults();
  clock.advance(1s);
  link.PollForPOSPrices();
  expect_answer(poll);
  ASSERT_TRUE(
      run_until([this] { return copy_sign_state(link.config).any_flag(pos_flag::pos_answered); }));
  clock.advance(1s);
  link.PollForPOSPrices();
  EXPECT_EQ(pos.take_heard(), "");
}

}  // namespace
}  // namespace pv5controller::test
