#include "panel/eeprom.h"

#include <gtest/gtest.h>
#include <tansy/files.h>

#include <filesystem>
#include <vector>

namespace panel {
namespace {

namespace fs = std::filesystem;
using namespace pv5controller;
using Bytes = std::vector<std::uint8_t>;

/// A file in which neighbouring bytes differ, and none is 0.
Bytes patterned_file(std::size_t size, char minor_version) {
  Bytes file(size);
  for (std::size_t i = 0; i < size; ++i) file[i] = static_cast<std::uint8_t>(i % 251 + 1);
  file[1] = '1';
  file[2] = minor_version;
  return file;
}

TEST(EepromFile, EveryFieldHasItsOffsetAndEveryStoredByteSurvives) {
  Bytes file = patterned_file(eeprom_size + 3, '1');
  const EepromImage image = to_eeprom_image(decode_eeprom_file(file));
  const LegacyTables& tables = image.legacy.tables;
  const std::pair<std::size_t, std::uint8_t> fields[] = {
      {10, image.pos_config.posType},
      {106, image.pos_offsets[0]},
      {145, image.function},
      {151, image.line_prices[1].type},
      {221, tables.frame_hold},
      {222, tables.frame_mask},
      {227, image.legacy.sign_config.levelZero},
      {233, tables.rtd_addresses[0]},
      {235, tables.line_map.get(0)},
      {267, tables.pv3_address_table.get(0)},
      {523, tables.driver_info_table.get(0)},
      {779, tables.driver_type.get(0)},
      {783, image.address_table_built},
      {784, image.manager_flag},
      {785, image.setup_saved},
      {786, tables.window_record.network},
  };
  for (const auto& [offset, value] : fields) EXPECT_EQ(value, file[offset]) << offset;

  for (const int unstored : {102, 104, 105, 228}) file[unstored] = 0;
  file.resize(eeprom_size);
  const EepromBytes written = to_bytes(image);
  EXPECT_EQ(Bytes(written.begin(), written.end()), file);
}

TEST(EepromFile, ShortOrForeignFileGivesTheDefault) {
  for (const Bytes& file : {Bytes{}, Bytes{0, '1'}, patterned_file(791, '1'),
                            patterned_file(755, '0'), patterned_file(792, '2')}) {
    EXPECT_EQ(decode_eeprom_file(file), default_eeprom_image()) << file.size();
  }
}

TEST(EepromFile, OlderLayoutIsUpgraded) {
  const Bytes old = patterned_file(old_eeprom_size, '0');
  const EepromBytes upgraded = decode_eeprom_file(old);
  const std::pair<int, int> moved[] = {{0, 0},     {10, 10},   {22, 22},   {23, 26},   {58, 67},
                                       {60, 72},   {83, 95},   {99, 117},  {100, 121}, {124, 145},
                                       {184, 205}, {185, 221}, {193, 229}, {487, 523}, {749, 785}};
  for (const auto& [from, to] : moved) EXPECT_EQ(upgraded[to], old[from]) << from;
  for (const int zero : {23, 68, 71, 96, 102, 118, 228, 787, 791}) {
    EXPECT_EQ(upgraded[zero], 0) << zero;
  }
  EXPECT_EQ(upgraded[2], '1');
  EXPECT_EQ(upgraded[786], 0xFF);
  EXPECT_EQ(to_eeprom_image(upgraded).line_prices[12], (data3_s{14, 0x21, {0x08, 0x00, '9'}}));
}

TEST(EepromStore, WritesOnlyALoadedImageThatHasChanged) {
  const fs::path file = "/var/lib/nusa/pv5/eeprom.bin";
  EXPECT_TRUE(save_eeprom_image());
  load_eeprom_image();
  eeprom.function = 17;
  EXPECT_FALSE(save_eeprom_image()) << "the directory is missing";

  fs::create_directories(file.parent_path());
  EXPECT_TRUE(save_eeprom_image());
  fs::create_hard_link(file, file.parent_path() / "same");
  eeprom.pos_config.posFlags = pos_flag::updating;
  save_eeprom_image();
  EXPECT_EQ(fs::hard_link_count(file), 2U) << "the file was replaced";

  eeprom = {};
  load_eeprom_image();
  EXPECT_EQ(eeprom.function, 17);
}

TEST(AddressTable, SteppingWrapsAndEndsAtTheMarkedRuns) {
  eeprom = {};
  for (const int address : {0, 1, 2, 62, 63})
    eeprom.legacy.tables.driver_info_table.set(0, address, 0x10);
  comm_option port;
  EXPECT_EQ(last_marked_address(port), 0) << "a port without networks has no table";
  EXPECT_EQ(previous_address(port, 0), no_address);

  port.add_network();
  EXPECT_EQ(next_address(port, 63), 0);
  EXPECT_EQ(next_address(port, 1), 2);
  EXPECT_EQ(next_address(port, 2), no_address);
  EXPECT_EQ(previous_address(port, 0), 63);
  EXPECT_EQ(previous_address(port, 62), no_address);

  eeprom.legacy.tables.driver_info_table.bytes.fill(0x10);
  EXPECT_EQ(last_marked_address(port), 63);
  EXPECT_EQ(next_address(port, 63), no_address);
}

}  // namespace
}  // namespace panel
