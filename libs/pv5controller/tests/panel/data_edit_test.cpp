#include <pv5controller/panel/data_edit.h>
#include <pv5controller/price/price.h>

#include <vector>

#include "keypad_fixture.h"

namespace pv5controller {
namespace {

using Bytes = std::vector<std::uint8_t>;

class ValueEntry : public KeypadFixture {
 protected:
  /// Edits as the price screen does, where the operator's UPDATE key stores too.
  Bytes edited(Bytes record) {
    const Bytes before = record;
    editor.edit_data = record;
    lcd.init();
    as_cold_function([&] {
      const bool stored = editor.DataEditWithKeyBreakAndExitCold(
          keypad, lcd, asterisk_after_value, 0, nullptr, key_number::update + 1);
      EXPECT_EQ(stored, record != before);
    });
    keypad.RemoveKeyFromBuffer();
    return record;
  }

  const Bytes price{14, 0x21, 0x03, 0x45, '9'};
  DataEditInterface editor;
};

TEST_F(ValueEntry, EachEndingStoresOrAbandons) {
  const std::pair<const char*, Bytes> cases[] = {
      {"56789e", {14, 0x21, 0xF7, 0x89, '9'}},
      {"5e", {14, 0x21, 0xFF, 0xF5, '9'}},
      {"qe", {14, 0x21, 0xFF, 0xFF, '9'}},
      {"q1q299u", {14, 0x21, 0xF2, 0x99, '9'}},
      {"12qq", price},
      {"12m", price},
  };
  for (const auto& [keys, expected] : cases) {
    type(keys);
    EXPECT_EQ(edited(price), expected) << keys;
  }
}

TEST_F(ValueEntry, HalfTypedDigitsAreNotStoredByAForcedPressOrAStop) {
  type("12");
  keypad.ForceKeyPress(key_number::update | key_pressed);
  EXPECT_EQ(edited(price), price);

  type("12e");
  on_idle = request_stop;
  EXPECT_EQ(edited(price), price);
}

TEST_F(ValueEntry, ShowsTheDigitsWithAnAsteriskThatGoesAway) {
  std::string first;
  on_idle = [&] {
    editor.UpdateEditAsterisk(lcd);
    if (first.empty()) first = lcd.line(1);
  };
  type("5e");
  edited(price);
  EXPECT_EQ(first, "3.45*           ");
  EXPECT_EQ(lcd.line(1),
            "\xA5.\xA5"
            "5            ");
}

TEST_F(ValueEntry, DamagedCountNeverReachesBeyondTheRecord) {
  type("123e");
  EXPECT_EQ(edited({11, 200, 0x00}), (Bytes{11, 200, 0x23}));
}

TEST_F(ValueEntry, BinaryValueChangesOnlyWhenStored) {
  const struct {
    std::uint16_t value;
    std::uint8_t digits;
    const char* keys;
    std::uint16_t expected;
  } cases[] = {{65535, 4, "1q", 65535}, {7, 6, "12345e", 2345}, {42, 2, "e", 42},
               {42, 2, "7e", 7},        {5, 1, "98e", 8},       {123, 3, "e", 123}};
  for (auto test : cases) {
    type(test.keys);
    as_cold_function([&] { editor.uiDataEdit(keypad, lcd, test.value, test.digits); });
    EXPECT_EQ(test.value, test.expected) << test.keys;
    EXPECT_TRUE(editor.edit_data.empty());
  }
}

TEST(PackedArithmetic, RoundsAndStopsAtItsLimits) {
  std::array<std::uint8_t, 2> result{};
  auto& [high, low] = result;
  DataEditInterface::SubBCD4Digit(0x01, 0x00, 0x02, 0x00, high, low);
  EXPECT_EQ(result, (std::array<std::uint8_t, 2>{0x00, 0x00}));
  DataEditInterface::AddBCD4Digit(0x90, 0x00, 0x20, 0x00, high, low);
  EXPECT_EQ(result, (std::array<std::uint8_t, 2>{0x99, 0x99}));
  DataEditInterface::MultBcdByPct(0x12, 0x35, 0x10, high, low);
  EXPECT_EQ(result, (std::array<std::uint8_t, 2>{0x01, 0x24}));
  EXPECT_EQ(DataEditInterface::ByteFromBCD(0x3F), 30);
  EXPECT_EQ(DataEditInterface::ByteFromBCD(0xFF), 0);
}

TEST(PackedText, FitsTheRecordAndTheOutput) {
  std::array<std::uint8_t, 6> out{};
  const auto text = [&](std::size_t count) {
    return std::string(out.begin(), out.begin() + count);
  };
  using Edit = DataEditInterface;
  EXPECT_EQ(text(Edit::WritePriceToBuf(out, Bytes{14, 0x31, 0x12, 0x39})), "1.239");
  EXPECT_EQ(text(Edit::WritePriceToBuf(out, Bytes{14, 0x21, 0xFF, 0xFF, ' '})), "    ");
  EXPECT_EQ(text(Edit::WritePriceToBuf(out, Bytes{14, 0xF1, 0x12, 0x34, 0x56})), "1.2345");
  EXPECT_EQ(text(Edit::CopyDataTypeToAsciiBuffer(out, Bytes{11, 4, 0xF1, 0xF3}, false)), "1 3");
  EXPECT_EQ(text(Edit::CopyDataTypeToAsciiBuffer(out, Bytes{11, 99, 0x0F, 0x23}, true)), " 23");
}

TEST(PriceOffsets, EachRecordIsReadByItsOwnLayout) {
  const POSoffs_s plus_five{.offset = 5};
  const POSoffs_s mixed{.offset = 1, .percent = 10, .percent_negative = offset_subtracted};
  const struct {
    data3_s source;
    POSoffs_s offsets;
    PriceDigits expected;
  } cases[] = {
      {{14, 0x21, {0xF3, 0x45, '9'}}, plus_five, {0x03, 0x50, 0x90}},
      {{14, 0x21, {0x03, 0x45, 0x90}}, {}, {0x03, 0x45, 0x90}},
      {{14, 0x31, {0x34, 0x59, ' '}}, plus_five, {0x03, 0x50, 0x90}},
      {{14, 0x22, {0x12, 0x34, 0}}, plus_five, {0x01, 0x23, 0x90}},
      {{14, 0x21, {0x02, 0x00, 0}}, mixed, {0x01, 0x81, 0x00}},
      {{14, 0x21, {0xFF, 0x99, 9}}, plus_five, {0x01, 0x04, 0x90}},
      {{14, 0x21, {0xFF, 0xFF, '9'}}, plus_five, blank_price_digits},
  };
  PosConfig_s config{.posType = pos_type::gsite};
  config.lineEnabled[1] = 1;
  PriceTable target{};
  for (const auto& [source, offsets, expected] : cases) {
    DataEditInterface::GPaddOffset({&source, 1}, target, config, {&offsets, 1}, 0, 1);
    EXPECT_EQ(target[1].digits, expected);
  }
  DataEditInterface::GPaddOffset({&cases[0].source, 1}, target, config, {&plus_five, 1}, 0, 2);
  EXPECT_EQ(target[2].digits, (PriceDigits{0x03, 0x45, 0x90})) << "the POS does not feed this line";
}

}  // namespace
}  // namespace pv5controller
