#pragma once

#include <gtest/gtest.h>
#include <pv5controller/clock.h>
#include <pv5controller/ops/transmit_op_interface.h>
#include <pv5controller/panel/lcd.h>
#include <pv5controller/ports/serial_comm.h>
#include <pv5controller/pos/pos_interface.h>
#include <pv5controller/price/price.h>
#include <pv5controller/sign_state.h>
#include <schema/Nusa.pb.h>
#include <sim/point_of_sale.h>
#include <support/eventually.h>
#include <test_support/recording_publisher.h>
#include <test_support/simulated_port.h>

#include <algorithm>
#include <map>
#include <thread>

namespace pv5controller::test {

using namespace std::chrono_literals;
using support::eventually;

inline const std::string ack = "\x06";
inline const std::string nak = "\x15";

/// One time for both threads of the link, which only the test moves. Input is really waited for.
class HeldClock : public TimeSource {
 public:
  HeldClock() { set_time_source(this); }
  ~HeldClock() override { set_time_source(nullptr); }

  void advance(Span span) { time_ = time_.load() + span + 1ms; }
  Instant now() override { return time_; }
  void sleep_for(Span) override {
    // Hangs the test when the sleeper holds the lock.
    std::jthread([] { lock_sign_state().unlock(); }).join();
    sim::settle().unlock();
  }
  bool sleep_unless_stopped(Span) override {
    ++pauses;
    return TimeSource::sleep_unless_stopped(1ms);
  }
  Wait wait_readable(int fd, Span timeout) override {
    listening = true;
    return TimeSource::wait_readable(fd, timeout);
  }

  std::atomic<int> pauses = 0;
  std::atomic<bool> listening = false;

 private:
  std::atomic<Instant> time_ = TimeSource::now();
};

struct RecordingOps : ITransmitOpManager {
  bool op_set(std::uint32_t) override { return false; }
  bool any_op_set() override { return false; }
  void set_op(std::uint32_t bits) override { requests.push_back(bits); }
  void clear_op(std::uint32_t) override {}
  void hold_price(std::size_t line, const data3_s& price) override {
    held[line] = Price(price).text();
  }
  void hold_mapping(std::size_t line) override { held_mappings.push_back(line); }
  void sync_front_end_prices(data3_s*, data3_s*, const PosConfig_s& config, const PosPriceUpdate_s&,
                             POSoffs_s*) override {
    // The product callback takes the lock on another thread.
    std::jthread([&] { synced.push_back(copy_sign_state(config)); }).join();
  }

  std::vector<std::uint32_t> requests;
  std::map<std::size_t, std::string> held;
  std::vector<std::size_t> held_mappings;
  std::vector<PosConfig_s> synced;
};

/// A link with its monitor thread and a POS on the line. The test's thread is the front panel.
class PosLink : public testing::Test {
 protected:
  PosLink() {
    lcd->init();
    link.port = cable.port;
    link.init(nullptr, lcd, publisher, std::make_shared<SerialComm>());
    prices.fill({record_type::decimal, price_layout::with_tenths, {0x01, 0x11, 9}});
    link.priceUpdate.linePrices = prices;
  }

  ~PosLink() override {
    request_stop();
    monitor = {};
    clear_stop();
  }

  /// Has the POS feed the first three lines.
  void select(std::uint8_t type) {
    PosConfig_s setup = link.defaults_for(type);
    setup.posType = type;
    setup.lineEnabled = {1, 1, 1};
    nusa::PV5Products products;
    products.add_products();
    link.init(products, setup, line_flags);
    if (type != pos_type::manual) pos.set_protocol(static_cast<sim::PosProtocol>(type));
    link.POSLCDUpdate();
    start_monitor();
    ASSERT_TRUE(run_until([this] { return clock.listening.load(); }));
  }

  void start_monitor() {
    if (!monitor.joinable()) monitor = std::jthread([this] { link.monitor([] { return 0U; }); });
  }

  bool tick() { return link.NewPOSPricesReady(ops, prices.data(), display_prices.data(), dimming); }

  /// Waits with the front panel at work.
  [[nodiscard]] bool run_until(const std::function<bool()>& done) {
    return eventually([&] {
      if (done()) return true;
      tick();
      return false;
    });
  }

  void send(const std::string& bytes) { pos.send(cable.line, bytes); }

  std::string price_frame(int number, const std::string& price) {
    return pos.frame(pos.price_message(number, price));
  }

  /// Expects exactly these bytes to be all that the sign has sent since the last expectation.
  void expect_answer(const std::string& expected) {
    std::string heard;
    EXPECT_TRUE(run_until([&] { return (heard += pos.take_heard()).size() >= expected.size(); }));
    EXPECT_EQ(heard, expected);
  }

  void exchange(const std::string& message, const std::string& answer) {
    SCOPED_TRACE(message);
    send(pos.frame(message));
    expect_answer(pos.frame(answer));
  }

  std::string price_of(std::size_t line) {
    return Price(copy_sign_state(link.priceUpdate.linePrices[line])).text();
  }

  [[nodiscard]] bool gets_price(std::size_t line, const std::string& price) {
    return run_until([&] { return price_of(line) == price; });
  }

  void set_flags(std::uint16_t flags) {
    const auto lock = lock_sign_state();
    link.config.posFlags = flags;
  }

  static constexpr const char* old_price = "1.119";

  HeldClock clock;
  sim::PointOfSale pos{sim::PosProtocol::generic};
  SimulatedPort cable{pos, pos_port_num};
  std::shared_ptr<lcdDisplay> lcd = std::make_shared<lcdDisplay>();
  std::shared_ptr<RecordingPublisher> publisher = std::make_shared<RecordingPublisher>();
  POSInterface link{'1', '2'};
  RecordingOps ops;
  PriceTable prices{};
  PriceTable display_prices{};
  SolviConfig_s dimming{63, 1, 63, solvi_config_marker};
  LineBytes line_flags{};
  std::jthread monitor;
};

}  // namespace pv5controller::test
