#include <gtest/gtest.h>
#include <pv5controller/pos/pos_interface.h>
#include <pv5controller/util/directories.h>
#include <schema/Nusa.pb.h>
#include <tansy/log.h>

#include <fstream>

namespace pv5controller {
namespace {

class PosConfiguration : public testing::Test {
 protected:
  PosConfiguration() { line_flags.fill(7); }

  static void store_products(const std::string& json) {
    const auto path = fileops::data_file("pv5_products");
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path) << json;
  }

  bool switch_to(std::uint8_t type) {
    return link.setPOSMode(type, nullptr, link.config, line_flags);
  }

  POSInterface link{'1', '1'};
  LineBytes line_flags{};
};

TEST_F(PosConfiguration, InvalidTypeResetsTheRecordButNotTheRunningState) {
  PosConfig_s stored{.posType = 9, .posFlags = 0x40};
  link.config.posFlags = pos_flag::update_failed;
  EXPECT_FALSE(link.init({}, stored, line_flags));
  EXPECT_EQ(stored.productId, link.defaultConfig.productId);
  EXPECT_EQ(stored.posFlags, 0x40);
  EXPECT_EQ(link.config.posType, pos_type::manual);
  EXPECT_EQ(link.config.posFlags, pos_flag::update_failed);
  EXPECT_EQ(line_flags, LineBytes{});
}

TEST_F(PosConfiguration, InvalidFieldOfAnEnabledLineIsReplacedWithAWarning) {
  std::string log;
  const tansy::LogSink sink([&](const tansy::LogItem& item) { log += item.text; });
  PosConfig_s stored = link.defaultConfigNumbered;
  stored.lineEnabled = {1, 1};
  stored.productId = {42, 0, 500};
  EXPECT_FALSE(link.ValidNVPOSConfig(stored));
  EXPECT_EQ(stored.productId[0], 42);
  EXPECT_EQ(stored.productId[1], 2);
  EXPECT_EQ(stored.productId[2], 3);
  EXPECT_TRUE(log.ends_with(
      "POS configuration validation failed: product 2 sign number value 0 is invalid for POS type "
      "4. Replacing with default value 2."))
      << log;
}

TEST_F(PosConfiguration, TypeBringsItsDefaultsAndFollowsTheProducts) {
  store_products(R"({"products": [
      {"enabled": true, "offset": "0.53", "negOffset": true, "pctOffset": "2.9"},
      {"offset": "cheap"}, {"enabled": true}]})");
  link.offsets.fill({1, 1, 1, 1});
  link.SetDimmingPOSControlled();
  EXPECT_TRUE(switch_to(pos_type::sapphire));
  EXPECT_EQ(link.config.productId, link.defaultConfigNumbered.productId);
  EXPECT_EQ(link.config.lineEnabled, (LineBytes{1, 0, 1}));
  EXPECT_EQ(link.offsets, (OffsetTable{{{53, offset_subtracted, 2, 0}}}));
  EXPECT_FALSE(link.dimming_is_pos_mapped());

  link.config.productId[0] = 42;
  store_products(R"({"products": [{}, {"enabled": true}]})");
  EXPECT_TRUE(switch_to(pos_type::sapphire));
  EXPECT_EQ(link.config.productId[0], 42);
  EXPECT_EQ(link.config.lineEnabled, (LineBytes{0, 1}));

  store_products("not json");
  const PosConfig_s before = link.config;
  EXPECT_ANY_THROW(switch_to(pos_type::gsite));
  EXPECT_EQ(link.config, before);

  store_products(R"({"products": [{"offset": "1"}]})");
  EXPECT_TRUE(switch_to(pos_type::manual));
  EXPECT_EQ(link.offsets, OffsetTable{});
}

}  // namespace
}  // namespace pv5controller
