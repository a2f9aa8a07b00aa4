#pragma once

#include <marrowby/window_flags.h>

#include <cstddef>
#include <string>

namespace nusa {
class Format;
class PV5Products;
}  // namespace nusa

namespace pv5controller {

/// The flags by which the modules draw prices in `format`. Where the format leaves the place of
/// the decimal point open, the first product's price gives it.
[[nodiscard]] marrowby::WindowFlags make_window_flags(const nusa::Format& format,
                                                      const nusa::PV5Products& products);

/// The number of characters of each line that the modules draw before the decimal point: the
/// offset that `make_window_flags` sends for the format of this tenths text. Under "none" and
/// "adjustable" the first point of the first product's display price gives it, ".99" counting as
/// "0.99"; without a point it is 4 under "none". Every other format has 1.
[[nodiscard]] std::size_t decimal_point_offset(const std::string& tenths,
                                               const nusa::PV5Products& products);

/// The display price of the first product, or the empty text when there is none.
[[nodiscard]] std::string get_first_price(const nusa::PV5Products& products);

}  // namespace pv5controller
