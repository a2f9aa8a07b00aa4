#include <arpa/inet.h>
#include <tansy/unique_fd.h>
#include <test_support/recording_publisher.h>
#include <test_support/test_clock.h>
#include <test_support/test_gpio.h>

#include "fixture.h"
#include "jobs/status_led_job.h"
#include "jobs/xpbr_job.h"
#include "jobs/xpbr_packet.h"

namespace {

using namespace nusa;
using namespace pv5controller;
using testing::ElementsAre;

PV5Products table_of(const std::string& price, const std::string& name, int count = 1) {
  PV5Products table;
  for (int i = 0; i < count; ++i) {
    table.add_products()->set_display_price(price);
    table.mutable_products(i)->set_name(name);
  }
  return table;
}

TEST(XpbrPacket, HasItsFixedLayout) {
  const auto packet = [](const std::string& records, const std::string& checksum) {
    return "\02600000000\0010040100000\002" + records + std::string(690 - records.size(), ' ') +
           '\004' + checksum + '\027';
  };
  EXPECT_EQ(make_xpbr_packet({}, TenthsFormat::none), packet("", "AC"));
  EXPECT_EQ(make_xpbr_packet(table_of("3.459", "REGULAR"), TenthsFormat::nine_tenths),
            packet("$3.459REGULAR", "45"));
  EXPECT_EQ(make_xpbr_packet(table_of("1", std::string(50, 'n'), 16), TenthsFormat::none),
            make_xpbr_packet(table_of("1", std::string(40, 'n'), 15), TenthsFormat::none));
}

TEST(XpbrPacket, PricesFillFiveCharacters) {
  using enum TenthsFormat;
  const std::tuple<const char*, TenthsFormat, const char*> cases[] = {
      {"2.99", small_7, "2.997"}, {"2.99", adjustable, "2.999"}, {"2.993", adjustable, "2.993"},
      {"2.993", none, "2.999"},   {".5", nine_tenths, "0.5 9"},  {"12.345", small_7, "12.34"},
      {"", nine_tenths, "0    "}};
  for (const auto& [price, format, field] : cases) {
    EXPECT_EQ(make_xpbr_packet(table_of(price, ""), format).substr(22, 5), field);
  }
}

TEST_F(Served, XpbrReceiversGetPricesOrNothingWhateverTheOthersDo) {
  const tansy::UniqueFd receiver(::socket(AF_INET, SOCK_DGRAM, 0));
  const sockaddr_in address{AF_INET, htons(24601), {htonl(INADDR_LOOPBACK)}, {}};
  ASSERT_EQ(::bind(receiver.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
  start();
  put("/xpbr_configuration", R"({"xpbrConnections":[
    {"ipAddress":"127.0.0.1","port":"none"}, {"ipAddress":"nowhere","port":"24601"},
    {"ipAddress":"127.0.0.1","port":"24601abc"}]})");
  send_xpbr_update();
  EXPECT_EQ(log.count("XPBR"), 0);

  put("/app_settings", R"({"xpbrSupport":true})");
  send_xpbr_update();
  EXPECT_EQ(log.count("Failed to send XPBR data to"), 2);
  ASSERT_EQ(wait_readable(receiver.get(), patience.to_chrono()), Wait::readable);
  std::string packet(1000, '\0');
  EXPECT_EQ(::recv(receiver.get(), packet.data(), packet.size(), 0), 715);
  EXPECT_EQ(packet.substr(21, 15), "$8.889Product 1");

  std::filesystem::remove(fileops::data_file("pv5_products"));
  std::filesystem::create_directory(fileops::data_file("pv5_products"));
  send_xpbr_update();
  EXPECT_EQ(log.count("Failed to send XPBR data to"), 5);
  EXPECT_EQ(::recv(receiver.get(), packet.data(), packet.size(), MSG_DONTWAIT), -1);
}

/// Its work waits until the test runs it.
struct HeldQueue : tansy::Queue {
  void add_limit(Limit) override {}
  Statistics statistics() const override { return {}; }
  std::shared_ptr<tansy::DeferredWork> push(
      const std::shared_ptr<tansy::DeferredWork>& work) override {
    return held = work;
  }
  void run() {
    if (held) std::exchange(held, nullptr)->run();
  }
  std::shared_ptr<tansy::DeferredWork> held;
};

TEST(StatusLedJob, ShowsAndPublishesTheMostUrgentError) {
  const test::TestClock time;
  const auto gpio = std::make_shared<test::TestGpio>();
  const auto publisher = std::make_shared<test::RecordingPublisher>();
  const auto reporter = make_error_reporter();
  const auto queue = std::make_shared<HeldQueue>();
  const auto clock = tansy::make_clock_factory()->make_steady_clock();
  const auto schedule = tansy::make_schedule({1, 1}, clock, tansy::make_wall_clock());
  const tansy::Context context{1, *schedule, queue, clock, nullptr, clock->now()};
  StatusLedJob job(tansy::Seconds(1), reporter, publisher, make_button_input(gpio),
                   StatusLed(gpio));
  const auto run = [&](int times) {
    for (int i = 0; i < times; ++i) {
      job.perform(context);
      queue->run();
    }
    return gpio->history(status_led_pin).size();
  };

  EXPECT_EQ(run(9), 0u);
  EXPECT_EQ(run(1), 1u);
  reporter->set_error(ErrorCode::DisplayCommError);
  EXPECT_EQ(run(2), 3u);
  EXPECT_EQ(publisher->reports("/event/lcdStatus").front(), "All Good");

  reporter->clear_all_errors();
  reporter->set_error(ErrorCode::WifiConnectError);
  publisher->clear();
  job.perform(context);
  EXPECT_EQ(run(1), 3u + 2 + 2 * 2);
  EXPECT_THAT(publisher->reports("/event/lcdStatus"), ElementsAre("WifiConnectError"));
  EXPECT_EQ(std::chrono::round<std::chrono::seconds>(time.elapsed()).count(), 15);
}

}  // namespace
