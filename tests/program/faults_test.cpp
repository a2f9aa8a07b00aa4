#include <sim/storage_seam.h>
#include <support/strprintf.h>

#include <csignal>
#include <random>

#include "fixture.h"

namespace station::test {
namespace {

using namespace std::chrono_literals;

TEST_F(Program, AfterAStormEveryDisplayShowsTheLastAcceptedPrice) {
  sim::ModuleChain second_sign{{1}};
  sim::Line usb_line{second_sign};
  usb_line.link_at("/dev/ttyUSB0");
  start();
  install_sign();
  connect_pos();

  const auto repeat = [](std::function<void(int)> step) {
    return std::jthread([step] {
      for (int round = 10; round < 50; ++round, std::this_thread::sleep_for(250ms)) step(round);
    });
  };
  {
    const auto from_pos = repeat([&](int round) { send_pos_price(2, strprintf("2.%d9", round)); });
    const auto from_web = repeat([&](int round) { put_price(3, strprintf("3.%d9", round)); });
    const auto from_keys = repeat([&](int round) { controller->type(strprintf("ee1%du", round)); });
    const auto faults = repeat([&](int round) {
      if (round == 20) sign.inject({.kind = sim::FaultKind::noise});
      if (round == 25) usb_line.unplug();
      if (round == 35) sign.clear_faults();
    });
  }

  // Whatever the order was, sign and table must come to agree, and every source must still work.
  const auto stored = [&](int line) { return stored_price(line).substr(0, 4); };
  EXPECT_TRUE(eventually([&] {
    return sign.all_shown() == std::vector{stored(1), stored(2), stored(3)};
  }));
  send_pos_price(2, "5.559");
  ASSERT_TRUE(eventually([&] { return stored_price(2) == "5.559"; }));
  put_price(3, "6.669");
  EXPECT_TRUE(eventually([&] {
    return sign.all_shown() == std::vector<std::string>{stored(1), "5.55", "6.66"};
  }));
}

TEST_F(Program, KilledJustAfterAChangeOfPosTypeItKeepsTheType) {
  start();
  wait_until_ready();
  ASSERT_LT(put_json("/pos", R"({"price_mode":5})"), 300);
  controller.reset();

  start();
  wait_until_ready();
  EXPECT_EQ(get<nusa::POS>("/pos").price_mode(), 5);
}

TEST_F(Program, APosTypeThatCannotBeStoredIsNotTakenUpAtTheNextStart) {
  constexpr std::size_t image_pos_type = 10;
  start();
  wait_until_ready();
  const int stored = get<nusa::POS>("/pos").price_mode();
  sim::storage_seam::set_fault(sim::storage_seam::Step::rename, "pos");
  EXPECT_EQ(put_json("/pos", R"({"price_mode":5})"), 500);
  EXPECT_EQ(get<nusa::POS>("/pos").price_mode(), stored);
  EXPECT_EQ(tansy::slurp_file(state_file("eeprom.bin")).at(image_pos_type), stored);

  sim::storage_seam::clear_faults();
  restart();
  wait_until_ready();
  EXPECT_EQ(get<nusa::POS>("/pos").price_mode(), stored);
}

TEST_F(Program, KilledDuringWritesItKeepsEveryAcknowledgedChange) {
  std::mt19937 random(std::random_device{}());
  nusa::Dimming dimming;
  dimming.set_mode("M");
  int acknowledged = 10;
  for (int life = 0; life < 12; ++life) {
    start();
    const int found = get<nusa::Dimming>("/dimming").level();
    ASSERT_THAT(found, testing::AnyOf(acknowledged, acknowledged + 1));

    std::stop_source killed;
    const auto writer =
        pylon::make_client(client->url(), 0, pylon::make_message_factory(), killed.get_token());
    const std::jthread killer([&, delay = random() % 300 * 1ms] {
      std::this_thread::sleep_for(delay);
      kill(controller->pid(), SIGKILL);
      killed.request_stop();
    });
    for (acknowledged = found;; ++acknowledged) {
      dimming.set_level(acknowledged + 1);
      if (writer->put_from("/dimming", dimming, nullptr, patience())->bad()) break;
    }
    ASSERT_TRUE(eventually([&] { return controller->exit_status() == 128 + SIGKILL; }));
  }
  EXPECT_THAT(files_moved_aside(), testing::IsEmpty());
}

}  // namespace
}  // namespace station::test
