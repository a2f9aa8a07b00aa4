#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <r3700/factories.h>

#include <numeric>
#include <stdexcept>
#include <vector>

namespace r3700 {
namespace {

using marrowby::Test_Pattern;
using Bytes = std::vector<std::uint8_t>;

Bytes bytes_of(std::string_view text) { return {text.begin(), text.end()}; }

Bytes around_prices(Bytes head, const PriceArray& prices) {
  for (const std::uint8_t byte : prices) head.push_back(byte);
  for (const std::uint8_t byte : {7, 0, 9}) head.push_back(byte);
  return head;
}

Bytes filled(Bytes head, std::size_t size) {
  head.resize(size);
  return head;
}

TEST(Factories, EveryRequestHasItsAddressAndPayload) {
  constexpr std::uint16_t target = 0x0102;
  PriceArray prices;
  std::iota(prices.begin(), prices.end(), 100);

  const struct {
    r3700_packet packet;
    std::uint8_t address;
    Bytes payload;
  } cases[] = {
      {create_passthrough_packet(3, target, 1, false, true), 3, {48, 1, 2, 1, 0, 1}},
      {create_grandparent_passthrough_packet(true), 0, {48, 0, 1, 0, 1, 0}},
      {create_display_mode_packet(3, target, marrowby::MTRX_Display_Mode::test),
       3,
       {96, 0x80, 2, 1, 4, 0}},
      {*create_test_pattern_packet(3, target, Test_Pattern{49}, 7, {1, 2, 3, 4, 5, 6, 7, 8}),
       3,
       {17, 1, 2, 1, 49, 7, 1, 2, 3, 4, 5, 6, 7, 8}},
      {create_dimming_packet(target, DimmingMode::automatic, 50, 0, 256),
       0,
       {229, 3, 2, 1, 0, 0, 0x0F, 0x02, 31, 0, 0xFF, 0x03, 0, 0}},
      {create_dimming_calibration_packet(5, 7), 0, filled({229, 254, 5, 0, 5, 0, 7}, 14)},
      {create_font_style_packet(target, nusa::Font_Style{5}, 0x1234),
       0,
       {113, 0x80, 2, 1, 4, 0x12, 0x34}},
      {create_font_style_packet(0, nusa::Font_Style{0}, 0), 0, {113, 0x80, 0, 0, 255, 0, 0}},
      {create_frame_config_packet(target, 3, {4, 5, 6, 7}), 0,
       filled({255, 0x83, 2, 1, 0, 3, 4, 5, 6, 7}, 15)},
      {create_frame_advance_packet(target), 0, {98, 0, 2, 1, 0, 0}},
      {create_product_id_packet(3, target, 7, 0x41, 6), 3, {112, 0x80, 2, 1, 7, 0x81}},
      {create_ostra_update_legacy_packet(prices, 7, 9), 0, around_prices({254, 0}, prices)},
      {create_ostra_update_nusa_packet(3, target, prices, 7, 9), 3,
       around_prices({224, 0, 2, 1}, prices)},
      {create_latch_packet(target), 0, {99, 0, 2, 1, 0, 0}},
      {create_toggle_status_leds_packet(target), 0, {114, 0, 2, 1, 0, 0}},
      {create_blank_sign_wrapper_packet(3, target, true), 0,
       filled({230, 0, 1, 0, 15, 0, 3, 2, 1}, 13)},
      {create_blank_sign_wrapper_packet(3, target, false), 0,
       filled({230, 0, 1, 0, 15, 0, 3, 2, 1, 1}, 13)},
      {create_radio_name_packet("ab"), 0, filled({117, 0, 1, 0, 'a', 'b'}, 24)},
      {create_rssi_led_packet(), 0, filled({116, 0, 1, 0}, 10)},
      {create_global_reset_packet(), 0, {228, 0, 0, 0, '0', '0'}},
      {create_addressing_init_packet(), 0, {64, 0, 1, 0, 0, 0}},
      {create_addressing_status_packet(target), 0, {68, 0, 2, 1}},
      {create_get_status_packet(target), 0, {2, 0, 2, 1, 0, 0}},
      {create_get_config_packet(target), 0, {225, 0, 2, 1, 0, 0}},
      {create_set_config_packet(target, {.marker = 1, .assembly_address = 0x0304}), 0,
       filled({1, 0, 2, 1, 1, 0, 4, 3}, 20)},
      {create_wrapper_status_packet(), 0, {231, 0, 1, 0, '_', '_'}},
      {create_wrapper_packet(Layer2_Command::latch, 8, 3, target, "x"),
       0,
       {230, 0, 1, 0, 99, 8, 3, 2, 1, 'x'}},
      {create_wrapped_get_status_packet(3, target), 0, {230, 0, 1, 0, 2, 0, 3, 2, 1, 0, 0}},
      {create_wrapped_ostra_update_packet(3, target, prices, 7, 9), 0,
       around_prices({230, 0, 1, 0, 224, 0, 3, 2, 1}, prices)},
      {create_bootload_packet(3, target, "x", true, true), 3, {39, 1, 2, 1, 'x'}},
      {create_bootload_packet(3, target, "x", true, false), 3, {40, 1, 2, 1, 'x'}},
      {create_bootload_packet(3, target, "x", false, true), 3, {41, 2, 2, 1, 'x'}},
      {create_bootload_packet(3, target, "x", false, false), 3, {42, 2, 2, 1, 'x'}},
      {create_fileblock_packet(target, 0x0304, "x"), 0, {43, 2, 2, 1, 4, 3, 'x'}},
      {create_generic_packet(3, Layer2_Command::latch, 8, std::nullopt, "x"), 3, {99, 8, 'x'}},
  };
  for (const auto& [packet, address, payload] : cases) {
    SCOPED_TRACE(int{payload.front()});
    EXPECT_EQ(bytes_of(packet.payload->serialize()), payload);
    EXPECT_EQ(packet.address, address);
    EXPECT_EQ(packet.tag_cmd, TagCommand::data);
  }
}

TEST(Factories, PacketsReachTheLineWithTheirChecksums) {
  EXPECT_EQ(bytes_of(create_identify_packet().serialize()), (Bytes{0x55, 0xAA, 0, 0, 3, 0xFE}));
  EXPECT_EQ(bytes_of(create_addressing_status_packet(1).serialize()),
            (Bytes{0x55, 0xAA, 0, 4, 4, 0xF9, 68, 0, 1, 0, 0xBB}));
}

TEST(Factories, WhatFitsNoPacketIsRefused) {
  const auto data = [](std::size_t size) { return std::string(size, 'x'); };
  const auto wrapped = [&](std::size_t size) {
    return create_wrapper_packet({}, 0, 0, 0, data(size));
  };
  const auto untargeted = [&](std::size_t size) {
    return create_generic_packet(0, {}, 0, {}, data(size));
  };

  EXPECT_EQ(create_fileblock_packet(1, 1, data(max_fileblock_size)).payload->get_byte_count(), 255);
  EXPECT_THROW((void)create_fileblock_packet(1, 1, data(max_fileblock_size + 1)),
               std::length_error);
  EXPECT_NO_THROW(wrapped(246));
  EXPECT_THROW(wrapped(247), std::length_error);
  EXPECT_NO_THROW(untargeted(253));
  EXPECT_THROW(untargeted(254), std::length_error);

  EXPECT_EQ(create_radio_name_packet(data(25)).payload->serialize().substr(4), data(20));
  EXPECT_FALSE(create_test_pattern_packet(0, 0, Test_Pattern{0}, 0, {}));
  EXPECT_FALSE(create_test_pattern_packet(0, 0, Test_Pattern{50}, 0, {}));
}

TEST(Factories, PercentagesBecomeIntensities) {
  const std::pair<unsigned, int> cases[] = {{1, 40},     {10, 130},   {99, 1013},
                                            {100, 1023}, {101, 1023}, {300, 1023}};
  for (const auto& [percent, intensity] : cases) EXPECT_EQ(percent_to_16b(percent), intensity);
}

TEST(PriceArray, HoldsFourCharactersForEachOfTwelveRecords) {
  const Bytes records{0x12, 0x34, 0x99, 0x1A, 0xF9, 0x99, 0xFF, 0xFF, 0x99};
  EXPECT_THAT(convert_bcd_to_price_array(records),
              testing::ElementsAreArray(filled(bytes_of("12341  9\xFF\xFF\xFF\xFF"), 48)));
  EXPECT_THAT(convert_bcd_to_price_array(Bytes(13 * 3, 0x77)), testing::Each('7'));
}

}  // namespace
}  // namespace r3700
