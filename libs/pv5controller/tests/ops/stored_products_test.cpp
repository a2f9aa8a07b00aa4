#include <gtest/gtest.h>
#include <pv5controller/modules/r3700_manager.h>
#include <pv5controller/ops/transmit_op_manager.h>
#include <pv5controller/price/price.h>
#include <pv5controller/resource_paths.h>
#include <pv5controller/sign_state.h>
#include <pylon/resources/proto_resource.h>
#include <pylon/routes/resource_route.h>
#include <pylon/server.h>
#include <pylon/subsystem.h>
#include <tansy/paths.h>
#include <tansy/uri.h>

namespace pv5controller {
namespace {

// A file-backed resource has one tag for each format, and its callback takes the sign state lock on
// a worker of the server.
TEST(StoredProducts, PosPriceGoesThroughTheResourceAndBackIntoTheTables) {
  TransmitOpManager engine;
  const auto manager = std::make_shared<R3700Manager>();
  PosConfig_s config;
  PosPriceUpdate_s update;
  OffsetTable offsets{};
  const auto convert = [&](const auto&, const std::optional<nusa::PV5Products>& table,
                           const auto&) {
    engine.process_json_data_pv5(table.value(), TenthsFormat::nine_tenths, config, update,
                                 offsets.data(), manager);
  };

  std::filesystem::create_directories(tansy::paths::controller_run_dir);
  pylon::ZmqSubsystem messaging(nullptr);
  const auto resource = std::make_shared<pylon::ProtoResource<nusa::PV5Products>>(
      "/tmp/pv5_products", convert, nullptr, nullptr);
  nusa::PV5Products table;
  table.add_products()->set_id("none");
  resource->set(table);
  messaging.add_server(4, tansy::make_uri(tansy::paths::controller_endpoint))
      ->add(std::make_shared<pylon::ResourceRoute>(
          "products", "get,put", pylon::RoutePattern(resource_path::products), resource));

  {
    const auto lock = lock_sign_state();
    manager->price_records[0] = {
        record_type::decimal, price_layout::with_tenths, {0xF3, 0x45, '9'}};
  }
  engine.sync_front_end_prices(manager->price_records.data(), manager->display_price_records.data(),
                               config, update, offsets.data());

  EXPECT_EQ(resource->get().value().products(0).price(), "3.459");
  EXPECT_EQ(Price(copy_sign_state(manager->display_price_records)[0]).text(), "3.459");
}

}  // namespace
}  // namespace pv5controller
