#include <gtest/gtest.h>
#include <pv5controller/ports/comm_option.h>
#include <pv5controller/ports/window_flags.h>
#include <schema/Nusa.pb.h>
#include <test_support/test_clock.h>

namespace pv5controller {
namespace {

using namespace std::chrono_literals;

TEST(PortRecord, HasAPlainName) {
  const std::pair<const char*, const char*> cases[] = {
      {"485A", "Sign Port 1"},
      {"485B", "Sign Port 2"},
      {"POS", "POS Port"},
      {"", "UKNOWN"},
      {"2.1:00", "UKNOWN"},
      {"1", ""},
      {"1.2:00", "USB Port 2"},
      {"1.2.7", "USB Port 2"},
      {"1.3.4:01", "USB Port 3, Comm Card 1, Port B"},
      {"1.2.3.4:02", "USB Port 2, Comm Card 2, Port C"},
      {"1.2.3:", "USB Port 2, Comm Card 1, Port A"},
  };
  for (const auto& [designation, name] : cases) {
    EXPECT_EQ(comm_option(-1, designation).get_port_num_plaintext(), name);
  }
}

TEST(PortRecord, KnowsItsCurrentNetwork) {
  comm_option port;
  EXPECT_EQ(port.get_current_network_index(), -1);
  port.add_network().set_client_uuid("first");
  port.add_network().set_client_uuid("second");
  EXPECT_EQ(port.get_current_network_index(), 0);
  port.set_current_dest_addr("second");
  EXPECT_EQ(port.get_current_network_index(), 1);

  EXPECT_FALSE(port.has_connected_networks());
  port.networks[1].display_uuids = {"display"};
  EXPECT_TRUE(port.has_connected_networks());
}

TEST(PortRecord, OnlyFourNetworksHaveASelectText) {
  comm_option::network network;
  network.set_atn_number(3);
  EXPECT_EQ(network.get_atn_number(), "ATN03\r");
  network.set_atn_number(4);
  EXPECT_EQ(network.get_atn_number(), "");
  EXPECT_EQ(network.get_translated_index(), 255);
}

TEST(Timer, RunsForWholeMillisecondsAndIsCopiedWithItsExpiry) {
  test::TestClock clock;
  Timer timer;
  EXPECT_TRUE(timer.isExpired());
  timer.set(0.0009s);
  EXPECT_TRUE(timer.isExpired());

  timer.set(1.5s);
  const Timer copy = timer;
  timer.clear();
  EXPECT_TRUE(timer.isExpired());
  clock.advance(1499ms);
  EXPECT_FALSE(copy.isExpired());
  clock.advance(1ms);
  EXPECT_TRUE(copy.isExpired());
}

TEST(LegacyTimer, CountsEitherWayAndNeverDownFromZero) {
  LegacyTimer timer;
  timer.set(LegacyTimer::running, 0);
  EXPECT_EQ(timer.getFlags(), LegacyTimer::expired);
  timer.tick();
  EXPECT_EQ(timer.getValue(), 65535);

  timer.set(LegacyTimer::running | LegacyTimer::counts_up, 0);
  timer.tick();
  EXPECT_TRUE(timer.isOn());
  EXPECT_EQ(timer.getValue(), 1);
}

TEST(WindowFlags, FollowTheFormatAndTheFirstPrice) {
  const struct {
    const char* tenths;
    const char* price;
    std::uint16_t flags;
  } cases[] = {
      {"9/10", "12.34", 0x1002},     {"small 9", "12.34", 0x1000},
      {"small 7", "12.34", 0x1001},  {"adjustable", "12.34", 0x2018},
      {"adjustable", "123", 0x1018}, {"adjustable", nullptr, 0x1018},
      {"none", "1.23", 0x1005},      {"none", "123", 0x4005},
      {"none", nullptr, 0x4005},     {"other", "12.34", 0x1000},
      {"none", ".99", 0x1005},
  };
  for (const auto& [tenths, price, flags] : cases) {
    nusa::Format format;
    format.set_tenths(tenths);
    nusa::PV5Products products;
    if (price) products.add_products()->set_display_price(price);
    EXPECT_EQ(make_window_flags(format, products).flags, flags) << tenths;
  }
}

}  // namespace
}  // namespace pv5controller
