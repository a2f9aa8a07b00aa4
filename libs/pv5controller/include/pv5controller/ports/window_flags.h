#pragma once

#include <marrowby/window_flags.h>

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

/// The display price of the first product, or the empty text when there is none.
[[nodiscard]] std::string get_first_price(const nusa::PV5Products& products);

}  // namespace pv5controller
