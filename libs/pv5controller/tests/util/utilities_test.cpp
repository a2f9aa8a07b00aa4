#include <gtest/gtest.h>
#include <pv5controller/util/directories.h>
#include <pv5controller/util/firmware_version.h>
#include <pv5controller/util/price_text.h>
#include <pv5controller/util/utilities.h>

#include <cstdlib>
#include <fstream>
#include <vector>

namespace pv5controller {
namespace {

using Bytes = std::vector<std::uint8_t>;

TEST(PriceText, DigitsAreAlignedAsTheFormatAsks) {
  using enum TenthsFormat;
  const struct {
    const char* text;
    TenthsFormat format;
    std::optional<std::array<std::uint8_t, 3>> bytes;
  } cases[] = {
      {"3.459", nine_tenths, {{0x03, 0x45, 9}}}, {"12.34", nine_tenths, {{0x12, 0x34, 0}}},
      {".99", small_7, {{0x00, 0x99, 0}}},       {"7", small_9, {{0x07, 0x00, 0}}},
      {"-1.2.3", small_9, {{0x01, 0x23, 0}}},    {"3.45999", small_9, {{0x03, 0x45, 9}}},
      {"2.45", none, {{0x24, 0x5F, ' '}}},       {"3.459x", adjustable, {{0x34, 0x59, 0}}},
      {"1,50", nine_tenths, std::nullopt},       {"-1.50", none, std::nullopt},
  };
  for (const auto& [text, format, bytes] : cases) {
    EXPECT_EQ(price_string_to_bytes(text, format), bytes) << text;
  }
}

TEST(TenthsFormats, OnlyExactNamesAndKnownValuesConvert) {
  for (const char* name : {"small 9", "small 7", "9/10", "none", "adjustable"}) {
    EXPECT_EQ(to_tenths_value(to_tenths_format(name)), name);
  }
  EXPECT_EQ(to_tenths_format("adjustable"), TenthsFormat{24});
  EXPECT_EQ(to_tenths_value(TenthsFormat{8}), "adjustable");
  EXPECT_THROW((void)to_tenths_format("9/10 "), std::runtime_error);
  EXPECT_THROW((void)to_tenths_value(TenthsFormat{3}), std::runtime_error);
}

TEST(Utf8, AnyTextBecomesValid) {
  EXPECT_EQ(to_utf8_with_fallback("caf\xC3\xA9"), "caf\xC3\xA9");
  EXPECT_EQ(to_utf8_with_fallback("caf\xE9"), "caf\xEF\xBF\xBD");
  EXPECT_EQ(to_utf8_with_fallback("s\xF8t"), "s\xC3\xB8t");
  EXPECT_FALSE(is_utf8(std::string("a\0\xE9", 3)));
}

TEST(PackedRecords, ValidOnlyWhenTheDigitsFitAndArePlausible) {
  EXPECT_TRUE(ValidDat(Bytes{14, 0x23, 0xF1, 0x3A, 0xFF}));
  EXPECT_TRUE(ValidDat(Bytes{11, 16, 1, 2, 3, 4, 5, 6, 7, 8}));
  for (const Bytes& record : {Bytes{}, Bytes{11, 0, 0}, Bytes{12, 2, 0x12}, Bytes{11, 2, 0xA0},
                              Bytes{14, 0x44, 1, 2, 3}, Bytes{11, 17, 1, 2, 3, 4, 5, 6, 7, 8, 9}}) {
    EXPECT_FALSE(ValidDat(record)) << testing::PrintToString(record);
  }
}

TEST(FirmwareVersion, IsReadFromFirmwareAndFonts) {
  const struct {
    const char* content;
    bool firmware;
    const char* version;
  } cases[] = {
      {":4029C000AA36C71205BB\n:402A00", true, "512"},
      {":4029C000AA\n:402A0036C71205", true, ""},
      {":4029C00036C712", true, "NOT FOUND"},
      {":10000000", true, "NOT FOUND"},
      {"{196243,1}\n:10000000466E747303", false, "03"},
      {"{196243,1}\n:40000000466E74731A", false, "1A"},
      {"{196244,1}\n:10000000466E747303", false, "INVALID"},
      {"{196243,1}\n", false, "INVALID"},
      {"{196243,1}\n:10000000466E74730", false, "NOT FOUND"},
      {"", false, "NOT FOUND"},
  };
  for (const auto& [content, firmware, version] : cases) {
    std::ofstream("/tmp/file.hex") << content;
    EXPECT_EQ(get_firmware_version("/tmp/file.hex", firmware), version) << content;
  }
  EXPECT_EQ(get_firmware_version("/tmp/missing.hex", true), "NOT FOUND");
}

TEST(Directories, AnOverrideMovesTheBaseAndIsReadOnce) {
  using namespace fileops::fileops_internal;
  EXPECT_EQ(fileops::data_file("/dimming"), "/var/lib/nusa/pv5/dimming");
  EXPECT_EQ(fileops::configuration_file(""), "/etc/nusa/config/pv5");

  setenv("QPATH_OVERRIDE_VAR", "/tmp/data", 1);
  EXPECT_EQ(fileops::data_file("dimming"), "/var/lib/nusa/pv5/dimming");
  EXPECT_EQ((FS_DIRSX<DirsModule::ssh, DirsSection::Persistent>(nullptr)), "/tmp/data/ssh");

  setenv("QPATH_OVERRIDE_VAR", "", 1);
  EXPECT_EQ(directory_of(DirsModule::pv5, DirsSection::Persistent), "pv5");
  unsetenv("QPATH_OVERRIDE_VAR");
}

}  // namespace
}  // namespace pv5controller
