#include <gmock/gmock.h>
#include <pv5controller/ops/module_flags.h>
#include <pv5controller/status/network_status.h>
#include <test_support/engine_rig.h>

#include <thread>

namespace pv5controller::test {
namespace {

using nusa::ErrorCode;
using testing::ElementsAre;

struct NetworkStatus : testing::Test, EngineRig {
  NetworkStatus() { install_sign(); }

  /// Serves the poll's queries, as the front panel does, until a hook stops the program.
  void poll_until_stopped() {
    const std::jthread poll([this] { model->status_poll(5); });
    while (!stop_requested()) {
      run_one();
      std::this_thread::yield();
    }
  }

  void poll_one_round() {
    resources.on_stored(resource_path::update_ext_status, request_stop);
    poll_until_stopped();
  }

  void expect_status(nusa::StatusCodes status, std::initializer_list<const char*> uuids) {
    for (const char* uuid : uuids) EXPECT_EQ(model->get_status(uuid), status) << uuid;
  }

  std::vector<nusa::BaseMsg> price_events() const {
    return publisher->events<nusa::BaseMsg>(topic::network_price_status);
  }

  const std::shared_ptr<nusa::NetworkStatus> model =
      nusa::make_network_status(publisher, errors, engine);
};

TEST_F(NetworkStatus, ChangesArePublishedAndRaiseTheError) {
  model->set_status_from_list({});
  model->set_status_from_list({{"a", nusa::ok}, {"a", nusa::price_update_failure}});
  const auto reports = publisher->events<nusa::NetworkStatusReport>(topic::network_status);
  ASSERT_EQ(reports.size(), 1);
  EXPECT_EQ(reports[0].status_packet().at("a"), nusa::price_update_failure);
  EXPECT_FALSE(price_events().back().status());
  model->check_for_node_errors();
  EXPECT_TRUE(has_error(ErrorCode::ModStatusError));

  model->set_status("a", nusa::price_update_failure);
  EXPECT_FALSE(price_events().back().status());
  model->set_status("a", nusa::command_blank);
  expect_status(nusa::unused, {"unknown"});
  EXPECT_TRUE(model->get_all_statuses().contains("unknown"));
  model->check_for_node_errors();
  EXPECT_FALSE(has_error(ErrorCode::ModStatusError));
}

TEST_F(NetworkStatus, PriceUpdateFlagSaysWhetherTheLastUpdateReachedEveryNode) {
  engine->log_price_sync_change("south-1", nusa::price_update_failure);
  poll_one_round();
  EXPECT_FALSE(model->get_network_price_update_status());

  model->set_and_publish_price_lifecycle(nusa::price_update_ok);
  EXPECT_TRUE(price_events().back().status());
  model->set_price_sync_status("south-1", nusa::price_update_failure);
  model->set_and_publish_price_lifecycle(nusa::price_update_failure);
  EXPECT_FALSE(price_events().back().status());
  model->set_network_price_lifecycle(nusa::price_update_ok);
  EXPECT_TRUE(model->get_network_price_update_status());

  // A run can fail where no node is recorded, as on a network that was not there.
  model->set_and_publish_price_lifecycle(nusa::price_update_failure);
  EXPECT_FALSE(price_events().back().status());
}

TEST_F(NetworkStatus, StoredStatusesTellWhatIsCutOff) {
  model->set_status(south_uuid, nusa::comm_error);
  model->write_to_disk();
  const auto tree = configured();
  EXPECT_TRUE(nusa::is_ancestor_in_comm_error("south-2-1", tree));
  EXPECT_FALSE(nusa::is_ancestor_in_comm_error(south_uuid, tree));
  EXPECT_THAT(nusa::collect_descendant_uuids(north_uuid, tree),
              ElementsAre("north-1", "north-1-1", "north-1-2"));

  poll_one_round();
  expect_status(nusa::unreachable, {"south-1-1", "south-2-1"});
  EXPECT_TRUE(south.frames().empty());
}

TEST_F(NetworkStatus, RoundQueriesEveryDisplayLastFirst) {
  wired.set_silent(2);
  for (const int module : {1, 2}) north.change_module(module, [](auto& m) { m.blanked = true; });
  engine->log_status_change("removed", nusa::comm_error);
  engine->log_price_sync_change("removed", nusa::price_sync_pending);
  engine->log_price_lifecycle(nusa::price_update_ok);
  poll_one_round();

  expect_status(nusa::ok, {"wired", "wired-1", "wired-3-1", "server", south_uuid, "legacy-2-1"});
  expect_status(nusa::comm_error, {"wired-2", "wired-2-1", "wired-2-2"});
  expect_status(nusa::command_blank, {"north-1", "north-1-2"});
  EXPECT_EQ(logged("Error on mod"), 1);
  EXPECT_TRUE(has_error(ErrorCode::ModStatusError));
  EXPECT_FALSE(model->get_all_statuses().contains("removed"));
  EXPECT_TRUE(model->get_all_price_sync_statuses().empty());
  EXPECT_EQ(price_events().back().value(), nusa::price_update_ok);

  const auto displays = publisher->events<nusa::Display>(topic::mod_status_display);
  ASSERT_EQ(displays.size(), 8);
  EXPECT_EQ(displays.front().uuid(), "legacy-2");
  auto written = resources.get<nusa::ModsConfigured>(resource_path::update_ext_status).value();
  EXPECT_TRUE(reports_blank(*modules_of(*get_display_by_uuid(&written, "north-1").display)[0]));
}

TEST_F(NetworkStatus, DisplayToleratesOneSilentModuleInFive) {
  edit_configured([](nusa::ModsConfigured& tree) {
    nusa::Display& display = *get_display_by_uuid(&tree, "wired-1").display;
    for (const int address : {3, 9, 4}) {
      nusa::Module& module = *display.add_children()->mutable_module();
      module.set_uuid("extra-" + std::to_string(address));
      module.set_linearaddr(address);
    }
  });
  poll_one_round();
  expect_status(nusa::comm_error, {"extra-9"});
  expect_status(nusa::ok, {"extra-4", "wired-1"});
}

TEST_F(NetworkStatus, DisplayWithoutAPortFailsWithItsParents) {
  engine->ports[1].clear_network_list();
  engine->note_ports_changed();
  poll_one_round();
  expect_status(nusa::comm_error, {"server", north_uuid, "north-1", "south-2-1"});
  expect_status(nusa::ok, {"wired-1"});
}

TEST_F(NetworkStatus, PollOutlivesFailedReadsAndANewConfigurationEndsTheRound) {
  int reads = 0;
  resources.on_read(resource_path::mods_configured, [&] {
    if (++reads == 1) throw std::runtime_error("busy");
    if (reads == 3) engine->flag_status_list_refresh();
  });
  poll_one_round();
  EXPECT_EQ(logged("skipping this round"), 1);
  EXPECT_EQ(publisher->events<nusa::Display>(topic::mod_status_display).size(), 1);
}

TEST_F(NetworkStatus, StopWithdrawsAQueryThatWaits) {
  {
    const std::jthread poll([this] { model->status_poll(5); });
    while (!engine->op_set(GetSingleModStatus)) std::this_thread::yield();
    request_stop();
  }
  EXPECT_FALSE(engine->any_op_set());
}

}  // namespace
}  // namespace pv5controller::test
