#include <gtest/gtest.h>
#include <pv5controller/pos/framing.h>
#include <pv5controller/pos/messages.h>
#include <pv5controller/pos/pos_interface.h>

namespace pv5controller {
namespace {

template <typename Framer>
int packets_in(const PosFrame& bytes) {
  Framer framer;
  int count = 0;
  for (const std::uint8_t byte : bytes) count += framer.feed(byte).packet.has_value();
  return count;
}

TEST(PosFraming, GSiteCheckByteMayHaveAnyValueAndParityIsIgnored) {
  for (std::uint8_t check = 0; check < 0x20; ++check) {
    const auto second = static_cast<std::uint8_t>('J' ^ 0x02 ^ 0x03 ^ check);
    EXPECT_EQ(packets_in<GSiteFramer>({0x82, 'J', second, 0x83, check}), 1) << int{check};
  }
}

TEST(PosFraming, Pam1000StrayEtxDoesNotRepeatTheFrame) {
  EXPECT_EQ(packets_in<Pam1000Framer>({0x02, 'X', 0x03, '1', 0x03}), 1);
}

TEST(PosFraming, AlliedNeedsBothSumsToBeZero) {
  EXPECT_EQ(allied_frame("A"), (PosFrame{0x02, 0x41, 0x7D, 0x41, 0x03}));
  EXPECT_EQ(packets_in<AlliedFramer>(allied_frame("A\x10\x03")), 1);
  EXPECT_EQ(packets_in<AlliedFramer>({0x02, 0x80, 0x03}), 0);
}

TEST(PosMessages, PricesArePackedForTheLayout) {
  const struct {
    decltype(&decode_gsite_price) decode;
    std::string_view packet;
    std::uint8_t layout;
    PriceDigits digits;
  } cases[] = {
      {decode_gsite_price, "\2J13457\3", 0x21, {0xF3, 0x45, '9'}},
      {decode_gsite_price, "\2J13457\3", 0x22, {0x34, 0x59, ' '}},
      {decode_gsite_price, "\2J10000\3", 0x22, {0xFF, 0xFF, ' '}},
      {decode_gsite_price, "\2J1 999\3", 0x21, {0xFF, 0x99, '9'}},
      {decode_pam1000_price, "\2X001100----\3", 0x22, {0xFF, 0xFF, ' '}},
      {decode_allied_price, " 0017DISQVAr01111 3457cc", 0x22, {0x34, 0x57, '9'}},
      {decode_allied_price, " 0017DISQVAr01111 0000cc", 0x22, {0xFF, 0xFF, ' '}},
      {decode_autogas_price, "032001230xxxx100", 0x21, {0xF1, 0x23, '0'}},
      {decode_autogas_price, "032003450xxxx100", 0x22, {0x34, 0x5F, ' '}},
      {decode_sapphire_price, "101040034592", 0x22, {0x45, 0x99, ' '}},
      {decode_sapphire_price, "101049876546", 0x21, {0xFF, 0x98, '9'}},
      {decode_generic_price, "!P,1,345.9\3", 0x21, {0xF3, 0x45, '9'}},
      {decode_generic_price, "!P,1,3.4\3", 0x21, {0xF3, 0x40, '9'}},
      {decode_generic_price, "!P,1,12.3456789\3", 0x22, {0x12, 0x39, 0x56}},
      {decode_generic_price, "!P,1, \3", 0x21, {0xFF, 0xFF, '9'}},
  };
  for (const auto& c : cases) {
    PosPacket packet;
    for (const char byte : c.packet) packet.push(static_cast<std::uint8_t>(byte));
    const auto message = c.decode(packet, {record_type::decimal, c.layout, {0x11, 0x11, ' '}});
    ASSERT_TRUE(message) << c.packet;
    EXPECT_EQ(message->price.digits, c.digits) << c.packet;
  }
}

TEST(PosMessages, NumbersSkipSpacesAndEndAtTheTerminator) {
  EXPECT_EQ(POSInterface::ASCII2Int("1 2,5", 10, 5, ','), 12);
  EXPECT_EQ(POSInterface::ASCII2Int("1fG", 16, 2, 0), 0x1F);
  EXPECT_EQ(POSInterface::ASCII2Int("1G", 16, 2, 0), 0);
}

}  // namespace
}  // namespace pv5controller
