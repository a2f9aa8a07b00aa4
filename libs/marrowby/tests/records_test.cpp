#include <gtest/gtest.h>
#include <marrowby/mod_configuration.h>
#include <marrowby/mod_content_window.h>

#include <numeric>

namespace marrowby {
namespace {

std::string counting_bytes(std::size_t count) {
  std::string bytes(count, '\0');
  std::iota(bytes.begin(), bytes.end(), 0);
  return bytes;
}

/// Whether the record stays valid when one field is changed.
template <typename Record, typename Field>
bool valid_with(Record record, Field Record::*field, int value) {
  record.*field = static_cast<Field>(value);
  return record.is_valid();
}

TEST(Records, FieldsLieAtTheirWireOffsets) {
  const std::string bytes = counting_bytes(50);
  ByteReader reader(bytes);
  const auto configuration = mod_configuration_short::read(reader);
  const auto window = mod_content_window::read(reader);

  EXPECT_EQ(configuration.assembly_address, 0x0302);
  EXPECT_EQ(configuration.node_address, 4);
  EXPECT_EQ(configuration.position_flags, 0x0706);
  EXPECT_EQ(configuration.frame_count, 8);
  EXPECT_EQ(configuration.dimming_min, 0x0B0A);
  EXPECT_EQ(configuration.dimming_level, 0x0F0E);
  EXPECT_EQ(window.font_style, 16 + 9);
  EXPECT_EQ(window.window_flags, 0x1B1A);
  EXPECT_EQ(window.content_index, 16 + 13);
  EXPECT_EQ(window.extra.back(), 49);
  EXPECT_EQ(configuration.serialize() + window.serialize(), bytes);
}

TEST(Records, ConfigurationIsValidUpToItsLimits) {
  using Record = mod_configuration_short;
  const Record limits{
      .assembly_id = 18, .position_flags = 0x010F, .frame_count = 4, .dimming_mode = 4};
  EXPECT_TRUE(limits.is_valid());
  EXPECT_FALSE(valid_with(limits, &Record::assembly_id, 19));
  EXPECT_FALSE(valid_with(limits, &Record::reserved, 1));
  EXPECT_FALSE(valid_with(limits, &Record::position_flags, 0x0010));
  EXPECT_FALSE(valid_with(limits, &Record::position_flags, 0x0200));
  EXPECT_FALSE(valid_with(limits, &Record::frame_count, 0));
  EXPECT_FALSE(valid_with(limits, &Record::frame_count, 5));
  EXPECT_FALSE(valid_with(limits, &Record::dimming_mode, 5));
}

TEST(Records, WindowIsValidUpToItsLimits) {
  using Record = mod_content_window;
  Record limits{.marker = 1,
                .dimensions = {},
                .font_style = 5,
                .window_flags = 0x40FF,
                .content_index = 12,
                .hold_seconds = 10};
  EXPECT_TRUE(limits.is_valid());
  EXPECT_FALSE(valid_with(limits, &Record::marker, 0));
  EXPECT_FALSE(valid_with(limits, &Record::font_style, 6));
  EXPECT_FALSE(valid_with(limits, &Record::window_flags, 0x5000));
  EXPECT_FALSE(valid_with(limits, &Record::window_flags, 0x0100));
  EXPECT_FALSE(valid_with(limits, &Record::content_type, 2));
  EXPECT_FALSE(valid_with(limits, &Record::content_index, 13));
  EXPECT_FALSE(valid_with(limits, &Record::hold_seconds, 11));

  limits.content_type = Record::message_window;
  EXPECT_TRUE(valid_with(limits, &Record::content_index, 57));
  EXPECT_FALSE(valid_with(limits, &Record::content_index, 58));
}

TEST(Records, OnlyTheLowByteOfAHardwareIdCounts) {
  EXPECT_TRUE(valid_hwid(0xFF56));
  EXPECT_FALSE(valid_hwid(0x0057));
  EXPECT_FALSE(valid_hwid(0x0066));
}

}  // namespace
}  // namespace marrowby
