#include "modules/message_file.h"

#include <pv5controller/panel/data_edit.h>
#include <pv5controller/price/price.h>

#include <algorithm>

#include "modules/driver_protocol.h"
#include "util/packed_number.h"

namespace pv5controller {
namespace {

using File = std::vector<std::uint8_t>;

// The last four bytes are reserved for the characters of a data type.
constexpr std::array<std::uint8_t, 12> message_file_header{driver_command::message_file, 0, 1};

constexpr std::uint8_t start_of_frame = 0x0C;
constexpr std::uint8_t start_of_line = 0x02;
constexpr std::uint8_t end_of_line = 0x03;
constexpr std::size_t max_price_digits = 6;

constexpr RtdRecord rtd_template{0x80, 0x11, 0x00, 0x0D, '0',  '0',  '0',  '0',  '0',  ' ',  ' ',
                                 0x00, 0x00, 0x00, 0x06, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
                                 0x00, 0x00, 0x00, 0x00, '$',  ' ',  '.',  ' ',  ' ',  ' '};
constexpr std::size_t rtd_position_offset = 13;
constexpr std::size_t rtd_text_offset = 26;

/// What one line of the file says. The drivers draw the tenths themselves, so only its presence is
/// sent, and only after the layout that has a place for it.
struct LineText {
  data3_s price;
  bool has_tenths_place;
  bool shows_tenths;
};

LineText blank_line(const data3_s& record) {
  return {{record.type, record.layout, blank_price_digits},
          record.layout == price_layout::with_tenths,
          false};
}

LineText line_of(const data3_s& price, const data3_s& base) {
  if (Price(base).blank()) return blank_line(base);
  return {price, base.layout == price_layout::with_tenths, base.digits[2] != ' '};
}

// `own` is the line's place in the price table, `source` the line whose price it is to show.
LineText first_line(const SignPrices& prices, std::size_t own, int source) {
  if (source < 0 || source >= std::ssize(prices.base)) return blank_line(prices.base[own]);
  return line_of(prices.with_offsets(source, source), prices.base[source]);
}

LineText later_line(const SignPrices& prices, std::size_t own) {
  const auto& base = prices.base[own];
  const bool offset = prices.config.posType != pos_type::manual && prices.offsets[own].offset != 0;
  return line_of(offset ? prices.with_offsets(own, own % lines_per_frame) : base, base);
}

void append_line(File& file, std::size_t line, LineText text) {
  if (NumberShape(to_bytes(text.price)).digits > max_price_digits) {
    text = blank_line({record_type::decimal, price_layout::with_tenths});
  }
  file.insert(file.end(), {start_of_line, '0', static_cast<std::uint8_t>('1' + line), '0', '1'});
  std::array<std::uint8_t, max_price_digits + 1> characters{};
  const auto count = DataEditInterface::WritePriceToBuf(characters, to_bytes(text.price));
  file.insert(file.end(), characters.begin(), characters.begin() + count);
  if (text.has_tenths_place) file.push_back(text.shows_tenths ? '9' : ' ');
  file.push_back(end_of_line);
}

void append_frame_start(File& file, std::uint8_t frame_mask, std::uint8_t frame_hold) {
  if (frame_mask == 1 || frame_mask == 2 || frame_mask == 4) {
    file.insert(file.end(), {start_of_frame, '1', '9', '9'});  // a lone frame stays
  } else {
    file.insert(file.end(),
                {start_of_frame, '0', DataEditInterface::HighNibbleBCDToASCII(frame_hold),
                 DataEditInterface::LowNibbleBCDToASCII(frame_hold)});
  }
}

std::uint8_t rtd_character(std::uint8_t nibble) { return nibble <= 9 ? '0' + nibble : ' '; }

void write_rtd_price(std::span<std::uint8_t> text, const data3_s& price) {
  const auto [units, decimals, tenths] = price.digits;
  if (low_nibble(units) == empty_digit && decimals == empty_digit_pair) {
    std::ranges::fill(text, ' ');
  } else if (price.layout == price_layout::from_ten) {
    // The point has a fixed place, so the tens take that of the currency sign.
    std::ranges::copy(Price(price).text(), text.begin());
  } else if (price.layout == price_layout::three_decimals) {
    std::ranges::copy(Price(price).text(), text.begin() + 1);
  } else {
    text[1] = rtd_character(low_nibble(units));
    text[3] = rtd_character(high_nibble(decimals));
    text[4] = rtd_character(low_nibble(decimals));
    text[5] = tenths == 0 ? ' ' : tenths;
  }
}

RtdRecord make_rtd_record(const data3_s& price, std::size_t line) {
  auto record = rtd_template;
  record[rtd_position_offset] = 10 * (line + 1) - 1;
  write_rtd_price(std::span(record).subspan(rtd_text_offset), price);
  return record;
}

}  // namespace

data3_s SignPrices::with_offsets(std::size_t source, std::size_t line) const {
  // GPaddOffset leaves its digits as d.dd, whatever the layout of the record.
  if (base[source].layout != price_layout::with_tenths) {
    return Price(base[source]).blank() ? base[source] : shown[source];
  }
  PriceTable working = shown;
  DataEditInterface::GPaddOffset(base, working, config, offsets, source, line);
  return {base[source].type, base[source].layout, working[line].digits};
}

File make_message_file(const SignPrices& prices, const FrameLines& lines, std::uint8_t frame_mask,
                       std::uint8_t frame_hold) {
  File file(message_file_header.begin(), message_file_header.end());
  for (std::size_t frame = 0; frame < frame_count; ++frame) {
    const std::size_t top = frame * lines_per_frame;
    append_frame_start(file, frame_mask, frame_hold);
    append_line(file, 0, first_line(prices, top, lines[frame]));
    for (std::size_t line = 1; line < lines_per_frame; ++line) {
      append_line(file, line, later_line(prices, top + line));
    }
  }
  return file;
}

std::vector<RtdRecord> make_rtd_records(const SignPrices& prices, std::size_t frame) {
  std::vector<RtdRecord> records;
  const std::size_t first = frame == 0 ? 0 : (frame - 1) * lines_per_frame;
  for (std::size_t line = first; line < price_line_count; ++line) {
    const auto price = frame == 0 ? prices.base[line] : prices.with_offsets(line, line - first);
    records.push_back(make_rtd_record(price, line));
  }
  return records;
}

}  // namespace pv5controller
