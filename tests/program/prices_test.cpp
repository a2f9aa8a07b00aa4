#include "fixture.h"

namespace station::test {
namespace {

using namespace std::chrono_literals;

struct Prices : Program {
  void SetUp() override {
    start();
    install_sign();
  }
};

TEST_F(Prices, FromThePosReachTheSignAndOutlastARestart) {
  connect_pos();
  send_pos_price(2, "3.459");
  EXPECT_TRUE(comes_to_show({"8.88", "3.45", "8.88"}));
  EXPECT_TRUE(eventually([&] { return stored_price(2) == "3.459"; }));

  ASSERT_EQ(stop(), 0);
  for (const auto& module : sign.modules()) {
    sign.change_module(module.linear_address, [](sim::Module& lost) { lost.shown_prices = {}; });
  }
  start();
  EXPECT_TRUE(comes_to_show({"8.88", "3.45", "8.88"}));
  EXPECT_EQ(stored_price(2), "3.459");

  wait_until_ready();
  send_pos_price(1, "2.999");
  EXPECT_TRUE(comes_to_show({"2.99", "3.45", "8.88"}));
}

TEST_F(Prices, FromThePosOutlastAStopRightAfterTheirAcknowledgement) {
  connect_pos();
  std::ignore = pos.take_heard();
  send_pos_price(2, "3.459");
  // The POS takes the acknowledgement as done, and never sends that price again.
  ASSERT_TRUE(eventually([&] { return tansy::contains(pos.take_heard(), "\x06"); }));
  ASSERT_EQ(stop(), 0);

  start();
  EXPECT_EQ(stored_price(2), "3.459");
  EXPECT_TRUE(comes_to_show({"8.88", "3.45", "8.88"}));
}

TEST_F(Prices, FromThePosAreShownWithTheirOffset) {
  connect_pos();
  auto table = get<nusa::PV5Products>("/pv5_products");
  table.mutable_products(2)->set_offset("0.53");
  put("/pv5_products", table);
  send_pos_price(3, "4.009");
  EXPECT_TRUE(comes_to_show({"8.88", "8.88", "4.53"}));
  EXPECT_EQ(stored_price(3), "4.009");
}

TEST_F(Prices, FromTheRouteReachTheSignAndOutlastARestart) {
  put_price(1, "3.109");
  EXPECT_TRUE(comes_to_show({"3.10", "8.88", "8.88"}));

  restart();
  wait_until_ready();
  EXPECT_EQ(stored_price(1), "3.109");
  put_price(2, "1.239");
  EXPECT_TRUE(comes_to_show({"3.10", "1.23", "8.88"}));
}

TEST_F(Prices, FromTheKeypadReachTheSignAndTheTable) {
  // While an operation runs the keys are dropped, so press again as an operator would.
  ASSERT_TRUE(eventually([&] {
    controller->type("qqe");
    return eventually([] { return tansy::contains(output(), "LINE 1 PRICE1"); }, 5s);
  }));
  controller->type("279u");
  EXPECT_TRUE(comes_to_show({"2.79", "8.88", "8.88"}));
  EXPECT_TRUE(eventually([&] { return stored_price(1) == "2.799"; }));
}

TEST_F(Prices, SilentSignIsReportedAndCatchesUpWhenItAnswers) {
  put_price(1, "3.009");
  ASSERT_TRUE(comes_to_show({"3.00", "8.88", "8.88"}));

  sign.set_silent(1);
  put_price(1, "3.459");
  EXPECT_TRUE(comes_to_publish("No Response"));
  EXPECT_EQ(sign.shown(1), "3.00");

  sign.set_silent(1, false);
  EXPECT_TRUE(comes_to_show({"3.45", "8.88", "8.88"}));
}

}  // namespace
}  // namespace station::test
