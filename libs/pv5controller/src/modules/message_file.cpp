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

constexpr std::array<std::uint8_t, 32> rtd_template{
    0x80, 0x11, 0x00, 0x0D, '0',  '0',  '0',  '0',  '0',  ' ',  ' ', 0x00, 0x00, 0x00, 0x06, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, '$', ' ',  '.',  ' ',  ' ',  ' '};
constexpr std::size_t rtd_position_offset = 13;
constexpr std::size_t rtd_text_offset = 26;

/// What one line of the file says. The drivers draw the tenths themselves, so only its presence is
/// sent, and only after the layout that has a place for it. That presence follows the record at the
/// line's own place in the table, also when the line shows another one's price.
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

LineText line_of(const data3_s& price, std::uint8_t source_layout, const data3_s& own_record) {
  return {price, source_layout == price_layout::with_tenths, own_record.digits[2] != ' '};
}

// `own` is the line's place in the price table, `source` the line whose price it is to show.
LineText offset_line(const SignPrices& prices, std::size_t own, std::size_t source,
                     std::size_t pos_line) {
  const auto layout = prices.base[source].layout;
  data3_s price = prices.shown[source];
  if (layout == price_layout::with_tenths) {
    price = {prices.base[own].type, layout, prices.with_offsets(source, pos_line).digits};
  }
  return line_of(price, layout, prices.base[own]);
}

LineText first_line(const SignPrices& prices, std::size_t own, int source) {
  if (source < 0 || source >= std::ssize(prices.base)) return blank_line(prices.base[own]);
  return offset_line(prices, own, source, source);
}

LineText later_line(const SignPrices& prices, std::size_t own) {
  if (prices.config.posType != pos_type::manual && prices.offsets[own].offset != 0) {
    return offset_line(prices, own, own, own % lines_per_frame);
  }
  return line_of(prices.base[own], prices.base[own].layout, prices.base[own]);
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

}  // namespace

data3_s SignPrices::with_offsets(std::size_t source, std::size_t line) const {
  PriceTable working = shown;
  DataEditInterface::GPaddOffset(base, working, config, offsets, source, line);
  return working[line];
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

std::array<std::uint8_t, 32> make_rtd_record(const data3_s& price, std::size_t line) {
  auto record = rtd_template;
  record[rtd_position_offset] = 10 * (line + 1) - 1;
  const auto text = std::span(record).subspan(rtd_text_offset);
  const auto [units, decimals, tenths] = price.digits;
  if (low_nibble(units) == empty_digit && decimals == empty_digit_pair) {
    std::ranges::fill(text, ' ');
    return record;
  }
  text[1] = rtd_character(low_nibble(units));
  text[3] = rtd_character(high_nibble(decimals));
  text[4] = rtd_character(low_nibble(decimals));
  text[5] = tenths == 0 ? ' ' : tenths;
  return record;
}

}  // namespace pv5controller
