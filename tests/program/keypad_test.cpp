#include "fixture.h"

namespace station::test {
namespace {

struct Keypad : Program {
  void SetUp() override {
    start();
    install_sign();
  }

  /// Types the keys and waits for a text that the console has not shown before.
  bool leads_to(const std::string& keys, std::string_view text) {
    controller->type(keys);
    return comes_to_print(text);
  }
};

TEST_F(Keypad, OffsetReachesTheSignAndTheTableAndAnOpenScreenDoesNotHoldUpAStop) {
  connect_pos();
  send_pos_price(1, "3.009");
  ASSERT_TRUE(comes_to_show({"3.00", "8.88", "8.88"}));

  ASSERT_TRUE(leads_to("m", "DIAGNOSTICS MENU"));
  ASSERT_TRUE(leads_to("wewwwe", "LN11P+.00"));
  ASSERT_TRUE(leads_to("wwwe", "LN12P+.00"));
  controller->type("u");
  EXPECT_TRUE(comes_to_show({"2.97", "8.88", "8.88"}));
  const nusa::Product product = get<nusa::PV5Products>("/pv5_products").products(0);
  EXPECT_EQ(product.price(), "3.009");
  EXPECT_EQ(product.offset(), "0.03");
  EXPECT_TRUE(product.neg_offset());

  // The half-typed entry stays open for the stop.
  EXPECT_TRUE(leads_to("mweee5", "SET HOLD TIME"));
}

}  // namespace
}  // namespace station::test
