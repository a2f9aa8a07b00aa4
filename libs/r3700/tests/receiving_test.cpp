#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <r3700/factories.h>
#include <r3700/receiver.h>
#include <r3700/replies.h>

#include <numeric>
#include <vector>

namespace r3700 {
namespace {

using namespace std::string_literals;
using testing::ElementsAre;

/// The packets found in the stream, each as it would be sent.
std::vector<std::string> packets_in(std::string_view stream) {
  PacketReceiver receiver;
  std::vector<std::string> packets;
  for (const char byte : stream) {
    if (const auto packet = receiver.feed(byte)) packets.push_back(packet->serialize());
  }
  return packets;
}

RxResult last_result(std::string_view stream) {
  RxState rx;
  RxResult result{};
  for (const char byte : stream) result = r3700RxInt_PV5(byte, rx);
  return result;
}

std::string counting_bytes(std::size_t count) {
  std::string bytes(count, '\0');
  std::iota(bytes.begin(), bytes.end(), 0);
  return bytes;
}

TEST(Receiver, FindsPacketsAmongNoiseAndDamage) {
  const std::string first = create_passthrough_packet(7, 2, 1, true, false).serialize();
  const std::string longest = create_fileblock_packet(1, 2, counting_bytes(249)).serialize();
  std::string damaged = first;
  ++damaged[8];
  EXPECT_THAT(packets_in("\x00\x55\x13"s + first + damaged + "\xAA" + longest),
              ElementsAre(first, longest));
}

TEST(Receiver, SaysWhyAReceptionEnded) {
  EXPECT_EQ(last_result("\x55"), RxResult::taken);
  EXPECT_EQ(last_result("\x55\x55"), RxResult::sync_error);
  EXPECT_EQ(last_result("\x55\xAA\x01\x00\x04\xFC"s), RxResult::complete);
  EXPECT_EQ(last_result("\x55\xAA\x01\x00\x04\xFD"s), RxResult::checksum_error);
  EXPECT_EQ(last_result("\x55\xAA\x00\x01\x01\xFF\x02\xFE"s), RxResult::complete);
  EXPECT_EQ(last_result("\x55\xAA\x00\x01\x01\xFF\x02\xFF"s), RxResult::checksum_error);
}

TEST(Replies, AShortGenericReplyHasNoTarget) {
  EXPECT_EQ(generic_payload("").serialize(), "\0\0"s);
  EXPECT_EQ(generic_payload("abc").serialize(), "ab");
  EXPECT_EQ(generic_payload("abcdef").serialize(), "abcdef");
}

TEST(Replies, StatusFieldsLieAtTheirOffsets) {
  const get_status_response_payload status(counting_bytes(136));
  EXPECT_EQ(status.linear_address, 0x0302);
  EXPECT_EQ(status.firmware_revision, 0x0706);
  EXPECT_EQ(status.assembly_address, 0x0C0B);
  EXPECT_EQ(status.frame_count, 16);
  EXPECT_EQ(status.manual_dimming, 0x1716);
  EXPECT_EQ(status.window_flags[1], 0x1F1E);
  EXPECT_THAT(status.product_id_lookup, ElementsAre(40, 41, 42, 43));
  EXPECT_EQ(status.product_id_text[2][0], 48 + 2 * 19);
  EXPECT_EQ(status.temperature_kelvin, 0x8180);
  EXPECT_EQ(status.blank_display_flags, 132);
  EXPECT_EQ(status.error_flags, 0x8786);
}

TEST(Replies, ConfigurationFieldsLieAtTheirOffsets) {
  const get_config_response_payload reply(counting_bytes(163));
  EXPECT_EQ(reply.hardware_id, 0x0504);
  EXPECT_EQ(reply.firmware_revision, 0x0908);
  EXPECT_EQ(reply.configuration.marker, 11);
  EXPECT_EQ(reply.windows[1].marker, 27 + 34);
  EXPECT_EQ(reply.windows[3].extra.back(), 162);
}

TEST(Replies, MissingFieldsReadZero) {
  const get_status_response_payload status(counting_bytes(5));
  EXPECT_EQ(status.hardware_id, 4);
  EXPECT_EQ(status.error_flags, 0);
  EXPECT_FALSE(get_config_response_payload("").configuration.is_valid());
}

}  // namespace
}  // namespace r3700
