#include "jobs/xpbr_packet.h"

#include <support/strprintf.h>

#include <numeric>

namespace nusa {
namespace {

using pv5controller::TenthsFormat;

constexpr char syn = 0x16;
constexpr char soh = 0x01;
constexpr char stx = 0x02;
constexpr char eot = 0x04;
constexpr char etb = 0x17;

constexpr std::size_t price_width = 5;
constexpr std::size_t name_width = 40;
constexpr std::size_t records_size = 15 * (1 + price_width + name_width);

std::string fitted(std::string text, std::size_t width) {
  text.resize(width, ' ');
  return text;
}

std::string price_field(std::string price, TenthsFormat format) {
  if (price.empty() || price.starts_with('.')) price.insert(0, "0");
  std::string field = fitted(price, price_width);

  // Only d.ddd has room for a tenths digit.
  constexpr std::size_t tenths = price_width - 1;
  if (field.rfind('.') != 1) return field;
  const bool keeps_own = format == TenthsFormat::adjustable && price.size() > tenths;
  if (!keeps_own) field[tenths] = format == TenthsFormat::small_7 ? '7' : '9';
  return field;
}

std::string checksum(std::string_view bytes) {
  const auto add = [](std::uint8_t sum, std::uint8_t byte) -> std::uint8_t { return sum + byte; };
  return strprintf("%02X", std::accumulate(bytes.begin(), bytes.end(), std::uint8_t{0}, add));
}

}  // namespace

std::string make_xpbr_packet(const PV5Products& table, TenthsFormat format) {
  std::string records;
  for (const Product& product : table.products()) {
    records += '$' + price_field(product.display_price(), format);
    records += fitted(product.name(), name_width);
  }
  const std::string summed =
      std::string("00000000") + soh + "0040100000" + stx + fitted(records, records_size) + eot;
  return syn + summed + checksum(summed) + etb;
}

}  // namespace nusa
