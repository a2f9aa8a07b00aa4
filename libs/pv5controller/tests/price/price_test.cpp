#include <gtest/gtest.h>
#include <pv5controller/ports/window_flags.h>
#include <pv5controller/price/offsets.h>
#include <pv5controller/price/price.h>
#include <pv5controller/price/price_record.h>
#include <schema/Nusa.pb.h>

#include <numeric>

namespace pv5controller {
namespace {

Price price(std::uint8_t layout, PriceDigits digits) {
  return Price({record_type::decimal, layout, digits});
}

TEST(Price, ReadsEachRecordByItsOwnLayout) {
  const struct {
    std::uint8_t layout;
    PriceDigits digits;
    const char* text;
  } cases[] = {
      {0x21, {0xF3, 0x45, '9'}, "3.459"},  {0x21, {0x03, 0x45, 9}, "3.459"},
      {0x21, {0x03, 0x45, 0x90}, "3.459"}, {0x21, {0xF3, 0x45, '0'}, "3.450"},
      {0x21, {0xF3, 0x45, ' '}, "3.450"},  {0x21, {0xFF, 0x99, '9'}, "0.999"},
      {0x31, {0x34, 0x59, 0}, "3.459"},    {0x31, {0x24, 0x5F, ' '}, "2.450"},
      {0x22, {0x12, 0x34, 9}, "12.34"},    {0x21, {0xFF, 0xFF, '9'}, "?.??0"},
      {0x22, {0xFF, 0xFF, ' '}, "?.??0"},
  };
  for (const auto& c : cases) {
    const Price read = price(c.layout, c.digits);
    EXPECT_EQ(read.text(), c.text);
    EXPECT_EQ(read.blank(), is_blank_price_text(c.text)) << c.text;
    EXPECT_EQ(price(c.layout, read.digits()), read) << c.text;
    EXPECT_EQ(price(c.layout, read.digits(TenthsByte::character)), read) << c.text;
  }
}

TEST(Price, OffsetsApplyInThePricesOwnUnits) {
  constexpr auto minus = offset_subtracted;
  const Price small = price(0x21, {0x03, 0x45, 9});
  const struct {
    Price price;
    POSoffs_s offsets;
    const char* text;
  } cases[] = {
      {small, {}, "3.459"},
      {small, {10, minus, 0, 0}, "3.359"},
      {small, {5, 0, 10, minus}, "3.163"},
      {small, {400, minus, 0, 0}, "0.000"},
      {small, {6554, 0, 0, 0}, "9.999"},
      {price(0x31, {0x34, 0x59, 0}), {10, 0, 0, 0}, "3.559"},
      {price(0x22, {0x12, 0x34, 0}), {10, 0, 0, 0}, "12.44"},
      {Price(), {10, 0, 10, 0}, "?.??0"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.price.with_offsets(c.offsets).text(), c.text);
}

TEST(Price, TextSurvivesItsRecordInEveryTenthsFormat) {
  for (const char* name : {"9/10", "small 9", "small 7", "none", "adjustable"}) {
    const auto read = [&](const std::string& text) {
      return Price(to_price_record(text, to_tenths_format(name)).value());
    };
    for (const char* text : {"0.009", "0.992", "3.459", "9.990", "10.00", "12.34", "?.??0"}) {
      EXPECT_EQ(read(text).text(), text) << name;
      const std::string shown = read(text).with_offsets({53, 0, 2, offset_subtracted}).text();
      EXPECT_EQ(read(shown).text(), shown) << name;
    }
  }
}

TEST(Price, TenthsFormatCompletesAShortText) {
  using enum TenthsFormat;
  const std::tuple<const char*, TenthsFormat, const char*> cases[] = {
      {"1.23", nine_tenths, "1.239"}, {"1.23", small_7, "1.237"},    {"1.23", none, "1.230"},
      {"10.5", nine_tenths, "10.50"}, {"1.2x", adjustable, "1.200"}, {".99", none, "0.990"}};
  for (const auto& [text, format, read] : cases) {
    EXPECT_EQ(Price(to_price_record(text, format).value()).text(), read);
  }
  EXPECT_FALSE(to_price_record("1,50", nine_tenths));
}

// Taken nowhere: too many digits, or no number.
const std::vector<std::string> never_shown = {
    "003.459", "0003.459", "12345", "3.4599", "100.04", "109.99", std::string(300, '1'),
    "1,50",    "-1.2",     "3..45", " 3.45",  ".",      "?.?1?",  "3.45x"};

TEST(Price, UnderAnAlignedPointOnlyTextsThatTheSignShowsAsWrittenAreTaken) {
  // A third decimal from 10 on, as in 12.345, stays with the record for the tenths digit.
  const std::vector<std::string> taken = {"3.459",  "3.451", "0.99",  ".99",   "3.45",  "3",
                                          "3.",     "0",     "10",    "12.34", "9.999", "12.345",
                                          "99.999", "00.5",  "?.??0", "?.???", ""};
  for (const char* name : {"9/10", "small 9", "small 7"}) {
    const TenthsFormat format = to_tenths_format(name);
    const auto expect = [&](const std::vector<std::string>& texts, bool is_taken) {
      for (const auto& text : texts) {
        EXPECT_EQ(is_price_text(text, format, 1), is_taken) << "'" << text << "' under " << name;
      }
    };
    expect(taken, true);
    expect(never_shown, false);
    expect({"123.4"}, false);
  }
}

TEST(Price, UnderAFreePointOnlyNumbersInThePlaceOfTheFirstLineAreTaken) {
  const struct {
    const char* first_line;
    std::vector<std::string> taken, refused;
  } signs[] = {
      {"3.459",
       {"3.459", "0.99", ".99", "3.45", "3", "3.", "9.950", "?.??0", ""},
       {"12.34", "09.95", "175.0", "10", "00.5", "12.345"}},
      {"12.34", {"12.34", "09.95", "10.00", "00.5", "10", "?.??0"}, {"3.459", "9.950", ".99", "3"}},
      {"175.0", {"175.0", "099.9", "176.0", "123.4", "100"}, {"17.50", "3.459", "1000"}},
  };
  for (const char* name : {"none", "adjustable"}) {
    const TenthsFormat format = to_tenths_format(name);
    for (const auto& sign : signs) {
      nusa::PV5Products table;
      table.add_products()->set_display_price(sign.first_line);
      const std::size_t point = decimal_point_offset(name, table);
      const auto expect = [&](const std::vector<std::string>& texts, bool taken) {
        for (const auto& text : texts) {
          EXPECT_EQ(is_price_text(text, format, point), taken)
              << "'" << text << "' under " << name << " after " << sign.first_line;
        }
      };
      expect(sign.taken, true);
      expect(sign.refused, false);
      expect(never_shown, false);
    }
  }
}

TEST(Price, WithoutAPointTheFirstLineDrawsNoneOrOneAfterTheFirstDigit) {
  nusa::PV5Products table;
  table.add_products()->set_display_price("1234");
  const std::size_t none = decimal_point_offset("none", table);
  for (const char* text : {"1234", "0123", "1234."}) {
    EXPECT_TRUE(is_price_text(text, TenthsFormat::none, none)) << text;
  }
  for (const char* text : {"123", "12.34", "1.234"}) {
    EXPECT_FALSE(is_price_text(text, TenthsFormat::none, none)) << text;
  }
  const std::size_t adjustable = decimal_point_offset("adjustable", table);
  EXPECT_FALSE(is_price_text("1234", TenthsFormat::adjustable, adjustable));
  EXPECT_TRUE(is_price_text("1", TenthsFormat::adjustable, adjustable));
}

TEST(Price, ShownTextIsWhatTheModulesDraw) {
  using enum TenthsFormat;
  const std::tuple<const char*, TenthsFormat, std::size_t, std::optional<std::string>> cases[] = {
      {"09.95", none, 1, "0.995"},       {"09.95", adjustable, 2, "09.95"},
      {"12345", none, 2, "12.34"},       {"3", none, 1, "3."},
      {"123", none, 4, "123 ."},         {"12345", nine_tenths, 1, "12.34"},
      {"3.45", nine_tenths, 1, "3.459"}, {"1,50", none, 1, std::nullopt},
      {"?.??0", none, 1, "?.??0"}};
  for (const auto& [text, format, point, shown] : cases) {
    EXPECT_EQ(shown_price_text(text, format, point), shown) << text;
  }
}

TEST(Offsets, EveryAmountSurvivesItsText) {
  for (unsigned amount = 0; amount <= 0xFFFF; ++amount) {
    ASSERT_EQ(try_offset_hundredths(offset_text(static_cast<std::uint16_t>(amount))), amount);
  }
}

TEST(Offsets, UnusableTextsStayInRange) {
  for (const char* text : {"", "abc", "nan", "inf"}) {
    EXPECT_EQ(offset_hundredths(text), 0) << text;
    EXPECT_FALSE(try_offset_hundredths(text)) << text;
  }
  EXPECT_EQ(try_offset_hundredths("-0.10"), 0);
  EXPECT_EQ(offset_hundredths("655.36"), 65535);
  EXPECT_FALSE(try_offset_hundredths("655.36"));
  EXPECT_EQ(offset_percent("2.9"), 2);
}

TEST(Records, PosConfigurationKeepsItsStoredLayout) {
  std::array<std::uint8_t, pos_config_size> bytes{};
  std::iota(bytes.begin(), bytes.end(), 0);
  const PosConfig_s config = to_pos_config(bytes);
  EXPECT_EQ(config.grade[0], 16);
  EXPECT_EQ(config.priceType[14], 60);
  EXPECT_EQ(config.productId[0], 63 << 8 | 62);
  EXPECT_EQ(config.pollLine, 92);
  EXPECT_EQ(config.posFlags, 95 << 8 | 94);
  EXPECT_EQ(to_bytes(config), bytes);
}

}  // namespace
}  // namespace pv5controller
