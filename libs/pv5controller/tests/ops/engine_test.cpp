#include <latch>

#include "fixture.h"

namespace pv5controller::test {
namespace {

using namespace std::chrono_literals;

using Dispatch = InstalledSign;

TEST_F(Dispatch, OneOperationRunsPerCallInOrderOfPriority) {
  const TransmitOpBit order[] = {GlobalReset,      GetRadioConfig, BlankDisplays,   SetRadioName,
                                 ConfigureModules, SendFontStyle,  SendFrameConfig, SendDimming,
                                 SendProductId,    UpdatePrices,   PosPriceChange};
  resources.erase(resource_path::pending_configuration);
  std::uint32_t pending = 0;
  for (const auto bit : order) pending |= bit;
  engine->set_op(pending);
  for (const auto bit : order) {
    run_one();
    pending &= ~bit;
    for (const auto other : order) {
      if (bit == PosPriceChange && other == UpdatePrices) continue;  // requested by the new table
      EXPECT_EQ(engine->op_set(other), (pending & other) != 0) << bit << " " << other;
    }
  }
}

TEST_F(Dispatch, BatchTimerHoldsBackPricesAndWhatFollowsThem) {
  engine->reset_batch_price_send_timer();
  engine->set_op(UpdatePrices | PosPriceChange);
  run_one();
  EXPECT_THAT(publisher->reports(topic::price_change_status), IsEmpty());
  EXPECT_TRUE(engine->op_set(PosPriceChange));

  clock.advance(6s);
  run_one();
  EXPECT_FALSE(engine->op_set(UpdatePrices));
}

TEST_F(Dispatch, OperationThatThrowsIsLoggedAndUndone) {
  engine->release_devices();
  EXPECT_FALSE(engine->setPublisher(nullptr));
  engine->init(gpio, lcd, keypad, errors, nullptr, nullptr, nullptr, manager);
  errors->set_state(nusa::Detect);
  keypad->disable_coldkeys();
  engine->set_op(GetRadioConfig | DetectDisplays);
  nusa::ClientRadioConfigMsg config;
  config.set_name("name");
  engine->configure_digi_radio_transmit_ops(config);
  engine->configure_set_radio_name_transmit_ops("", "name", sign_port_b);

  EXPECT_EQ(run_all(), 7);  // the rename gets its four tries
  EXPECT_EQ(logged("the PV5 radio is not set"), 7);
  EXPECT_TRUE(keypad->coldkeys_enabled());
  expect_idle();
}

TEST_F(Dispatch, PortsAreRecheckedOnlyBetweenOperations) {
  usb_line.unplug();
  during_operation([] { return true; }, [&] { EXPECT_FALSE(engine->recheck_usb_ports()); });
  engine->set_op(SendFontStyle);
  run_one();
  EXPECT_EQ(engine->does_port_exist("legacy-1").value().get_port_num(), usb_port);

  EXPECT_THAT(engine->recheck_usb_ports().value(),
              Contains(std::pair("legacy-1", nusa::comm_error)));
  EXPECT_FALSE(engine->does_port_exist("legacy-1"));

  sim::Line plugged_in_again(drivers);
  plugged_in_again.link_at("/dev/ttyUSB0");
  EXPECT_TRUE(engine->recheck_usb_ports());
  EXPECT_TRUE(engine->does_port_exist("legacy-1"));
}

using Parallel = BareSign;

TEST_F(Parallel, PortsRunAtTheSameTimeAndOneThatThrowsHasFailed) {
  std::latch all_started(3);
  std::atomic<int> finished = 0;
  const auto work = [&](comm_option& port) {
    all_started.arrive_and_wait();
    if (port.get_port_num() == sign_port_b) throw std::runtime_error("broken");
    ++finished;
    return Outcome::done;
  };
  EXPECT_EQ(run_parallel_transmit_op(engine->ports, false, work), Outcome::skipped);
  EXPECT_EQ(run_parallel_transmit_op(engine->ports, true, work), Outcome::failed);
  EXPECT_EQ(finished, 2);
  EXPECT_EQ(logged("Port: Sign Port 2 - Operation failed: broken"), 1);
}

TEST_F(Parallel, NetworkThatCannotBeSelectedFailsAndTheOthersAreServed) {
  comm_option& port = engine->ports[1];
  port.set_radio(true);
  for (const char* uuid : {"no address", "", south_uuid}) port.add_network().set_client_uuid(uuid);
  std::vector<std::string> served;
  const auto work = [&](comm_option&) {
    served.push_back(modem.destination());
    return Outcome::done;
  };
  Devices devices;
  EXPECT_EQ(PV5_tx_all_networks(devices, port, work), Outcome::failed);
  devices.pv5_radio = radio;
  EXPECT_EQ(PV5_tx_all_networks(devices, port, work), Outcome::failed);
  EXPECT_THAT(served, ElementsAre(south_uuid));
}

}  // namespace
}  // namespace pv5controller::test
