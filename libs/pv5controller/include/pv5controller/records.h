// The fixed-size records that the POS link, the price operations and the front panel pass around.
// The live ones are guarded by the lock of <pv5controller/sign_state.h>.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace pv5controller {

/// The sign has three frames of five lines; line l of frame f is entry 5 * f + l of every table.
constexpr std::size_t frame_count = 3;
constexpr std::size_t lines_per_frame = 5;
constexpr std::size_t price_line_count = frame_count * lines_per_frame;

/// Byte 0 of a packed number record.
namespace record_type {
constexpr std::uint8_t integer = 11;  ///< Byte 1 is the digit count.
constexpr std::uint8_t decimal = 14;  ///< Byte 1 is a layout.
}  // namespace record_type

/// A layout counts the integer digits in its low nibble and the decimals in its high nibble.
namespace price_layout {
constexpr std::uint8_t with_tenths = 0x21;     ///< d.dd, and the tenths digit in byte 4.
constexpr std::uint8_t from_ten = 0x22;        ///< dd.dd
constexpr std::uint8_t three_decimals = 0x31;  ///< d.ddd
}  // namespace price_layout

/// A packed number of up to two digits.
struct data1_s {
  std::uint8_t type = 0;
  std::uint8_t count = 0;
  std::uint8_t digits = 0;

  bool operator==(const data1_s&) const = default;
};

/// A packed number of up to four digits.
struct data2_s {
  std::uint8_t type = 0;
  std::uint8_t count = 0;
  std::array<std::uint8_t, 2> digits{};

  bool operator==(const data2_s&) const = default;
};

struct date_s {
  data1_s day;
  data1_s month;
  data1_s year;
};

/// Bytes 2 to 4 of a price record.
using PriceDigits = std::array<std::uint8_t, 3>;

/// A packed price. Its digits are read and written through `Price`.
struct data3_s {
  std::uint8_t type = 0;
  std::uint8_t layout = 0;
  PriceDigits digits{};

  bool operator==(const data3_s&) const = default;
};

using PriceTable = std::array<data3_s, price_line_count>;

/// The values of `PosConfig_s::posType`, which are those of the "/pos" resource's price mode.
namespace pos_type {
constexpr std::uint8_t manual = 0;
constexpr std::uint8_t gsite = 1;
constexpr std::uint8_t allied = 2;
constexpr std::uint8_t pam1000 = 3;
constexpr std::uint8_t autogas = 4;
constexpr std::uint8_t sapphire = 5;
constexpr std::uint8_t generic = 6;
constexpr std::uint8_t web_api = 7;
constexpr std::size_t count = 8;
}  // namespace pos_type

/// The bits of `PosConfig_s::posFlags`.
namespace pos_flag {
constexpr std::uint16_t initialised = 0x0001;     ///< A price update has run.
constexpr std::uint16_t poll_now = 0x0002;        ///< Poll without waiting for the timer.
constexpr std::uint16_t send_update = 0x0004;     ///< The batch of prices is complete.
constexpr std::uint16_t prices_changed = 0x0008;  ///< The front panel has taken POS prices.
constexpr std::uint16_t allied_startup = 0x0010;  ///< Nothing is polled or processed yet.
constexpr std::uint16_t await_lcd = 0x0020;       ///< Allied polling waits for the LCD.
constexpr std::uint16_t updating = 0x0040;        ///< Prices are on their way to the sign.
constexpr std::uint16_t update_failed = 0x0080;   ///< The last price update failed.
constexpr std::uint16_t pos_answered = 0x0100;    ///< The Generic poll is no longer needed.
}  // namespace pos_flag

/// One byte for each price line.
using LineBytes = std::array<std::uint8_t, price_line_count>;

/// Which lines the POS feeds, and how each is recognised in its messages.
struct PosConfig_s {
  std::uint8_t posType = pos_type::manual;
  LineBytes lineEnabled{};
  LineBytes grade{};  ///< A character; the pause delay under AutoGas.
  LineBytes serviceType{};
  LineBytes priceType{};
  std::uint8_t reserved1 = 0;
  std::array<std::uint16_t, price_line_count> productId{};
  std::uint8_t pollLine = 0;  ///< The line last requested from an Allied POS.
  std::uint8_t reserved2 = 0;
  std::uint16_t posFlags = 0;

  [[nodiscard]] bool any_flag(std::uint16_t flags) const { return (posFlags & flags) != 0; }
  void set_flags(std::uint16_t flags) { posFlags |= flags; }
  void clear_flags(std::uint16_t flags) { posFlags &= static_cast<std::uint16_t>(~flags); }

  bool operator==(const PosConfig_s&) const = default;
};

/// The last price message, and the price that the POS has given each line.
struct PosPriceUpdate_s {
  std::uint8_t rxGrade = 0;
  std::uint8_t rxServiceType = 0;
  std::uint8_t rxPriceType = 0;
  std::uint16_t rxLine = 0;
  data3_s rxPrice;
  PriceTable linePrices{};
  std::uint8_t pricesPending = 0;
  /// The lines whose price the POS was told is accepted but which still waits for the sign
  /// update. Loading the product table must leave their `linePrices` entries alone.
  std::array<bool, price_line_count> linePending{};
};

/// The sign byte of an offset that is subtracted. Any value but 0 reads as such.
constexpr std::uint8_t offset_subtracted = 0x80;

/// What is added to or taken from a line's price before it is shown; both are magnitudes.
struct POSoffs_s {
  std::uint16_t offset = 0;  ///< Hundredths of the price unit.
  std::uint8_t offset_negative = 0;
  std::uint16_t percent = 0;
  std::uint8_t percent_negative = 0;

  bool operator==(const POSoffs_s&) const = default;
};

using OffsetTable = std::array<POSoffs_s, price_line_count>;

constexpr std::uint8_t solvi_config_marker = 0x56;

/// The dimming configuration of the earlier generation of signs.
struct SolviConfig_s {
  std::uint8_t manualLevel = 0;  ///< 0 to 63.
  std::uint8_t dimMode = 0;      ///< 0 is manual, anything else automatic.
  std::uint8_t autoLevel = 0;    ///< 0 to 63.
  std::uint8_t marker = 0;
  std::uint8_t levelZero = 0;  ///< The sign is dark, and needs a run-message command to light up.
  std::uint8_t reserved = 0;

  bool operator==(const SolviConfig_s&) const = default;
};

/// The sizes of the records in the EEPROM image.
constexpr std::size_t price_record_size = 5;
constexpr std::size_t pos_config_size = 96;
constexpr std::size_t solvi_config_size = 6;

/// A record as it is stored: the fields in order, 16-bit ones low byte first.
[[nodiscard]] std::array<std::uint8_t, price_record_size> to_bytes(const data3_s& record);
[[nodiscard]] std::array<std::uint8_t, pos_config_size> to_bytes(const PosConfig_s& record);
[[nodiscard]] std::array<std::uint8_t, solvi_config_size> to_bytes(const SolviConfig_s& record);

/// The reverse of `to_bytes`. The content is not validated.
[[nodiscard]] data3_s to_price_record(std::span<const std::uint8_t, price_record_size> bytes);
[[nodiscard]] PosConfig_s to_pos_config(std::span<const std::uint8_t, pos_config_size> bytes);
[[nodiscard]] SolviConfig_s to_solvi_config(std::span<const std::uint8_t, solvi_config_size> bytes);

}  // namespace pv5controller
