#include <pv5controller/ports/window_flags.h>
#include <schema/Nusa.pb.h>
#include <tansy/log.h>
#include <tansy/text.h>

#include <algorithm>

namespace pv5controller {
namespace {

using marrowby::WindowFlags;

// The tenths styles, as the modules number them.
constexpr std::uint16_t small_9 = 0x00;
constexpr std::uint16_t small_7 = 0x01;
constexpr std::uint16_t nine_tenths = 0x02;
constexpr std::uint16_t no_tenths = 0x05;
constexpr std::uint16_t adjustable_tenths = 0x18;

constexpr std::size_t after_first_digit = 1;
constexpr std::size_t after_last_digit = 4;

// A price that begins with its point is sent with a zero in front.
std::size_t point_position(const std::string& price, std::size_t otherwise) {
  const std::size_t point = price.find('.');
  return point == price.npos ? otherwise : std::max(point, after_first_digit) & 0x0F;
}

WindowFlags flags_of(std::uint16_t style, std::size_t point = after_first_digit) {
  return {static_cast<std::uint16_t>(point << WindowFlags::decimal_offset_shift | style)};
}

}  // namespace

std::size_t decimal_point_offset(const std::string& tenths, const nusa::PV5Products& products) {
  if (tenths == "none") return point_position(get_first_price(products), after_last_digit);
  if (tenths == "adjustable") return point_position(get_first_price(products), after_first_digit);
  return after_first_digit;
}

WindowFlags make_window_flags(const nusa::Format& format, const nusa::PV5Products& products) {
  const std::string& tenths = format.tenths();
  const std::size_t point = decimal_point_offset(tenths, products);
  if (tenths == "9/10") return flags_of(nine_tenths);
  if (tenths == "small 7") return flags_of(small_7);
  if (tenths == "none") {
    tansy::log_debug(tansy::here(), "No Tenths: decimal offset is ", point, " for first price ",
                     get_first_price(products));
    return flags_of(no_tenths, point);
  }
  if (tenths == "adjustable") return flags_of(adjustable_tenths, point);
  return flags_of(small_9);
}

std::string get_first_price(const nusa::PV5Products& products) {
  return products.products().empty() ? "" : products.products(0).display_price();
}

}  // namespace pv5controller
