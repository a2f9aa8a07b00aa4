#include "panel/front_panel.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pv5controller/log/error_reporter.h>
#include <pv5controller/price/price.h>
#include <pv5controller/resource_paths.h>
#include <pv5controller/sign_state.h>
#include <sim/line.h>
#include <sim/point_of_sale.h>
#include <support/eventually.h>
#include <tansy/files.h>
#include <tansy/paths.h>
#include <test_support/recording_publisher.h>
#include <test_support/resource_server.h>

#include <filesystem>
#include <future>
#include <thread>

#include "panel/devices.h"
#include "panel/eeprom.h"
#include "panel/legacy_timers.h"
#include "panel/menu_state.h"
#include "panel/menus/menus.h"
#include "panel/pos_type.h"

namespace panel {
namespace {

using namespace pv5controller;
using namespace std::chrono_literals;

constexpr char image_file[] = "/var/lib/nusa/pv5/eeprom.bin";

std::atomic<bool> screen_open = false;

/// The front panel between a resource server and a G-Site POS, with no sign behind its ports.
class FrontPanel : public testing::Test {
 protected:
  FrontPanel() {
    std::filesystem::create_directories(tansy::paths::state_dir);
    pos_line.link_at(tansy::paths::pos_port);
    image.function = sign_function::gas_price;
    image.pos_config = pos_link.defaultConfig;
    image.pos_config.posType = pos_type::gsite;
    store_resources();
    reporter->set_state(nusa::Startup);
  }

  ~FrontPanel() override {
    if (running.valid()) stop();
    release_services();
  }

  void store_resources() {
    nusa::PV5Products products;
    for (const char* id : {"1", "none"}) {
      nusa::Product& product = *products.add_products();
      product.set_id(id);
      product.set_price("2.999");
      product.set_display_price("2.999");
      product.set_enabled(true);
    }
    nusa::Format format;
    format.set_tenths("9/10");
    nusa::Frames frames;
    frames.add_frames()->set_hold_seconds(12);
    frames.add_frames();
    server.set(resource_path::products, products);
    server.set(resource_path::format, format);
    server.set(resource_path::frames, frames);
    server.set(resource_path::pos, nusa::POS());
  }

  void launch() {
    tansy::powersafe_write(image_file, tansy::slurp(to_bytes(image)));
    const Services given{reporter, std::make_shared<test::RecordingPublisher>(), nullptr};
    running = std::async(std::launch::async,
                         [this, given] { return dmmain([] { return 0; }, given, options); });
  }

  void start() {
    launch();
    ASSERT_TRUE(eventually([&] { return reporter->get_state(nusa::Ready) && at_rest(); }));
  }

  /// In this order, since an operation clears its bit while it still takes the keys.
  static bool at_rest() { return !engine.any_op_set() && panel_is_idle(); }

  /// Starts, and has a POS price arrive in a screen that keeps it from being stored.
  void receive_price_while_cold_keys_are_disabled() {
    options.screens.menu_entry = [] {
      menu_open = true;
      keypad->disable_coldkeys();
      screen_open = true;
      keypad->get_kmen();
      keypad->enable_coldkeys();
      menu_open = false;
    };
    start();
    keypad->type('m');
    ASSERT_TRUE(eventually([] { return screen_open.load(); }));
    pos.set_price(pos_line, 1, "3.459");
    ASSERT_TRUE(eventually([] { return engine.op_set(PosPriceChange); }));
  }

  bool stop() {
    request_stop();
    return running.get();
  }

  /// The legacy timers only run while we wait, by `ticks` between two looks at the condition.
  static bool eventually(const std::function<bool()>& condition, int ticks = 10) {
    return support::eventually([&] {
      if (condition()) return true;
      for (int tick = 0; tick < ticks; ++tick) tick_legacy_timers(false);
      return false;
    });
  }

  bool first_price_becomes(const std::string& price) {
    return eventually([&] {
      return server.get<nusa::PV5Products>(resource_path::products)->products(0).price() == price;
    });
  }

  static EepromImage stored_image() {
    return to_eeprom_image(decode_eeprom_file(tansy::slurp_bytes(tansy::slurp_file(image_file))));
  }

  test::ResourceServer server;
  sim::PointOfSale pos{sim::PosProtocol::gsite};
  sim::Line pos_line{pos};
  EepromImage image = to_eeprom_image(default_eeprom_image());
  const std::shared_ptr<nusa::ErrorReporter> reporter = nusa::make_error_reporter();
  FrontPanelOptions options;
  std::future<bool> running;
};

TEST_F(FrontPanel, PosPriceReachesTheProductTableAndTheImage) {
  image.function = 16;
  start();
  EXPECT_EQ(server.get<nusa::POS>(resource_path::pos)->price_mode(), pos_type::gsite);
  pos.set_price(pos_line, 1, "3.459");
  EXPECT_TRUE(first_price_becomes("3.459"));
  EXPECT_EQ(server.get<nusa::PV5Products>(resource_path::products)->products(1).price(), "2.999");

  EXPECT_TRUE(stop());
  const EepromImage stored = stored_image();
  EXPECT_EQ(stored.line_prices[0], (data3_s{14, 0x21, {0xF3, 0x45, '9'}}));
  EXPECT_EQ(stored.function, sign_function::gas_price);
  EXPECT_EQ(stored.legacy.tables.frame_mask, 0b011);
  EXPECT_EQ(stored.legacy.tables.frame_hold, 0x99);
}

TEST_F(FrontPanel, PosTypeStoredWhileTheStartUpCheckRunsIsKept) {
  server.on_write(resource_path::pos, [this, first = std::make_shared<bool>(true)] {
    if (!std::exchange(*first, false)) return;
    // A PUT "/pos" that lands just before the check's write: its callback runs, then it is stored.
    std::ignore = change_pos_type(pos_type::sapphire);
    nusa::POS sapphire;
    sapphire.set_price_mode(pos_type::sapphire);
    server.set(resource_path::pos, sapphire);
  });
  start();
  EXPECT_EQ(server.get<nusa::POS>(resource_path::pos)->price_mode(), pos_type::sapphire);
  EXPECT_EQ(copy_sign_state(pos_link.config.posType), pos_type::sapphire);
}

TEST_F(FrontPanel, PosPriceOutlivesAProductStoreAndAScreenThatDisablesColdKeys) {
  receive_price_while_cold_keys_are_disabled();
  // What the product table's callback does when it is stored again with the old price.
  engine.process_json_data_pv5(server.get<nusa::PV5Products>(resource_path::products).value(),
                               TenthsFormat::nine_tenths, pos_link.config, pos_link.priceUpdate,
                               pos_link.offsets.data(), manager);
  keypad->type('q');
  EXPECT_TRUE(first_price_becomes("3.459"));
}

TEST_F(FrontPanel, PosPriceThatStillWaitsIsStoredAtAStop) {
  receive_price_while_cold_keys_are_disabled();
  EXPECT_TRUE(stop());
  EXPECT_EQ(server.get<nusa::PV5Products>(resource_path::products)->products(0).price(), "3.459");
}

TEST_F(FrontPanel, PosPriceIsNotLostWhenItsKeyPressIs) {
  options.screens.menu_entry = [] {
    menu_open = true;
    screen_open = true;
    keypad->get_kmen();
    keypad->RemoveKeyFromBuffer();
    menu_open = false;
  };
  start();
  keypad->type('m');
  ASSERT_TRUE(eventually([] { return screen_open.load(); }));
  pos.set_price(pos_line, 1, "3.459");
  EXPECT_TRUE(first_price_becomes("3.459"));
}

TEST_F(FrontPanel, PosPriceAbandonsAHalfTypedPriceAndUpdateStoresAWholeOne) {
  options.screens = menu_screens;
  start();
  const auto second_price = [&] {
    return server.get<nusa::PV5Products>(resource_path::products)->products(1).price();
  };
  for (const char key : {'w', 'e', '7'}) keypad->type(key);
  ASSERT_TRUE(eventually([] { return lcd->line(2)[4] == '7'; }));
  pos.set_price(pos_line, 1, "3.459");
  EXPECT_TRUE(first_price_becomes("3.459"));
  EXPECT_EQ(second_price(), "2.999");

  ASSERT_TRUE(eventually(at_rest));
  for (const char key : {'e', '9', '8', 'u'}) keypad->type(key);
  EXPECT_TRUE(eventually([&] { return second_price() == "0.989"; }));
}

TEST_F(FrontPanel, LoopOutlivesAScreenThatThrowsAndStopsWithOneOpen) {
  options.screens.menu_entry = [] {
    menu_open = true;
    keypad->disable_coldkeys();
    throw std::runtime_error("broken screen");
  };
  options.screens.dimming = [] {
    screen_open = true;
    while (!stop_requested()) keypad->get_kmen();
  };
  start();
  keypad->type('m');
  keypad->type('3');
  ASSERT_TRUE(eventually([] { return screen_open.load(); }));
  EXPECT_FALSE(menu_open);

  {
    const auto lock = lock_sign_state();
    pos_link.config.posType = pos_type::web_api;
  }
  EXPECT_TRUE(stop());
  EXPECT_EQ(stored_image().pos_config.posType, pos_type::web_api);
  EXPECT_LT(pos_link.port.get_fd(), 0);
}

TEST_F(FrontPanel, EscapeAtTheOfferOpensTheFunctionScreen) {
  options.screens.select_function = [](StopPredicate) { screen_open = true; };
  launch();
  ASSERT_TRUE(eventually([] { return lcd->line(1) == "CHANGE FUNCTION?"; }));
  keypad->type('q');
  EXPECT_TRUE(eventually([] { return screen_open.load(); }, 0));
}

TEST_F(FrontPanel, StopDuringStartUpKeepsTheStoredSettings) {
  launch();
  EXPECT_TRUE(stop());
  EXPECT_EQ(to_bytes(stored_image()), to_bytes(image));
  EXPECT_FALSE(engine.any_op_set());
}

TEST_F(FrontPanel, UnreadableProductsFailTheStartWithoutSendingPrices) {
  server.erase(resource_path::products);
  launch();
  ASSERT_TRUE(eventually([&] { return running.wait_for(0s) == std::future_status::ready; }));
  EXPECT_FALSE(running.get());
  EXPECT_FALSE(engine.any_op_set());
}

TEST_F(FrontPanel, AFailedReadForTheStartUpBroadcastLeavesTheRightPrices) {
  server.on_read(resource_path::format, [reads = std::make_shared<int>()] {
    if (++*reads == 2) throw std::runtime_error("busy");
  });
  start();
  EXPECT_EQ(Price(copy_sign_state(manager->display_price_records[0])).text(), "2.999");
}

TEST(Console, InputThatHasEndedIsNotWaitedOnAgain) {
  dup2(open(tansy::paths::null_device, O_RDONLY), STDIN_FILENO);
  EXPECT_FALSE(wait_for_console_key(1h));
}

}  // namespace
}  // namespace panel
